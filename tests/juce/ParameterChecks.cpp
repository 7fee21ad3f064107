/*
 * Checks the parameter list of one fresh instance against the expected tables: first the names and
 * their order, then each parameter's default, label, flag and text, then the current values, the
 * bypass parameter and further display texts. Nothing here changes a parameter, so the current
 * values seen are those JUCE holds after loading. Apart from a missing instance, a failed check
 * does not end the run.
 */
#include <cmath>

#include "ExpectedPlugin.h"
#include "HostChecks.h"

namespace {

juce::String listNames(const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
  juce::StringArray names;
  for (auto* parameter : parameters)
    names.add("\"" + parameter->getName(128) + "\"");
  return names.joinIntoString(", ");
}

void checkEachParameter(juce::AudioProcessorParameter& p,
                        const expected::HostParameter& want, CheckLog& log)
{
  const juce::String name = want.name;
  // JUCE holds the default as a float while the table has doubles, so a value such as 49/99 cannot
  // match exactly and needs the tolerance.
  log.expect(std::abs(p.getDefaultValue() - want.defaultValue) <= 1e-6,
             name + " default is " + juce::String(want.defaultValue, 6),
             juce::String(p.getDefaultValue(), 6));
  log.expect(p.getLabel() == want.label, name + " label is \"" + juce::String(want.label) + "\"",
             "\"" + p.getLabel() + "\"");
  log.expect(p.isAutomatable() == want.automatable,
             name + (want.automatable ? " is automatable" : " is not automatable"));
  // Asks for the text of the default, not of the current value. For Speed, 49/99 over the range
  // 0.01 to 1.00 is 0.01 + 0.99 * 49/99 = 0.50, hence "0.50".
  const juce::String text = p.getText(p.getDefaultValue(), 128);
  if (want.defaultText != nullptr)
    log.expect(text == want.defaultText, name + " default text is " + want.defaultText,
               "\"" + text + "\"");
  else
    log.note(name + ": JUCE shows the default as \"" + text + "\"");
}

} // namespace

void checkParameters(HostSession& session, CheckLog& log)
{
  juce::String whyNot;
  auto instance = session.create(whyNot);
  if (!log.expect(instance != nullptr, "instance for the parameter checks", whyNot))
    return;

  const auto parameters = instance->getParameters();
  // Starts out false when the counts differ, which skips the loop and keeps the index inside both
  // lists.
  bool namesInOrder = parameters.size() == static_cast<int>(expected::kParameters.size());
  for (int i = 0; namesInOrder && i < parameters.size(); ++i)
    namesInOrder = parameters[i]->getName(128) == expected::kParameters[size_t(i)].name;
  log.expect(namesInOrder,
             "parameters are Preset, Bypass, Bass, Mid, Treble, Speed, Depth, Amp Bypass, "
             "Tremolo Bypass in that order",
             "JUCE lists " + listNames(parameters));

  // Collects the names of all parameters whose current value is not the default, so that they end
  // up in one check instead of one each.
  juce::StringArray staleValues;
  for (const auto& want : expected::kParameters)
  {
    // Looked up by name, so these checks still work when the order is wrong.
    auto* p = findParameter(*instance, want.name);
    if (!log.expect(p != nullptr, juce::String("parameter ") + want.name + " is listed"))
      continue;
    checkEachParameter(*p, want, log);
    if (std::abs(p->getValue() - want.defaultValue) > 1e-6)
      staleValues.add(juce::String(want.name) + " " + juce::String(p->getValue(), 3));
  }
  // JUCE caches values and reads them from the plug-in only after a successful
  // component getState (or a restartComponent).
  log.expect(staleValues.isEmpty(), "after loading JUCE's getValue() reads every default",
             "it reads " + staleValues.joinIntoString(", "));

  auto* bypass = instance->getBypassParameter();
  log.expect(bypass != nullptr && bypass->getName(128) == "Bypass",
             "JUCE takes \"Bypass\" as the plug-in's bypass parameter",
             bypass == nullptr ? juce::String("none") : "\"" + bypass->getName(128) + "\"");

  for (const auto& want : expected::kTexts)
  {
    auto* p = findParameter(*instance, want.parameter);
    const juce::String what = juce::String(want.parameter) + " at " +
                              juce::String(want.normalised, 2) + " reads " + want.text;
    // getText formats the given value without setting it. A missing parameter yields a text that
    // fails the comparison instead of a null dereference.
    const juce::String text = p != nullptr ? p->getText(want.normalised, 128) : "(missing)";
    log.expect(text == want.text, what, "\"" + text + "\"");
  }

  log.note("JUCE reports " + juce::String(instance->getNumPrograms()) + " program(s), the first \"" +
           instance->getProgramName(0) + "\"");
}
