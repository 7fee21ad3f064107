// Drives a plug-in's audio side the way a host does: bus arrangements, bus
// activation, processing setup, activation and blocks of real ProcessData,
// 32-bit or 64-bit, mono or stereo, in place or with separate buffers. As in a
// host, the setup calls may come from another thread than the blocks.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace testhost {

// Audio as one vector of samples per channel.
template <typename Sample>
using Signal = std::vector<std::vector<Sample>>;

template <typename Sample>
constexpr Steinberg::int32 symbolicSampleSizeOf()
{
  static_assert(sizeof(Sample) == 4 || sizeof(Sample) == 8);
  return sizeof(Sample) == 4 ? Steinberg::Vst::kSample32 : Steinberg::Vst::kSample64;
}

class Processor
{
public:
  // The parameter changes to send with a block (null for none), asked for
  // before the block starts at `startFrame`.
  using ChangesForBlock = std::function<Steinberg::Vst::IParameterChanges*(int blockIndex, Steinberg::int64 startFrame)>;

  explicit Processor(Steinberg::FUnknown* plugin);

  // False when the object is not an audio component.
  bool valid() const { return mComponent && mProcessor; }
  Steinberg::Vst::IComponent* component() const { return mComponent.get(); }
  Steinberg::Vst::IAudioProcessor* audioProcessor() const { return mProcessor.get(); }

  // Mono for 1 channel, stereo for 2, the empty arrangement otherwise.
  static Steinberg::Vst::SpeakerArrangement arrangementFor(Steinberg::int32 channels);

  Steinberg::tresult setBusArrangements(Steinberg::int32 inputChannels, Steinberg::int32 outputChannels);
  Steinberg::tresult setBusArrangements(std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                                        std::vector<Steinberg::Vst::SpeakerArrangement> outputs);
  Steinberg::tresult activateBus(Steinberg::Vst::BusDirection direction, Steinberg::int32 index, bool state);
  // The first audio input and output bus, where they exist.
  Steinberg::tresult activateMainBuses(bool state = true);
  Steinberg::tresult setupProcessing(Steinberg::int32 sampleSize, Steinberg::int32 maxSamplesPerBlock,
                                     double sampleRate, Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
  Steinberg::tresult setActive(bool state);

  // The usual start of processing: arrangements for `channels` in and out,
  // main buses active, setup, setActive(true). The first failure is answered.
  Steinberg::tresult prepare(Steinberg::int32 channels, Steinberg::int32 sampleSize,
                             Steinberg::int32 maxSamplesPerBlock, double sampleRate);

  // One block through one input and one output bus; the block carries the
  // sample size of Sample. Input and output may be the same buffers.
  template <typename Sample>
  Steinberg::tresult processBlock(Sample** inputs, Steinberg::int32 inputChannels, Sample** outputs,
                                  Steinberg::int32 outputChannels, Steinberg::int32 numSamples,
                                  Steinberg::Vst::IParameterChanges* changes = nullptr);

  // A parameter flush: no buses, no samples, only the changes.
  Steinberg::tresult flush(Steinberg::Vst::IParameterChanges* changes);

  // Any block the caller has built; the process context is attached when the
  // block carries none and sending it is on.
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data);

  // Whole signals, block by block: block sizes are taken from `blockSizes` in
  // turn (0 sends an empty block), the output gets the input's channel count.
  // Answers the first result other than kResultOk, or kResultOk.
  template <typename Sample>
  Steinberg::tresult render(const Signal<Sample>& input, Signal<Sample>& output,
                            const std::vector<Steinberg::int32>& blockSizes, bool inPlace,
                            const ChangesForBlock& changesForBlock = {});

  // The context sent with every block; its position advances with the frames
  // processed, and each block takes the sample rate of the last setup.
  Steinberg::Vst::ProcessContext& processContext() { return mContext; }
  void setSendsProcessContext(bool sends) { mSendsContext = sends; }

private:
  Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
  Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
  Steinberg::Vst::ProcessContext mContext {};  // the processing thread's
  bool mSendsContext = true;
  // What the last accepted setup chose, handed to the processing thread.
  std::atomic<Steinberg::int32> mProcessMode {Steinberg::Vst::kRealtime};
  std::atomic<double> mSampleRate {0.0};
};

extern template Steinberg::tresult Processor::processBlock<float>(float**, Steinberg::int32, float**, Steinberg::int32,
                                                                  Steinberg::int32, Steinberg::Vst::IParameterChanges*);
extern template Steinberg::tresult Processor::processBlock<double>(double**, Steinberg::int32, double**,
                                                                   Steinberg::int32, Steinberg::int32,
                                                                   Steinberg::Vst::IParameterChanges*);
extern template Steinberg::tresult Processor::render<float>(const Signal<float>&, Signal<float>&,
                                                            const std::vector<Steinberg::int32>&, bool,
                                                            const ChangesForBlock&);
extern template Steinberg::tresult Processor::render<double>(const Signal<double>&, Signal<double>&,
                                                             const std::vector<Steinberg::int32>&, bool,
                                                             const ChangesForBlock&);

}  // namespace testhost
