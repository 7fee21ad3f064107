/*
 * Drives a plug-in's audio processing from the host side. Setup goes through prepare or its
 * separate steps, and the mode and sample rate accepted there are kept for the blocks that follow.
 * render cuts a whole signal into blocks and passes each to processBlock, which describes the
 * buffers as one input and one output bus; flush sends parameter changes alone. Both end in
 * process, which can add a transport context whose position moves on from block to block.
 */
#include "Processor.h"

#include <algorithm>

#include "pluginterfaces/vst/vstspeaker.h"

namespace testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

Processor::Processor(FUnknown* plugin)
{
  // Without a plug-in neither interface is set, and the methods that call the plug-in must not be
  // used.
  if (!plugin)
    return;
  mComponent = FUnknownPtr<IComponent>(plugin);
  mProcessor = FUnknownPtr<IAudioProcessor>(plugin);
  mContext.state = ProcessContext::kPlaying;
  mContext.tempo = 120.0;
  mContext.timeSigNumerator = 4;
  mContext.timeSigDenominator = 4;
}

SpeakerArrangement Processor::arrangementFor(int32 channels)
{
  switch (channels)
  {
  case 1: return SpeakerArr::kMono;
  case 2: return SpeakerArr::kStereo;
  // Any other count, such as 6, becomes an arrangement without speakers.
  default: return SpeakerArr::kEmpty;
  }
}

tresult Processor::setBusArrangements(int32 inputChannels, int32 outputChannels)
{
  // Each side always has exactly one bus, even for 0 channels; to offer no bus at all, pass an
  // empty vector to the other overload.
  return setBusArrangements(std::vector<SpeakerArrangement> {arrangementFor(inputChannels)},
                            std::vector<SpeakerArrangement> {arrangementFor(outputChannels)});
}

tresult Processor::setBusArrangements(std::vector<SpeakerArrangement> inputs, std::vector<SpeakerArrangement> outputs)
{
  return mProcessor->setBusArrangements(inputs.empty() ? nullptr : inputs.data(), static_cast<int32>(inputs.size()),
                                        outputs.empty() ? nullptr : outputs.data(),
                                        static_cast<int32>(outputs.size()));
}

tresult Processor::activateBus(BusDirection direction, int32 index, bool state)
{
  return mComponent->activateBus(kAudio, direction, index, state);
}

tresult Processor::activateMainBuses(bool state)
{
  tresult result = kResultOk;
  for (BusDirection direction : {kInput, kOutput})
  {
    // A direction without audio buses is skipped, so an instrument with no audio input does not
    // count as a failure.
    if (mComponent->getBusCount(kAudio, direction) > 0)
    {
      const tresult answer = activateBus(direction, 0, state);
      // Keeps the first failure but still tries the other direction.
      if (answer != kResultOk && result == kResultOk)
        result = answer;
    }
  }
  return result;
}

tresult Processor::setupProcessing(int32 sampleSize, int32 maxSamplesPerBlock, double sampleRate, int32 processMode)
{
  ProcessSetup setup {processMode, sampleSize, maxSamplesPerBlock, sampleRate};
  const tresult result = mProcessor->setupProcessing(setup);
  // Stored only once accepted, so a refused setup leaves later blocks with the previous mode and
  // rate.
  if (result == kResultOk)
  {
    mProcessMode = processMode;
    mSampleRate = sampleRate;
  }
  return result;
}

tresult Processor::setActive(bool state)
{
  return mComponent->setActive(state);
}

// Arrangements and setup have to reach the plug-in while it is inactive, so activation comes last.
// The first failure ends the sequence and is returned; steps already done are not undone.
tresult Processor::prepare(int32 channels, int32 sampleSize, int32 maxSamplesPerBlock, double sampleRate)
{
  tresult result = setBusArrangements(channels, channels);
  if (result == kResultOk)
    result = activateMainBuses(true);
  if (result == kResultOk)
    result = setupProcessing(sampleSize, maxSamplesPerBlock, sampleRate);
  if (result == kResultOk)
    result = setActive(true);
  return result;
}

namespace {

// The two pointers share a union in AudioBusBuffers, so the overload picks the member that matches
// the sample type.
void setChannels(AudioBusBuffers& bus, float** channels) { bus.channelBuffers32 = channels; }
void setChannels(AudioBusBuffers& bus, double** channels) { bus.channelBuffers64 = channels; }

}  // namespace

template <typename Sample>
tresult Processor::processBlock(Sample** inputs, int32 inputChannels, Sample** outputs, int32 outputChannels,
                                int32 numSamples, IParameterChanges* changes)
{
  AudioBusBuffers inputBus;
  inputBus.numChannels = inputChannels;
  setChannels(inputBus, inputs);
  AudioBusBuffers outputBus;
  outputBus.numChannels = outputChannels;
  setChannels(outputBus, outputs);

  ProcessData data;
  data.processMode = mProcessMode;
  // Taken from the template type and not from the last setup, so Sample has to agree with the size
  // given to setupProcessing.
  data.symbolicSampleSize = symbolicSampleSizeOf<Sample>();
  data.numSamples = numSamples;
  data.numInputs = 1;
  data.inputs = &inputBus;
  data.numOutputs = 1;
  data.outputs = &outputBus;
  data.inputParameterChanges = changes;
  return process(data);
}

tresult Processor::flush(IParameterChanges* changes)
{
  // A default ProcessData has no buses and zero samples, so the plug-in gets only the parameter
  // changes.
  ProcessData data;
  data.processMode = mProcessMode;
  data.inputParameterChanges = changes;
  return process(data);
}

tresult Processor::process(ProcessData& data)
{
  // A context the caller has already put in the data is left as it is.
  if (mSendsContext && !data.processContext)
  {
    mContext.sampleRate = mSampleRate;
    data.processContext = &mContext;
  }
  const tresult result = mProcessor->process(data);
  // Only the host's own context advances, whatever the plug-in answered. Three blocks of 64 leave
  // it 192 samples on; a flush has no samples and does not move it.
  if (data.processContext == &mContext && data.numSamples > 0)
  {
    mContext.projectTimeSamples += data.numSamples;
    mContext.continousTimeSamples += data.numSamples;
  }
  return result;
}

// Runs the signal through the plug-in in blocks whose sizes repeat in turn. Output has the input's
// channel count, and all its channels are as long as the longest input channel.
template <typename Sample>
tresult Processor::render(const Signal<Sample>& input, Signal<Sample>& output, const std::vector<int32>& blockSizes,
                          bool inPlace, const ChangesForBlock& changesForBlock)
{
  const auto channels = static_cast<int32>(input.size());
  size_t frames = 0;
  for (const auto& channel : input)
    frames = std::max(frames, channel.size());

  // Separate input buffers are a working copy: the caller's signal stays as it was.
  Signal<Sample> inputCopy;
  if (!inPlace)
  {
    inputCopy = input;
    // Shorter channels are padded with zeros, so every block pointer has enough samples behind it.
    for (auto& channel : inputCopy)
      channel.resize(frames);
  }
  // This replaces the output before the in-place copy reads the input, so in place the two must be
  // different objects.
  output.assign(static_cast<size_t>(channels), std::vector<Sample>(frames));
  if (inPlace)
  {
    for (int32 c = 0; c < channels; ++c)
      std::copy(input[static_cast<size_t>(c)].begin(), input[static_cast<size_t>(c)].end(),
                output[static_cast<size_t>(c)].begin());
  }

  bool anyPositive = false;
  for (int32 size : blockSizes)
    anyPositive = anyPositive || size > 0;
  // Sizes that are all zero or negative would never move the position and the loop would not end.
  // One positive size among them is enough.
  if (!anyPositive && frames > 0)
    return kInvalidArgument;

  std::vector<Sample*> inPointers(static_cast<size_t>(channels));
  std::vector<Sample*> outPointers(static_cast<size_t>(channels));
  tresult result = kResultOk;
  size_t position = 0;
  int block = 0;
  // The second condition gives an empty signal one call with zero samples.
  while (position < frames || block == 0)
  {
    const int32 wanted = blockSizes.empty() ? static_cast<int32>(frames) : blockSizes[block % blockSizes.size()];
    // Sizes 64, 0, 32 over 100 frames give blocks of 64, 0, 32 and 4: the fourth wraps round to 64
    // and is cut to what remains. Negative sizes count as 0.
    const auto size = static_cast<int32>(std::min<size_t>(static_cast<size_t>(std::max(wanted, 0)), frames - position));
    for (int32 c = 0; c < channels; ++c)
    {
      // In place, both pointer lists address the output, which already holds the input samples, so
      // the plug-in overwrites what it reads.
      outPointers[static_cast<size_t>(c)] = output[static_cast<size_t>(c)].data() + position;
      inPointers[static_cast<size_t>(c)] =
        inPlace ? outPointers[static_cast<size_t>(c)] : inputCopy[static_cast<size_t>(c)].data() + position;
    }
    // The callback gets the block number and its first frame. What it returns must stay alive
    // until this block has been processed.
    IParameterChanges* changes = changesForBlock ? changesForBlock(block, static_cast<int64>(position)) : nullptr;
    const tresult answer =
      processBlock<Sample>(inPointers.data(), channels, outPointers.data(), channels, size, changes);
    // Later blocks still run after a failure, and the first failure is what the caller gets.
    if (answer != kResultOk && result == kResultOk)
      result = answer;
    position += static_cast<size_t>(size);
    ++block;
    if (frames == 0)
      break;
  }
  return result;
}

// The template bodies are visible only in this source file, so these instantiations are what other
// files link against; another sample type needs its own lines here.
template tresult Processor::processBlock<float>(float**, int32, float**, int32, int32, IParameterChanges*);
template tresult Processor::processBlock<double>(double**, int32, double**, int32, int32, IParameterChanges*);
template tresult Processor::render<float>(const Signal<float>&, Signal<float>&, const std::vector<int32>&, bool,
                                          const ChangesForBlock&);
template tresult Processor::render<double>(const Signal<double>&, Signal<double>&, const std::vector<int32>&, bool,
                                           const ChangesForBlock&);

}  // namespace testhost
