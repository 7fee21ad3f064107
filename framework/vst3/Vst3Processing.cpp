// The audio-processor side: bus arrangements, activation, processing setup and
// the block call.
#include <bit>
#include <cmath>
#include <cstring>

#include "framework/editor/Editor.h"
#include "framework/platform/FlushToZero.h"
#include "framework/vst3/Vst3Plugin.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

int ChannelCount(SpeakerArrangement arr)
{
  return std::popcount(static_cast<uint64>(arr));
}

template <class Sample> Sample** ChannelBuffers(AudioBusBuffers& bus);
template <> float** ChannelBuffers<float>(AudioBusBuffers& bus) { return bus.channelBuffers32; }
template <> double** ChannelBuffers<double>(AudioBusBuffers& bus) { return bus.channelBuffers64; }

// Channels a host bus really brings: none without a buffer array.
template <class Sample>
int PresentChannels(AudioBusBuffers& bus)
{
  return (ChannelBuffers<Sample>(bus) && bus.numChannels > 0) ? bus.numChannels : 0;
}

} // namespace

tresult PLUGIN_API Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts)
{
  try
  {
    InstanceLock lock(this);
    SetInputChannelConnections(0, NInChannels(), false);
    SetOutputChannelConnections(0, NOutChannels(), false);

    const int nIn = (numIns > 0 && inputs) ? ChannelCount(inputs[0]) : 0;
    const int nOut = (numOuts > 0 && outputs) ? ChannelCount(outputs[0]) : 0;
    if (!IsLegalIO(nIn, nOut)) return kResultFalse;
    if (audioInputs.empty() || audioOutputs.empty()) return kResultFalse;

    AudioBus* in = getAudioInput(0);
    if (in && ChannelCount(in->getArrangement()) != nIn)
    {
      audioInputs.clear();
      if (!addAudioInput(STR16("Input"), getSpeakerArrForChans(nIn), kMain, BusInfo::kDefaultActive))
        return kOutOfMemory;
    }
    AudioBus* out = getAudioOutput(0);
    if (out && ChannelCount(out->getArrangement()) != nOut)
    {
      audioOutputs.clear();
      if (!addAudioOutput(STR16("Output"), getSpeakerArrForChans(nOut), kMain, BusInfo::kDefaultActive))
        return kOutOfMemory;
    }
    return numIns == 1 ? kResultOk : kResultFalse;
  }
  catch (...)
  {
    return kOutOfMemory;
  }
}

tresult PLUGIN_API Vst3Plugin::setActive(TBool state)
{
  try
  {
    OnActivate(state != 0);
  }
  catch (...)
  {
  }
  return kResultOk;
}

// A block reads the buses' active flags: they change under the instance mutex.
tresult PLUGIN_API Vst3Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  InstanceLock lock(this);
  return SingleComponentEffect::activateBus(type, dir, index, state);
}

tresult PLUGIN_API Vst3Plugin::setupProcessing(ProcessSetup& setup)
{
  if (static_cast<uint32>(setup.symbolicSampleSize) > kSample64) return kResultFalse;
  // A negative largest block holds no sample: refused like an unknown sample size.
  if (setup.maxSamplesPerBlock < 0) return kResultFalse;
  // A rate that is no number of samples a second is the host's error: refused,
  // and the setup in use stays. Any positive rate is taken as the effect takes
  // it (by its whole part, within 1 Hz to 192 kHz).
  if (!(std::isfinite(setup.sampleRate) && setup.sampleRate > 0.0)) return kInvalidArgument;
  try
  {
    InstanceLock lock(this);
    // The buffers come first: a setup that cannot get them changes nothing,
    // and the host learns it instead of finding every block refused.
    SetBlockSize(setup.maxSamplesPerBlock);
    if (BlockSize() != setup.maxSamplesPerBlock) return kOutOfMemory;
    mSampleRate = setup.sampleRate;
    mIsBypassed = false;
    Reset();
    processSetup = setup;
    return kResultOk;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult PLUGIN_API Vst3Plugin::canProcessSampleSize(int32 symbolicSampleSize)
{
  return static_cast<uint32>(symbolicSampleSize) <= kSample64 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API Vst3Plugin::getLatencySamples()
{
  return static_cast<uint32>(mLatency);
}

uint32 PLUGIN_API Vst3Plugin::getTailSamples()
{
  return static_cast<uint32>(mTailSize);
}

tresult PLUGIN_API Vst3Plugin::process(ProcessData& data)
{
  // Everything a block does, its automation and 32-bit conversions included,
  // runs with subnormals flushed to zero: a dying tail costs what sound costs
  // and ends in the same zeros whatever mode the host's thread has. Made
  // before the try, so the thread gets its own mode back on every way out.
  const ScopedFlushToZero flushToZero;
  try
  {
    InstanceLock lock(this);
    if (data.processContext) mProcessContext = *data.processContext;
    if (data.inputParameterChanges) ApplyAutomation(*data.inputParameterChanges);

    const int nFrames = data.numSamples > 0 ? data.numSamples : 0;
    const bool is64 = processSetup.symbolicSampleSize == kSample64;
    // More frames than the scratch buffers hold (also any frames before the
    // first setup), or samples of another size than the setup's: the block is
    // refused with silence, written in the block's own sample size, rather
    // than overrun. A flush moves no sample, so its sample size does not matter.
    const bool otherSampleSize = data.symbolicSampleSize != processSetup.symbolicSampleSize;
    if (nFrames > BlockSize() || (nFrames > 0 && otherSampleSize))
    {
      if (data.symbolicSampleSize == kSample64) RefuseBlock<double>(data, nFrames);
      else if (data.symbolicSampleSize == kSample32) RefuseBlock<float>(data, nFrames);
      return kResultFalse;
    }
    if (is64) ProcessBlockOfBuses<double>(data, nFrames);
    else ProcessBlockOfBuses<float>(data, nFrames);
    return kResultOk;
  }
  catch (...)
  {
    return kInternalError;
  }
}

void Vst3Plugin::ApplyAutomation(IParameterChanges& changes)
{
  const int32 nQueues = changes.getParameterCount();
  for (int32 i = 0; i < nQueues; ++i)
  {
    IParamValueQueue* queue = changes.getParameterData(i);
    if (!queue) continue;
    const int32 nPoints = queue->getPointCount();
    if (nPoints <= 0) continue;
    int32 offset = 0;
    ParamValue value = 0.0;
    if (queue->getPoint(nPoints - 1, offset, value) != kResultOk) continue;
    // NaN changes nothing.
    if (std::isnan(value)) continue;

    const ParamID id = queue->getParameterId();
    if (id == kPresetParamID)
    {
      // The index truncates toward zero, unclamped: a value at or below -1
      // names no preset rather than the first one.
      const double index = PresetCount() * value;
      // Out of int range the index names no preset anyway; skip the cast.
      if (index > -2147483649.0 && index < 2147483648.0) RestorePreset(static_cast<int>(index));
      continue;
    }
    // Other values outside 0..1 count as the nearer end.
    value = Param::ClampNormalized(value);
    if (id == kBypassParamID)
    {
      mIsBypassed = value > 0.5;
    }
    else if (IsOwnParamID(id))
    {
      const int idx = static_cast<int>(id);
      ParamAt(idx)->SetNormalized(value);
      if (mEditor) mEditor->SetParameterFromInstance(idx, value, true);
      OnParamChange(idx);
    }
  }
}

template <class Sample>
void Vst3Plugin::ProcessBlockOfBuses(ProcessData& data, int nFrames)
{
  const int nIn = NInChannels();
  const int nOut = NOutChannels();

  // Only the first input bus feeds the effect. A missing channel pointer
  // leaves that channel unconnected: it reads silence.
  if (data.inputs && data.numInputs > 0)
  {
    AudioBusBuffers& bus = data.inputs[0];
    Sample** buffers = ChannelBuffers<Sample>(bus);
    const int c = PresentChannels<Sample>(bus);
    for (int ch = 0; ch < nIn; ++ch)
    {
      const bool connected = ch < c && buffers[ch] != nullptr;
      SetInputChannelConnections(ch, 1, connected);
      if (connected) AttachInputBuffers(ch, 1, &buffers[ch], nFrames);
    }
  }
  else
  {
    SetInputChannelConnections(0, nIn, false);
  }

  // Output buses take the channels in order; an inactive or unknown bus, or a
  // missing channel pointer, sends that channel to scratch.
  if (data.outputs && data.numOutputs > 0)
  {
    int pos = 0;
    for (int32 i = 0; i < data.numOutputs; ++i)
    {
      AudioBusBuffers& bus = data.outputs[i];
      Sample** buffers = ChannelBuffers<Sample>(bus);
      const int c = PresentChannels<Sample>(bus);
      const int inRange = pos < nOut ? (c < nOut - pos ? c : nOut - pos) : 0;
      AudioBus* component = getAudioOutput(i);
      const bool active = component && component->isActive();
      for (int k = 0; k < inRange; ++k)
      {
        const bool connected = active && buffers[k] != nullptr;
        SetOutputChannelConnections(pos + k, 1, connected);
        if (connected) AttachOutputBuffers(pos + k, 1, &buffers[k]);
      }
      pos += inRange;
      SetOutputChannelConnections(pos, nOut - pos, false);
    }
  }
  else
  {
    SetOutputChannelConnections(0, nOut, false);
  }

  if (mIsBypassed) PassThroughBuffers(Sample(0), nFrames);
  else ProcessBuffers(Sample(0), nFrames);
}

template <class Sample>
void Vst3Plugin::RefuseBlock(ProcessData& data, int nFrames)
{
  // Silence goes to the same host buffers a block would have reached: those
  // the channel range covers, since a bus may announce more than it brings.
  if (!data.outputs || data.numOutputs <= 0) return;
  const int nOut = NOutChannels();
  int pos = 0;
  for (int32 i = 0; i < data.numOutputs && pos < nOut; ++i)
  {
    AudioBusBuffers& bus = data.outputs[i];
    Sample** buffers = ChannelBuffers<Sample>(bus);
    const int c = PresentChannels<Sample>(bus);
    const int inRange = c < nOut - pos ? c : nOut - pos;
    // An inactive bus is never written, refused block or not.
    const AudioBus* own = getAudioOutput(i);
    if (own && own->isActive())
      for (int k = 0; k < inRange; ++k)
        if (buffers[k]) std::memset(buffers[k], 0, static_cast<size_t>(nFrames) * sizeof(Sample));
    pos += inRange;
  }
}
