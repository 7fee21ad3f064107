// Access to the bundle built by the project, loaded once per test program the
// way a host loads it, and the host-side shorthands the bundle tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostContext.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "Processor.h"
#include "pluginterfaces/base/ibstream.h"

namespace bundle {

// The component class ID: F2AEE70D 00DE4F4E 'Brwd' 'Crv1', most significant byte first.
extern const Steinberg::TUID kCorvaluneClassId;

constexpr Steinberg::Vst::ParamID kPresetId = 0x70727374;  // 'prst'
constexpr Steinberg::Vst::ParamID kBypassId = 0x62706173;  // 'bpas'
constexpr int kParamCount = 7;
enum ParamIndex
{
  kBass,
  kMid,
  kTreble,
  kSpeed,
  kDepth,
  kAmpBypass,
  kTremoloBypass
};

std::string bundlePath();
// The module, loaded on first use; null (with the reason recorded as a test
// failure) when the bundle cannot be loaded.
testhost::PluginModule* module();

// A fresh instance, initialised with a host context of its own.
class Instance
{
public:
  Instance();
  ~Instance();
  bool ok() const { return mInstance != nullptr; }

  Steinberg::Vst::IComponent* component() const { return mInstance->component(); }
  Steinberg::Vst::IAudioProcessor* audioProcessor() const { return mInstance->audioProcessor(); }
  Steinberg::Vst::IEditController* controller() const { return mInstance->controller(); }
  Steinberg::Vst::IUnitInfo* unitInfo() const { return mInstance->unitInfo(); }
  testhost::Processor& processor() { return *mProcessor; }

  double normalized(Steinberg::Vst::ParamID id) const { return controller()->getParamNormalized(id); }
  // The controller-state blob, as getState writes it.
  std::vector<std::uint8_t> state() const;
  Steinberg::tresult restore(const std::vector<std::uint8_t>& blob) const;

private:
  Steinberg::IPtr<testhost::HostContext> mContext;
  std::unique_ptr<testhost::PluginInstance> mInstance;
  std::unique_ptr<testhost::Processor> mProcessor;
};

// An instance or a failed test; use as `auto plugin = makeInstance(); if (!plugin) return;`.
std::unique_ptr<Instance> makeInstance();

// The controller-state blob for seven plain values and the bypass word.
std::vector<std::uint8_t> blobOf(const std::vector<double>& plains, std::int32_t bypassWord);
std::vector<double> plainsOf(const std::vector<std::uint8_t>& blob);

std::string toUtf8(const Steinberg::Vst::TChar* text);
std::u16string toUtf16(const std::string& text);

}  // namespace bundle

#define ASSERT_INSTANCE(plugin) \
  auto plugin = ::bundle::makeInstance(); \
  if (!plugin) \
    return
