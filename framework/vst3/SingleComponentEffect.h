// One object that is at once the VST 3 component, audio processor and edit
// controller (with unit support): the SDK's single-component effect, which the
// SDK copy we build against lacks, written on top of its EditControllerEx1 and
// BusList.
//
// IComponent and IEditController both declare getState/setState with the same
// signature. A single override would serve both interfaces, so each interface
// gets its own small route class: the component's state calls reach
// componentGetState/componentSetState, the controller's reach
// getEditorState/setEditorState. Both routes are final, so no subclass can
// merge them again by accident.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Steinberg {
namespace Vst {

// Routes IEditController's state calls to getEditorState/setEditorState.
class EditControllerStateRoute : public EditControllerEx1
{
public:
  tresult PLUGIN_API setState(IBStream* state) final { return setEditorState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return getEditorState(state); }

  virtual tresult PLUGIN_API setEditorState(IBStream*) { return kNotImplemented; }
  virtual tresult PLUGIN_API getEditorState(IBStream*) { return kNotImplemented; }
};

// Routes IComponent's state calls to componentGetState/componentSetState.
class ComponentStateRoute : public IComponent
{
public:
  tresult PLUGIN_API setState(IBStream* state) final { return componentSetState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return componentGetState(state); }

  virtual tresult componentSetState(IBStream*) { return kNotImplemented; }
  virtual tresult componentGetState(IBStream*) { return kNotImplemented; }
};

class SingleComponentEffect : public EditControllerStateRoute,
                              public ComponentStateRoute,
                              public IAudioProcessor
{
public:
  SingleComponentEffect();
  ~SingleComponentEffect() override;

  // IPluginBase (both the component's and the controller's)
  tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE;
  tresult PLUGIN_API terminate() SMTG_OVERRIDE;

  // IComponent
  tresult PLUGIN_API getControllerClassId(TUID classID) SMTG_OVERRIDE;
  tresult PLUGIN_API setIoMode(IoMode mode) SMTG_OVERRIDE;
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) SMTG_OVERRIDE;
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                BusInfo& info) SMTG_OVERRIDE;
  tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) SMTG_OVERRIDE;
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                 TBool state) SMTG_OVERRIDE;
  tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE;

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                        SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                       SpeakerArrangement& arr) SMTG_OVERRIDE;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) SMTG_OVERRIDE;
  uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return 0; }
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE;
  tresult PLUGIN_API setProcessing(TBool state) SMTG_OVERRIDE;
  tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE;
  uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE { return kNoTail; }

  // Bus management for subclasses.
  AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  tresult removeAudioBusses();
  tresult removeEventBusses();
  tresult removeAllBusses();

  // The audio bus at index of a direction, or null (index tested first).
  AudioBus* getAudioInput(int32 index);
  AudioBus* getAudioOutput(int32 index);

  const ProcessSetup& getProcessSetup() const { return processSetup; }

  OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
  REFCOUNT_METHODS(EditControllerEx1)

protected:
  BusList* getBusList(MediaType type, BusDirection dir);

  BusList audioInputs;
  BusList audioOutputs;
  BusList eventInputs;
  BusList eventOutputs;
  ProcessSetup processSetup;
};

} // namespace Vst
} // namespace Steinberg
