/*
 * Compares the first plug-in description from the session's scan with the expected identity,
 * logging each field as a check of its own so that one mismatch does not hide the others.
 */
#include "ExpectedPlugin.h"
#include "HostChecks.h"

void checkDescription(HostSession& session, CheckLog& log)
{
  const auto& found = session.found();
  log.expect(found.size() == 1, "bundle holds exactly one plug-in type",
             juce::String(found.size()) + " found");
  // Needs a non-empty list: the count check above only logs. The caller gets here only after
  // scan() has succeeded, which guarantees at least one entry.
  const juce::PluginDescription& d = *found[0];
  log.expect(d.pluginFormatName == "VST3", "format is VST3", d.pluginFormatName);
  log.expect(d.name == expected::kName, "name is Corvalune", "'" + d.name + "'");
  log.expect(d.manufacturerName == expected::kVendor, "vendor is Brindlewood",
             "'" + d.manufacturerName + "'");
  log.expect(d.category == expected::kCategory, "category is Fx|Distortion",
             "'" + d.category + "'");
  log.expect(!d.isInstrument, "not an instrument");
  log.expect(d.version == expected::kVersion, "version is 1.0.0", "'" + d.version + "'");
  log.expect(d.numInputChannels == 2 && d.numOutputChannels == 2,
             "default layout is stereo in, stereo out",
             juce::String(d.numInputChannels) + " in, " + juce::String(d.numOutputChannels) +
               " out");
}
