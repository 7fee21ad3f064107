// Loads the bundle through JUCE's VST 3 hosting and makes prepared instances.
// Everything here runs on JUCE's message thread (the main thread).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

class HostSession
{
public:
  HostSession();

  // Scans the bundle; false with a reason when JUCE finds no plug-in in it.
  bool scan(const juce::File& bundle, juce::String& whyNot);

  // Every type JUCE found in the bundle.
  const juce::OwnedArray<juce::PluginDescription>& found() const { return descriptions; }

  // A new instance of the first type found; null with a reason on failure.
  std::unique_ptr<juce::AudioPluginInstance> create(juce::String& whyNot);

  juce::AudioPluginFormatManager& formats() { return formatManager; }

private:
  juce::AudioPluginFormatManager formatManager;
  juce::KnownPluginList knownPlugins;
  juce::OwnedArray<juce::PluginDescription> descriptions;
};

// The parameter JUCE presents under this name, or null.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance,
                                             const juce::String& name);

// Sets a parameter as a host's automation would, through JUCE's parameter
// object; false when the plug-in has no parameter of that name.
bool setParameter(juce::AudioPluginInstance& instance, const juce::String& name, float value);

// Parameter names with normalised values, applied in order.
using Settings = std::vector<std::pair<const char*, float>>;

// Applies each setting with setParameter; the name of the first parameter the
// plug-in does not have, or empty when all were set.
juce::String applySettings(juce::AudioPluginInstance& instance, const Settings& settings);

// Puts every parameter back to the default value JUCE reports for it.
void setAllToDefaults(juce::AudioPluginInstance& instance);

// Lets JUCE's message loop run for a moment, as a host's would between calls.
void settleMessages();
