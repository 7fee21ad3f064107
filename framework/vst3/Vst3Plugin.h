// The VST 3 binding of the instance base: one object that is the component,
// the audio processor and the edit controller the host talks to.
#pragma once

#include <vector>

#include "framework/core/PluginBase.h"
#include "framework/vst3/SingleComponentEffect.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

// Binds the plug-in core to the host's calls. Each process call takes the instance lock, keeps the
// host's time context, applies automation, then attaches the host's channel buffers and runs or
// bypasses the effect. setupProcessing has to succeed before a block with frames is accepted,
// because it sizes the scratch buffers and fixes the sample format. Saving and loading go through
// one shared pair of blob methods, whether the host addresses the component or the controller.
// Parameter calls use the parameter's index as its ID, with two extra IDs for preset and bypass.
class Vst3View;

class Vst3Plugin : public PluginBase, public Steinberg::Vst::SingleComponentEffect
{
public:
  using tresult = Steinberg::tresult;
  using ParamID = Steinberg::Vst::ParamID;
  using ParamValue = Steinberg::Vst::ParamValue;

  // IDs of the host parameters the binding adds in front of the own ones.
  static constexpr ParamID kPresetParamID = 0x70727374;  // 'prst'
  // Own parameters use IDs from 0 to ParamCount() - 1, so both binding IDs must stay far above any
  // real parameter count.
  static constexpr ParamID kBypassParamID = 0x62706173;  // 'bpas'

  Vst3Plugin(InstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
             const char* effectName, const char* productName, const char* mfrName,
             int vendorVersion, int uniqueID, int mfrID, int latency,
             bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSideChainChans);
  ~Vst3Plugin() override;

  // Host hooks of the instance base.
  void PopupHostContextMenuForParam(int paramIdx, int x, int y) override;
  void BeginHostEdit(int idx) override;
  void PerformHostEdit(int idx, double normalizedValue) override;
  void EndHostEdit(int idx) override;
  void NotifyHostOfProgramChange() override {}
  bool IsRenderingOffline() override;
  int GetSamplePos() override;
  double GetTempo() override;
  void GetTimeSig(int* numerator, int* denominator) override;
  void GetTime(TimeInfo* timeInfo) override;
  void ResizeEditor(int w, int h) override;
  void SetLatency(int samples) override;
  bool SendMidi(MidiMessage*) override { return false; }

  // IPluginBase
  tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
  tresult PLUGIN_API terminate() SMTG_OVERRIDE;

  // IAudioProcessor, IComponent
  tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs,
                                        Steinberg::int32 numOuts) SMTG_OVERRIDE;
  // Reports success even when OnActivate throws; the exception must not cross into the host.
  tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
  tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                 Steinberg::int32 index, Steinberg::TBool state) SMTG_OVERRIDE;
  // Success also clears the host bypass and resets the effect. The sample size stored here decides
  // which buffer type later blocks must bring.
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
  // A call with zero frames still applies its parameter changes, so a host can flush automation
  // without audio.
  tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
  tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;

  // IEditController
  tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                      Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
  // Unlike the component route, a stream with no bytes is not skipped here: the parameter values
  // stay, but the bypass flag is cleared.
  tresult PLUGIN_API setEditorState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  tresult PLUGIN_API getEditorState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  // IComponent's state: the same blob as the controller's.
  tresult componentSetState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  tresult componentGetState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  // Bypass switches on only above 0.5, so exactly 0.5 means off. The preset ID is refused here;
  // presets change through automation in process.
  tresult PLUGIN_API setParamNormalized(ParamID tag, ParamValue value) SMTG_OVERRIDE;
  ParamValue PLUGIN_API getParamNormalized(ParamID tag) SMTG_OVERRIDE;
  // An ID that is not an own parameter gets its plain value back unchanged.
  ParamValue PLUGIN_API plainParamToNormalized(ParamID tag, ParamValue plainValue) SMTG_OVERRIDE;
  // The text passes through a 32-byte buffer, so at most 31 characters reach the host.
  tresult PLUGIN_API getParamStringByValue(ParamID tag, ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) SMTG_OVERRIDE;
  tresult PLUGIN_API getParamValueByString(ParamID tag, Steinberg::Vst::TChar* string,
                                           ParamValue& valueNormalized) SMTG_OVERRIDE;

  // IUnitInfo
  Steinberg::int32 PLUGIN_API getUnitCount() SMTG_OVERRIDE;
  // Unit 0 is the root and unit n is parameter group n - 1. With three groups the valid indexes
  // are 0 to 3, and index 3 names group 2.
  tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) SMTG_OVERRIDE;
  Steinberg::int32 PLUGIN_API getProgramListCount() SMTG_OVERRIDE;
  tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                        Steinberg::Vst::ProgramListInfo& info) SMTG_OVERRIDE;
  tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::String128 name) SMTG_OVERRIDE;
  tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::CString attributeId,
                                    Steinberg::Vst::String128 attributeValue) SMTG_OVERRIDE;
  tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                          Steinberg::int32 programIndex) SMTG_OVERRIDE;
  tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                         Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) SMTG_OVERRIDE;
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() SMTG_OVERRIDE;
  tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) SMTG_OVERRIDE;
  tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                  Steinberg::int32 busIndex, Steinberg::int32 channel,
                                  Steinberg::Vst::UnitID& unitId) SMTG_OVERRIDE;
  tresult PLUGIN_API setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                        Steinberg::IBStream* data) SMTG_OVERRIDE;

  // Identity: one reference count and one answer for every interface.
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

  // Edit notices toward the host's component handler.
  tresult beginEdit(ParamID tag) SMTG_OVERRIDE;
  tresult performEdit(ParamID tag, ParamValue valueNormalized) SMTG_OVERRIDE;
  tresult endEdit(ParamID tag) SMTG_OVERRIDE;

  // setBusArrangements uses this when a main bus must be replaced because its channel count
  // differs from the host's. Counts are compared by the set bits of the arrangement, so stereo
  // (0x3) counts as 2.
  static Steinberg::Vst::SpeakerArrangement getSpeakerArrForChans(int channels);

  // The view list: the instance's open view handles (Vst3View), held without
  // reference, by the IPlugView interface the host's context menu needs.
  void addDependentView(Steinberg::IPlugView* view);
  void removeDependentView(Steinberg::IPlugView* view);
  const std::vector<Steinberg::IPlugView*>& Views() const { return mViews; }

  bool IsHostBypassed() const { return mIsBypassed; }

protected:
  void DeliverHostNotice(const HostNotice& notice) override;

  int mSideChainChannels;
  bool mSideChainIsConnected = false;
  // Copied at the start of a block; a block without a context leaves the previous one in place.
  Steinberg::Vst::ProcessContext mProcessContext{};
  // These pointers own nothing, so a view has to be removed before it is destroyed.
  std::vector<Steinberg::IPlugView*> mViews;
  bool mComponentBuilt = false;  // buses and host parameters exist (initialize to terminate)

private:
  // Output buses fill the effect's channels in sequence: with four outputs and two stereo buses,
  // bus 0 takes channels 0 and 1, bus 1 takes 2 and 3, and a further bus gets none. An inactive
  // bus still uses up its channels, so later buses keep their positions.
  template <class Sample> void ProcessBlockOfBuses(Steinberg::Vst::ProcessData& data, int nFrames);
  // Must count channels as ProcessBlockOfBuses does, or silence would land in different buffers
  // than sound.
  template <class Sample> void RefuseBlock(Steinberg::Vst::ProcessData& data, int nFrames);
  // Runs under process's lock before any audio. Only the last point of each queue counts and its
  // offset is ignored, so a change holds for the whole block. With 8 presets, a preset value of
  // 0.3 gives 2.4 and restores index 2.
  void ApplyAutomation(Steinberg::Vst::IParameterChanges& changes);
  // The state blob: the parameter chunk and the host-bypass word. A stream
  // that delivers no byte changes nothing when emptyChangesNothing is set.
  tresult WriteStateBlob(Steinberg::IBStream* state);
  // The lock is released while the stream is read, so the chunk is rebuilt and its size checked
  // again before applying. For a 32-byte chunk of four doubles, a stream ending after 20 bytes
  // replaces the first two values and leaves the other two.
  tresult ReadStateBlob(Steinberg::IBStream* state, bool emptyChangesNothing);
  // True guarantees that ParamAt(tag) is not null, which callers rely on. The signed cast turns an
  // ID such as 0xFFFFFFFF into -1, which fails the range test.
  bool IsOwnParamID(ParamID tag) const;
};
