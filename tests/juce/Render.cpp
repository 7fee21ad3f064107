/*
 * Prepares instances for a given setup, feeds them a computed signal block by block, and measures
 * the result. preparedInstance() creates and prepares; render() then picks the sample type that
 * matches the precision set there, so both must be given the same setup. Input and output are kept
 * as doubles, one vector per channel, which lets maxDifference() and allFinite() serve both
 * precisions.
 */
#include "Render.h"

#include <algorithm>
#include <cmath>

juce::String RenderSetup::describe() const
{
  return juce::String(channels == 1 ? "mono " : "stereo ") + juce::String(int(sampleRate)) +
         " Hz " + (doublePrecision ? "64-bit" : "32-bit");
}

bool prepare(juce::AudioPluginInstance& instance, const RenderSetup& setup,
             juce::String& whyNot)
{
  // The layout and precision must be changed while the plug-in is not prepared, so any earlier
  // preparation is undone first.
  instance.releaseResources();
  const auto set = setup.channels == 1 ? juce::AudioChannelSet::mono()
                                       : juce::AudioChannelSet::stereo();
  juce::AudioProcessor::BusesLayout layout;
  layout.inputBuses.add(set);
  layout.outputBuses.add(set);
  if (!instance.setBusesLayout(layout))
  {
    whyNot = "JUCE refused the layout " + set.getDescription();
    return false;
  }
  if (setup.doublePrecision && !instance.supportsDoublePrecisionProcessing())
  {
    whyNot = "no double precision";
    return false;
  }
  // JUCE requires the precision to be chosen before prepareToPlay, and it decides which
  // processBlock overload may be called.
  instance.setProcessingPrecision(setup.doublePrecision
                                    ? juce::AudioProcessor::doublePrecision
                                    : juce::AudioProcessor::singlePrecision);
  instance.prepareToPlay(setup.sampleRate, setup.blockSize);
  // renderAs() passes a buffer with exactly setup.channels channels, so the instance must really
  // have ended up with that many each way.
  if (instance.getTotalNumInputChannels() != setup.channels ||
      instance.getTotalNumOutputChannels() != setup.channels)
  {
    whyNot = "prepared with " + juce::String(instance.getTotalNumInputChannels()) + " in, " +
             juce::String(instance.getTotalNumOutputChannels()) + " out";
    return false;
  }
  return true;
}

std::unique_ptr<juce::AudioPluginInstance> preparedInstance(HostSession& session,
                                                            const RenderSetup& setup,
                                                            const juce::String& label,
                                                            CheckLog& log)
{
  juce::String whyNot;
  auto instance = session.create(whyNot);
  if (!log.expect(instance != nullptr, label + ": instance created", whyNot))
    return nullptr;
  // On failure the instance is destroyed on return, so callers get either a prepared one or null.
  if (!log.expect(prepare(*instance, setup, whyNot), label + ": prepared", whyNot))
    return nullptr;
  return instance;
}

namespace {

// Two partials, a different phase per channel; well inside full scale.
double testSignal(int frame, int channel, double sampleRate)
{
  // The sample rate is a double, so this is not an integer division. At frame 0, channel 0 is 0
  // and channel 1 is about 0.475.
  const double t = frame / sampleRate;
  return 0.45 * std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t + channel) +
         0.2 * std::sin(2.0 * juce::MathConstants<double>::pi * 3100.0 * t + 0.5 * channel);
}

template <typename Sample>
Rendered renderAs(juce::AudioPluginInstance& instance, const RenderSetup& setup)
{
  Rendered rendered;
  rendered.input.resize(size_t(setup.channels));
  rendered.output.resize(size_t(setup.channels));
  juce::AudioBuffer<Sample> buffer(setup.channels, setup.blockSize);
  juce::MidiBuffer midi;
  for (int block = 0; block < setup.blocks; ++block)
  {
    for (int c = 0; c < setup.channels; ++c)
      for (int i = 0; i < setup.blockSize; ++i)
      {
        // The frame number runs on across blocks, which keeps the signal free of jumps: with
        // 512-frame blocks, block 2 starts at frame 1024. Every call starts again at frame 0.
        const auto sample =
          static_cast<Sample>(testSignal(block * setup.blockSize + i, c, setup.sampleRate));
        buffer.setSample(c, i, sample);
        // Stored after the cast to Sample, so a float render is compared with the rounded value
        // the plug-in received, and before processBlock overwrites the buffer in place.
        rendered.input[size_t(c)].push_back(static_cast<double>(sample));
      }
    instance.processBlock(buffer, midi);
    for (int c = 0; c < setup.channels; ++c)
      for (int i = 0; i < setup.blockSize; ++i)
        rendered.output[size_t(c)].push_back(static_cast<double>(buffer.getSample(c, i)));
  }
  return rendered;
}

} // namespace

Rendered render(juce::AudioPluginInstance& instance, const RenderSetup& setup)
{
  return setup.doublePrecision ? renderAs<double>(instance, setup)
                               : renderAs<float>(instance, setup);
}

double maxDifference(const std::vector<std::vector<double>>& a,
                     const std::vector<std::vector<double>>& b)
{
  // Signals of different shape count as infinitely far apart, so they cannot pass as equal.
  if (a.size() != b.size())
    return HUGE_VAL;
  double worst = 0.0;
  for (size_t c = 0; c < a.size(); ++c)
  {
    if (a[c].size() != b[c].size())
      return HUGE_VAL;
    for (size_t i = 0; i < a[c].size(); ++i)
    {
      const double d = std::abs(a[c][i] - b[c][i]);
      // std::max(worst, NaN) would return worst and lose the NaN. Returned directly, it fails both
      // the == 0.0 and the > checks of the callers.
      if (std::isnan(d))
        return d;
      worst = std::max(worst, d);
    }
  }
  return worst;
}

// A signal without samples counts as finite.
bool allFinite(const std::vector<std::vector<double>>& signal)
{
  for (const auto& channel : signal)
    for (double x : channel)
      if (!std::isfinite(x))
        return false;
  return true;
}
