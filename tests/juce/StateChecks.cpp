/*
 * Checks that settings survive a save and a restore of the plug-in's state. For each case one
 * instance takes the settings and saves them, a second is restored from those bytes, and a third
 * gets the same settings directly. The restored one is then compared in three ways: by saving it
 * again, by reading its parameters and by the sound it renders.
 */
#include <cmath>
#include <vector>

#include "HostChecks.h"
#include "Render.h"

namespace {

struct StateCase
{
  const char* what;
  Settings settings;
};

// Every own parameter away from its default, once with both stages on and
// once with both switches flipped from their defaults and the host bypass on.
const std::vector<StateCase>& stateCases()
{
  static const std::vector<StateCase> cases{
    {"knobs moved, both stages on",
     {{"Bass", 0.25f}, {"Mid", 0.9f}, {"Treble", 0.1f}, {"Speed", 0.3f}, {"Depth", 0.75f},
      {"Amp Bypass", 0.0f}, {"Tremolo Bypass", 0.0f}}},
    {"both switches flipped, host bypass on",
     {{"Bass", 0.0f}, {"Mid", 1.0f}, {"Treble", 1.0f}, {"Speed", 0.0f}, {"Depth", 1.0f},
      {"Amp Bypass", 1.0f}, {"Tremolo Bypass", 0.0f}, {"Bypass", 1.0f}}},
  };
  return cases;
}

} // namespace

void checkStateRoundTrip(HostSession& session, CheckLog& log)
{
  RenderSetup setup;
  setup.blocks = 2;
  for (const StateCase& state : stateCases())
  {
    const juce::String label = juce::String("state, ") + state.what;
    auto source = preparedInstance(session, setup, label + " (source)", log);
    auto restored = preparedInstance(session, setup, label + " (restored)", log);
    auto byHand = preparedInstance(session, setup, label + " (set by hand)", log);
    if (source == nullptr || restored == nullptr || byHand == nullptr)
      continue;

    // Taken before any setting is applied, so these bytes are a fresh instance's state, the
    // baseline for the check on the saved bytes below.
    juce::MemoryBlock defaults;
    byHand->getStateInformation(defaults);
    const juce::String missing = applySettings(*source, state.settings);
    if (!log.expect(missing.isEmpty(), label + ": settings applied through JUCE",
                    "no parameter \"" + missing + "\""))
      continue;
    render(*source, setup);  // a block delivers the values to the processor side
    juce::MemoryBlock saved;
    source->getStateInformation(saved);
    // If the saved bytes matched the defaults, a restore that did nothing would still pass the
    // byte comparison, so the case ends here.
    if (!log.expect(saved.getSize() > 0 && saved != defaults,
                    label + ": the saved state differs from a fresh instance's"))
      continue;
    restored->setStateInformation(saved.getData(), int(saved.getSize()));
    settleMessages();

    // Saving the restored instance again shows every value it holds.
    juce::MemoryBlock resaved;
    restored->getStateInformation(resaved);
    log.expect(resaved == saved, label + ": the restored instance saves the same state",
               juce::String(resaved.getSize()) + " bytes against " +
                 juce::String(saved.getSize()));

    // Gathered over the whole list first, so that one check names every parameter that is off by
    // more than 1e-6.
    juce::StringArray staleValues;
    for (const auto& [name, value] : state.settings)
    {
      auto* to = findParameter(*restored, name);
      if (to != nullptr && std::abs(to->getValue() - value) > 1e-6f)
        staleValues.add(juce::String(name) + " " + juce::String(to->getValue(), 3));
    }
    log.expect(staleValues.isEmpty(), label + ": after the restore JUCE's getValue() reads the restored values",
               "it still reads " + staleValues.joinIntoString(", "));

    // The restored values must reach the signal chain, not just the list.
    applySettings(*byHand, state.settings);
    // Neither instance has rendered before, so both start from the same point in the signal and in
    // their own running state; that is why the difference can be required to be exactly 0. The
    // source instance has already run two blocks and could not take the place of byHand.
    const Rendered fromState = render(*restored, setup);
    const Rendered fromHand = render(*byHand, setup);
    const double diff = maxDifference(fromState.output, fromHand.output);
    log.expect(diff == 0.0, label + ": restored instance sounds like one set by hand",
               "largest difference " + juce::String(diff, 12));
  }
}
