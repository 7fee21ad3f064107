/*
 * Renders a test signal through prepared instances and compares outputs with inputs, or one
 * instance's output with another's. The first group walks through channel counts, sample rates and
 * precisions, checking exact pass-through and then the defaults on the same instance. The second
 * group takes one parameter at a time and renders a reference and a changed instance. Both set
 * parameters through apply(), which logs a missing name as a failed check.
 */
#include <cmath>
#include <vector>

#include "HostChecks.h"
#include "Render.h"

namespace {

// Applies settings through JUCE; a missing parameter fails the check.
bool apply(juce::AudioPluginInstance& instance, const Settings& settings,
           const juce::String& label, CheckLog& log)
{
  const juce::String missing = applySettings(instance, settings);
  return log.expect(missing.isEmpty(), label + ": settings applied through JUCE",
                    "no parameter \"" + missing + "\"");
}

void checkOneSetup(HostSession& session, const RenderSetup& setup, CheckLog& log)
{
  const juce::String label = setup.describe();
  // A failure is already logged by preparedInstance, so returning is enough.
  auto instance = preparedInstance(session, setup, label, log);
  if (instance == nullptr)
    return;

  if (!apply(*instance, {{"Amp Bypass", 1.0f}, {"Tremolo Bypass", 1.0f}}, label, log))
    return;
  const Rendered bypassed = render(*instance, setup);
  // Pass-through is compared with 0.0, not a tolerance: the recorded input already has the
  // precision of the samples sent.
  const double bypassDiff = maxDifference(bypassed.input, bypassed.output);
  log.expect(bypassDiff == 0.0, label + ": both switches at 1 pass the input through exactly",
             "largest difference " + juce::String(bypassDiff, 12));

  // Amp Bypass goes back to 0 while Tremolo Bypass stays at its default of 1, so the change
  // measured next comes without the tremolo.
  setAllToDefaults(*instance);
  const Rendered shaped = render(*instance, setup);
  log.expect(allFinite(shaped.output), label + ": output at the defaults is finite");
  // Each channel is compared alone; a maximum over both would hide one that passes through
  // unchanged.
  for (int c = 0; c < setup.channels; ++c)
  {
    const double diff = maxDifference({shaped.input[size_t(c)]}, {shaped.output[size_t(c)]});
    log.expect(diff > 1e-3, label + ": the defaults change channel " + juce::String(c + 1),
               "largest difference " + juce::String(diff, 12));
  }
}

} // namespace

void checkProcessing(HostSession& session, CheckLog& log)
{
  {
    juce::String whyNot;
    auto probe = session.create(whyNot);
    if (!log.expect(probe != nullptr, "instance for the sample-size query", whyNot))
      return;
    log.expect(probe->supportsDoublePrecisionProcessing(), "JUCE offers 64-bit processing");
  }
  // 2 channel counts, 3 rates and 2 precisions make 12 setups, each with its own instance.
  for (int channels : {1, 2})
    for (double rate : {44100.0, 48000.0, 96000.0})
      for (bool doublePrecision : {false, true})
      {
        RenderSetup setup;
        setup.channels = channels;
        setup.sampleRate = rate;
        setup.doublePrecision = doublePrecision;
        checkOneSetup(session, setup, log);
      }
}

namespace {

struct SoundCase
{
  const char* what;
  Settings baseline;  // on top of the defaults, in both instances
  Settings change;    // only in the second instance
  bool passThrough;   // the change makes the output equal the input
};

// Tremolo Bypass defaults to 1, so the Speed and Depth cases set it to 0 in the baseline;
// otherwise their change would not be heard. The same default is why Amp Bypass alone is enough
// for pass-through.
const std::vector<SoundCase>& soundCases()
{
  static const std::vector<SoundCase> cases{
    {"Bass", {}, {{"Bass", 0.1f}}, false},
    {"Mid", {}, {{"Mid", 1.0f}}, false},
    {"Treble", {}, {{"Treble", 0.0f}}, false},
    {"Tremolo Bypass", {}, {{"Tremolo Bypass", 0.0f}}, false},
    {"Speed", {{"Tremolo Bypass", 0.0f}}, {{"Speed", 1.0f}}, false},
    {"Depth", {{"Tremolo Bypass", 0.0f}}, {{"Depth", 1.0f}}, false},
    {"Amp Bypass", {}, {{"Amp Bypass", 1.0f}}, true},
    {"Bypass", {{"Tremolo Bypass", 0.0f}}, {{"Bypass", 1.0f}}, true},
  };
  return cases;
}

} // namespace

void checkParameterChangesReachSound(HostSession& session, CheckLog& log)
{
  const RenderSetup setup;  // stereo, 48 kHz, 32-bit
  for (const SoundCase& sound : soundCases())
  {
    const juce::String label = juce::String("changing ") + sound.what;
    // Both instances get the same setup and therefore the same input, so the outputs should differ
    // only through the change.
    auto before = preparedInstance(session, setup, label + " (reference)", log);
    auto after = preparedInstance(session, setup, label, log);
    if (before == nullptr || after == nullptr)
      continue;
    // The reference gets the baseline alone. The || stops at the first failure, which apply() has
    // logged, and the loop goes on to the next case.
    if (!apply(*before, sound.baseline, label + " (reference)", log) ||
        !apply(*after, sound.baseline, label, log) || !apply(*after, sound.change, label, log))
      continue;
    const Rendered reference = render(*before, setup);
    const Rendered changed = render(*after, setup);

    for (const auto& [name, value] : sound.change)
    {
      // Cannot be null here: apply() has already found each of these names.
      const float readBack = findParameter(*after, name)->getValue();
      log.expect(std::abs(readBack - value) <= 1e-6f,
                 label + ": " + name + " reads back " + juce::String(value, 2),
                 juce::String(readBack, 6));
    }
    const double diff = maxDifference(reference.output, changed.output);
    // A NaN difference also fails, because NaN > 1e-4 is false.
    log.expect(allFinite(changed.output) && diff > 1e-4, label + " changes the sound",
               "largest difference " + juce::String(diff, 12));
    if (sound.passThrough)
    {
      const double throughDiff = maxDifference(changed.input, changed.output);
      log.expect(throughDiff == 0.0, label + " passes the input through exactly",
                 "largest difference " + juce::String(throughDiff, 12));
    }
  }
}
