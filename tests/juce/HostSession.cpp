/*
 * Scans a bundle for plug-in types, creates instances of the first one, and sets parameters by
 * name on those instances. scan() must succeed before create(), since it fills the descriptions
 * that create() reads. The parameter helpers keep no state of their own and build on
 * findParameter.
 */
#include "HostSession.h"

HostSession::HostSession()
{
  formatManager.addFormat(new juce::VST3PluginFormat());
}

bool HostSession::scan(const juce::File& bundle, juce::String& whyNot)
{
  if (!bundle.exists())
  {
    whyNot = "bundle not found: " + bundle.getFullPathName();
    return false;
  }
  // Index 0 is the VST 3 format that the constructor added; it is the only one added here.
  auto* vst3 = formatManager.getFormat(0);
  knownPlugins.scanAndAddFile(bundle.getFullPathName(), true, descriptions, *vst3);
  if (descriptions.isEmpty())
  {
    whyNot = "JUCE found no VST 3 plug-in in " + bundle.getFullPathName();
    return false;
  }
  return true;
}

std::unique_ptr<juce::AudioPluginInstance> HostSession::create(juce::String& whyNot)
{
  if (descriptions.isEmpty())
  {
    whyNot = "nothing scanned";
    return nullptr;
  }
  // The rate and block size are only starting values; prepare() sets the ones a render uses.
  auto instance = formatManager.createPluginInstance(*descriptions[0], 44100.0, 512, whyNot);
  // Handles messages posted during loading before the caller sees the instance.
  settleMessages();
  return instance;
}

void settleMessages()
{
  juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance,
                                             const juce::String& name)
{
  for (auto* parameter : instance.getParameters())
    if (parameter->getName(128) == name)
      return parameter;
  return nullptr;
}

bool setParameter(juce::AudioPluginInstance& instance, const juce::String& name, float value)
{
  auto* parameter = findParameter(instance, name);
  if (parameter == nullptr)
    return false;
  parameter->setValueNotifyingHost(value);
  return true;
}

juce::String applySettings(juce::AudioPluginInstance& instance, const Settings& settings)
{
  // Stops at the first unknown name; the settings before it stay applied.
  for (const auto& [name, value] : settings)
    if (!setParameter(instance, name, value))
      return name;
  return {};
}

void setAllToDefaults(juce::AudioPluginInstance& instance)
{
  // "Preset" is a program change, not a setting: moving it loads a preset.
  for (auto* parameter : instance.getParameters())
    if (parameter->getName(128) != "Preset")
      parameter->setValueNotifyingHost(parameter->getDefaultValue());
}
