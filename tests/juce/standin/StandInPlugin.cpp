// Stand-in for the Corvalune bundle, used only to exercise the JUCE host.
// Outwardly it behaves as the plug-in does toward a host: factory identity,
// the nine host parameters with their flags, defaults and texts, the 60-byte
// state blob of the controller and the component, mono and stereo
// buses, 32- and 64-bit samples, and the two bypass switches. Its sound is a
// toy chain: it only has to react to every parameter.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/source/fobject.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Both ids lie far above the indices 0 to 6 that serve as ids of the own parameters, so the ranges
// cannot collide.
constexpr ParamID kPresetId = 0x70727374;  // 'prst'
constexpr ParamID kBypassId = 0x62706173;  // 'bpas'

// Range and default are plain values; toPlain() and toNormalised() convert to and from the 0 to 1
// scale that the host sees. isInt gives the parameter a single step and a text without decimals.
struct OwnParam
{
  const char* name;
  const char* label;
  double minimum, maximum, defaultValue;
  bool isInt;
};

// The position in this table is also the parameter's id, its slot in the state blob and the index
// that run() reads it by. Moving a row therefore changes the ids, the meaning of saved states and
// the sound.
constexpr OwnParam kOwnParams[] = {
  {"Bass", "%", 0.0, 1.0, 0.8, false},      {"Mid", "%", 0.0, 1.0, 0.4, false},
  {"Treble", "%", 0.0, 1.0, 0.7, false},    {"Speed", "%", 0.01, 1.0, 0.5, false},
  {"Depth", "%", 0.0, 2.0, 0.5, false},     {"Amp Bypass", "", 0.0, 1.0, 0.0, true},
  {"Tremolo Bypass", "", 0.0, 1.0, 1.0, true},
};
// Has to match the number of rows above; the blob size, 7 * 8 + 4 = 60 bytes, is derived from it.
constexpr int kOwnCount = 7;

// Ids with the top bit set turn negative in the cast and are refused, kNoParamId (0xffffffff)
// among them.
bool isOwnId(ParamID id) { return static_cast<int32>(id) >= 0 && id < kOwnCount; }

// Linear over the range: Depth at 0.75 gives 2.0 * 0.75 + 0.0 = 1.5, Speed at 0 gives 0.01. The
// index must be an own id, as the table is read without a check.
double toPlain(int index, double normalised)
{
  const OwnParam& p = kOwnParams[index];
  return (p.maximum - p.minimum) * normalised + p.minimum;
}

// Clamps to the range before scaling, so a plain value from a foreign state cannot leave 0 to 1:
// Depth 0.5 gives 0.25, Depth 5.0 counts as 2.0 and gives 1.0.
double toNormalised(int index, double plain)
{
  const OwnParam& p = kOwnParams[index];
  const double c = plain < p.minimum ? p.minimum : (plain > p.maximum ? p.maximum : plain);
  return (c - p.minimum) / (p.maximum - p.minimum);
}

// IEditController and IComponent both declare getState/setState: each side
// gets its own final route, and both routes carry the same blob.
class ControllerSide : public EditController
{
public:
  tresult PLUGIN_API setState(IBStream* s) final { return readBlob(s); }
  tresult PLUGIN_API getState(IBStream* s) final { return writeBlob(s); }
  // ComponentSide declares the same two functions with the same signatures, so the single readBlob
  // and writeBlob in StandInEffect implement both sides.
  virtual tresult readBlob(IBStream*) = 0;
  virtual tresult writeBlob(IBStream*) = 0;
};

class ComponentSide : public IComponent
{
public:
  tresult PLUGIN_API setState(IBStream* s) final { return readBlob(s); }
  tresult PLUGIN_API getState(IBStream* s) final { return writeBlob(s); }
  virtual tresult readBlob(IBStream*) = 0;
  virtual tresult writeBlob(IBStream*) = 0;
};

// One object serves as component, controller and audio processor, so a value set on the controller
// side is at once the one that process() uses and that either getState() writes. The own
// parameters live in EditController's parameter objects as normalised values; the host bypass
// lives in hostBypass alone.
class StandInEffect : public ControllerSide, public ComponentSide, public IAudioProcessor
{
public:
  // IPluginBase (component and controller)
  tresult PLUGIN_API initialize(FUnknown* context) override
  {
    const tresult result = EditController::initialize(context);
    // On failure nothing has been registered yet, and the host gets the base class's result.
    if (result != kResultOk)
      return result;
    parameters.addParameter(STR16("Preset"), nullptr, 1, 0.0, ParameterInfo::kIsProgramChange,
                            static_cast<int32>(kPresetId));
    // The parameter container takes over this pointer, so it is not deleted here. Each appended
    // string raises the step count, and the two strings make it a switch with one step.
    auto* bypass = new StringListParameter(
      STR16("Bypass"), kBypassId, nullptr,
      ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass);
    bypass->appendString(STR16("off"));
    bypass->appendString(STR16("on"));
    parameters.addParameter(bypass);
    for (int i = 0; i < kOwnCount; ++i)
    {
      const OwnParam& p = kOwnParams[i];
      String128 title{}, units{};
      UString(title, 128).fromAscii(p.name);
      UString(units, 128).fromAscii(p.label);
      // The loop index becomes the parameter's id, which isOwnId() and plainValue() rely on. The
      // default is handed over normalised: Depth's plain 0.5 in the range 0 to 2 is registered as
      // 0.25.
      parameters.addParameter(title, units, p.isInt ? 1 : 0, toNormalised(i, p.defaultValue),
                              ParameterInfo::kCanAutomate, i);
    }
    return kResultOk;
  }
  tresult PLUGIN_API terminate() override { return EditController::terminate(); }

  // IEditController: texts as the plug-in formats them; none for prst/bpas.
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue normalised,
                                           String128 string) override
  {
    if (!isOwnId(id))
      return kResultFalse;
    const double plain = toPlain(static_cast<int>(id), normalised);
    char text[32];
    if (kOwnParams[id].isInt)
      std::snprintf(text, sizeof text, "%d", static_cast<int>(plain));
    else
      std::snprintf(text, sizeof text, "%.*f", 2, plain);
    UString(string, 128).fromAscii(text);
    return kResultOk;
  }
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override
  {
    // Answered from the field, because automation and a restored state change hostBypass without
    // touching the registered Bypass parameter. Ids that are neither bypass nor own, such as
    // Preset, read as 0.
    if (id == kBypassId)
      return hostBypass ? 1.0 : 0.0;
    return isOwnId(id) ? EditController::getParamNormalized(id) : 0.0;
  }
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
  {
    if (id == kBypassId)
    {
      // Exactly 0.5 counts as off here, while run() counts it as on for the two own switches.
      hostBypass = value > 0.5;
      return kResultOk;
    }
    return isOwnId(id) ? EditController::setParamNormalized(id, value) : kResultFalse;
  }

  // The 60-byte blob of the component and the controller state.
  tresult writeBlob(IBStream* stream) override
  {
    if (!stream)
      return kResultFalse;
    // Seven plain doubles in table order, then the host bypass as a 32-bit word at offset 56, all
    // in the machine's own byte order.
    unsigned char blob[kOwnCount * 8 + 4];
    for (int i = 0; i < kOwnCount; ++i)
    {
      const double plain = plainValue(i);
      std::memcpy(blob + 8 * i, &plain, 8);
    }
    const int32 word = hostBypass ? 1 : 0;
    std::memcpy(blob + kOwnCount * 8, &word, 4);
    return stream->write(blob, sizeof blob, nullptr);
  }
  tresult readBlob(IBStream* stream) override
  {
    if (!stream)
      return kResultFalse;
    // Filled with the current values before the read, so that values the stream does not deliver
    // keep their present setting. If only 16 bytes arrive, Bass and Mid change and the other five
    // are written back as they were.
    unsigned char chunk[kOwnCount * 8];
    for (int i = 0; i < kOwnCount; ++i)
    {
      const double plain = plainValue(i);
      std::memcpy(chunk + 8 * i, &plain, 8);
    }
    stream->read(chunk, sizeof chunk, nullptr);
    for (int i = 0; i < kOwnCount; ++i)
    {
      double plain;
      std::memcpy(&plain, chunk + 8 * i, 8);
      // toNormalised() clamps whatever was stored, so the parameter receives a value from 0 to 1
      // for finite input.
      EditController::setParamNormalized(static_cast<ParamID>(i), toNormalised(i, plain));
    }
    int32 word = 0;
    // Without the bypass word the call reports failure and hostBypass stays as it was, but the
    // seven values above have already been applied.
    if (stream->read(&word, 4, nullptr) != kResultOk)
      return kResultFalse;
    hostBypass = word != 0;
    return kResultOk;
  }

  // IComponent
  tresult PLUGIN_API getControllerClassId(TUID) override { return kNotImplemented; }
  tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
  // One audio bus in each direction and no event bus.
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection) override
  {
    return type == kAudio ? 1 : 0;
  }
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                BusInfo& info) override
  {
    if (type != kAudio || index != 0)
      return kInvalidArgument;
    info.mediaType = kAudio;
    info.direction = dir;
    info.channelCount = channels;
    UString(info.name, 128).fromAscii(dir == kInput ? "Main Input" : "Output");
    info.busType = kMain;
    info.flags = BusInfo::kDefaultActive;
    return kResultOk;
  }
  tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override
  {
    return kNotImplemented;
  }
  tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override
  {
    return kResultOk;
  }
  tresult PLUGIN_API setActive(TBool) override { return kResultOk; }

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                        SpeakerArrangement* outputs, int32 numOuts) override
  {
    // A refusal leaves the channel count as it was, so getBusInfo() and getBusArrangement() go on
    // reporting the last accepted layout.
    if (numIns != 1 || numOuts != 1)
      return kResultFalse;
    // Only the number of speakers counts, not which ones they are. Any accepted pair is later
    // reported as plain mono or stereo.
    const int in = SpeakerArr::getChannelCount(inputs[0]);
    const int out = SpeakerArr::getChannelCount(outputs[0]);
    if (in != out || in < 1 || in > 2)
      return kResultFalse;
    channels = in;
    return kResultOk;
  }
  tresult PLUGIN_API getBusArrangement(BusDirection, int32 index,
                                       SpeakerArrangement& arr) override
  {
    if (index != 0)
      return kInvalidArgument;
    arr = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    return kResultOk;
  }
  tresult PLUGIN_API canProcessSampleSize(int32 size) override
  {
    return size == kSample32 || size == kSample64 ? kResultOk : kResultFalse;
  }
  uint32 PLUGIN_API getLatencySamples() override { return 0; }
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
  {
    if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64)
      return kResultFalse;
    sampleSize = setup.symbolicSampleSize;
    sampleRate = setup.sampleRate;
    // Each setup switches the host bypass off, so a bypass from setState() or setParamNormalized()
    // holds only when it is set after this call. The own parameters are not touched.
    hostBypass = false;
    return kResultOk;
  }
  tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
  uint32 PLUGIN_API getTailSamples() override { return 0; }

  tresult PLUGIN_API process(ProcessData& data) override
  {
    // Comes before the bus check, because a host may call process() without buses just to deliver
    // parameter changes.
    applyAutomation(data.inputParameterChanges);
    if (data.numInputs < 1 || data.numOutputs < 1)
      return kResultOk;
    // The 32- and 64-bit buffer pointers share storage in the bus struct, so the sample size
    // agreed in setupProcessing() decides how they are read.
    if (sampleSize == kSample64)
      run(data.inputs[0].channelBuffers64, data.outputs[0].channelBuffers64, data);
    else
      run(data.inputs[0].channelBuffers32, data.outputs[0].channelBuffers32, data);
    return kResultOk;
  }

  // FUnknown
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    // Adds the two interfaces EditController does not know. IConnectionPoint is refused
    // explicitly, since the base class would otherwise answer for it.
    QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
    if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
    {
      *obj = nullptr;
      return kNoInterface;
    }
    return EditController::queryInterface(iid, obj);
  }
  // The bases each declare addRef and release; this sends them all to EditController's one
  // counter.
  REFCOUNT_METHODS(EditController)

private:
  double plainValue(int index)
  {
    return toPlain(index, EditController::getParamNormalized(static_cast<ParamID>(index)));
  }

  // Takes only the last point of each queue and applies it to the whole block: with points at
  // offsets 0 and 256, the value from 256 already holds at sample 0. Empty queues and unknown ids
  // are passed over.
  void applyAutomation(IParameterChanges* changes)
  {
    if (!changes)
      return;
    for (int32 q = 0; q < changes->getParameterCount(); ++q)
    {
      IParamValueQueue* queue = changes->getParameterData(q);
      if (!queue || queue->getPointCount() <= 0)
        continue;
      int32 offset = 0;
      ParamValue value = 0;
      if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
        continue;
      const ParamID id = queue->getParameterId();
      if (id == kBypassId)
        hostBypass = value > 0.5;
      else if (isOwnId(id))
        EditController::setParamNormalized(id, value);
    }
  }

  // Computes in double for both sample types and narrows only on writing. Each input sample is
  // read before the output at the same place is written, so a channel may be processed in its own
  // buffer.
  template <typename Sample>
  void run(Sample** in, Sample** out, const ProcessData& data)
  {
    const int n = data.numSamples;
    const int inChannels = data.inputs[0].numChannels;
    const int outChannels = data.outputs[0].numChannels;
    const double bass = plainValue(0), mid = plainValue(1), treble = plainValue(2);
    const double speed = plainValue(3), depth = plainValue(4);
    const bool ampBypass = plainValue(5) >= 0.5, tremoloBypass = plainValue(6) >= 0.5;
    for (int c = 0; c < outChannels; ++c)
    {
      // Every channel starts from the phase at the block's start, which keeps the tremolo equal on
      // both sides.
      double phase = tremoloPhase;
      for (int i = 0; i < n; ++i)
      {
        double x = c < inChannels ? static_cast<double>(in[c][i]) : 0.0;
        if (!hostBypass && !ampBypass)
        {
          const double shaped = std::tanh(3.0 * x) * 0.3;
          // A one-pole low-pass that moves 5% of the way to the shaped signal on each sample.
          // There is one slot per channel, two at most, matching what setBusArrangements()
          // accepts.
          lowpass[c] += 0.05 * (shaped - lowpass[c]);
          x = (0.5 + bass) * lowpass[c] + (0.2 + mid) * shaped + treble * (shaped - lowpass[c]);
        }
        if (!hostBypass && !tremoloBypass)
        {
          // The gain swings between 1 and 1 - 0.49 * depth: down to 0.51 at depth 1 and to 0.02 at
          // depth 2, so it does not turn negative within the parameter's range.
          x *= 1.0 - 0.49 * depth * (0.5 + 0.5 * std::sin(phase));
          // Speed scales a 10 Hz sweep, so a plain 0.5 gives 5 Hz at any sample rate.
          phase += 6.283185307179586 * 10.0 * speed / sampleRate;
        }
        out[c][i] = static_cast<Sample>(x);
      }
      // Stored only after the last channel; storing it sooner would start the second channel one
      // block ahead. The fmod keeps the phase within one turn, as sin() repeats there.
      if (c == outChannels - 1)
        tremoloPhase = std::fmod(phase, 6.283185307179586);
    }
  }

  int channels = 2;
  int32 sampleSize = kSample32;
  double sampleRate = 44100.0;
  bool hostBypass = false;
  // The filter and phase carry over from block to block and nothing sets them back, so exactly
  // equal output needs instances with the same processing history.
  double lowpass[2] = {0.0, 0.0};
  double tremoloPhase = 0.0;
};

const FUID kClassId(0xF2AEE70D, 0x00DE4F4E, 0x42727764, 0x43727631);

class StandInFactory : public IPluginFactory2
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    *obj = nullptr;
    return kNoInterface;
  }
  // The factory is a static object, so the counts are fixed and releasing it deletes nothing.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
  {
    *info = PFactoryInfo("Brindlewood", "https://brindlewood.invalid",
                         "mailto:support@brindlewood.invalid", PFactoryInfo::kUnicode);
    return kResultOk;
  }
  int32 PLUGIN_API countClasses() override { return 1; }
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
  {
    if (index != 0)
      return kInvalidArgument;
    TUID cid;
    kClassId.toTUID(cid);
    *info = PClassInfo(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Corvalune");
    return kResultOk;
  }
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
  {
    if (index != 0)
      return kInvalidArgument;
    TUID cid;
    kClassId.toTUID(cid);
    *info = PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Corvalune",
                        kSimpleModeSupported, "Fx|Distortion", "", "1.0.0", "VST 3.6.12");
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override
  {
    *obj = nullptr;
    if (FUID::fromTUID(reinterpret_cast<const char*>(cid)) != kClassId)
      return kNoInterface;
    // The new object starts with one reference and queryInterface() adds one for the caller.
    // Releasing the first leaves the caller as sole owner, or destroys the effect when the
    // interface was refused.
    auto* effect = new StandInEffect;
    const tresult result = effect->queryInterface(iid, obj);
    effect->release();
    return result;
  }
};

} // namespace

extern "C" {
SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
  static StandInFactory factory;
  return &factory;
}
// The Linux module entry points, as the real bundle exports them.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) { return true; }
SMTG_EXPORT_SYMBOL bool ModuleExit() { return true; }
}
