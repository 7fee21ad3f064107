// One instance of the plug-in in the bundle, hosted as a DAW would: its host
// parameter list, settings made through the controller and sent with the
// first block, and the audio side driven by the project's test host.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "HostContext.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "Processor.h"

namespace render {

// A host parameter as the controller describes it, with its plain range.
struct HostParameterInfo
{
  Steinberg::int32 index = 0;
  Steinberg::Vst::ParamID id = 0;
  std::string name;
  std::string units;
  Steinberg::int32 stepCount = 0;
  Steinberg::int32 flags = 0;
  Steinberg::Vst::ParamValue defaultNormalized = 0.0;
  double minimum = 0.0;
  double maximum = 1.0;
  double defaultPlain = 0.0;

  bool isList() const { return (flags & Steinberg::Vst::ParameterInfo::kIsList) != 0; }
};

class PluginSession
{
public:
  // Loads the shared object and makes one initialised instance of its first
  // audio effect class. Null with a sentence in `error` when that fails.
  static std::unique_ptr<PluginSession> open(const std::string& binary, std::string& error);

  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  const std::vector<HostParameterInfo>& parameters() const { return mParameters; }

  // Checks every setting (name, value, range) before any takes effect, then
  // sets them through the controller and keeps them for the first block.
  bool applySettings(const std::vector<ParameterSetting>& settings, std::string& error);

  // The text the plug-in shows for the parameter's value, after the settings.
  std::string currentText(const HostParameterInfo& parameter) const;

  // Buses, processing setup and activation, then the settings as parameter
  // changes of a flush ahead of the first block.
  bool startProcessing(int channels, int precision, int maxBlockSize, double sampleRate, std::string& error);

  testhost::Processor& processor() { return *mProcessor; }
  Steinberg::Vst::IEditController* controller() const { return mInstance->controller(); }

private:
  PluginSession() = default;
  bool readParameters(std::string& error);
  const HostParameterInfo* find(const std::string& name) const;
  bool normalizedValueFor(const HostParameterInfo& parameter, const std::string& value,
                          Steinberg::Vst::ParamValue& normalized, std::string& error) const;

  std::unique_ptr<testhost::PluginModule> mModule;
  Steinberg::IPtr<testhost::HostContext> mContext;
  std::unique_ptr<testhost::PluginInstance> mInstance;
  std::unique_ptr<testhost::Processor> mProcessor;
  std::vector<HostParameterInfo> mParameters;
  Steinberg::IPtr<testhost::ParameterChanges> mFirstBlockChanges;
  std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> mSettings;
  bool mActive = false;
};

// Six significant digits, the way ranges and defaults are shown.
std::string formatNumber(double value);

}  // namespace render
