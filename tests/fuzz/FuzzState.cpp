// Random bytes as the controller-state stream of setState. Whatever arrives,
// every parameter must end finite and inside its range, and the instance must
// still write a well-formed blob.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "HostContext.h"
#include "LinkedPlugin.h"
#include "MemoryStream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Loads each input into one plug-in instance that is built on the first call and kept for the
// whole process. The instance's own saved defaults go in first, then the input, and then the state
// is saved again and checked against the ranges here and the controller's normalised values. A
// broken rule ends in an abort, which the fuzzer reports as a crash on that input.
struct Range
{
  double minimum, maximum;
};
// The index is both the parameter ID and the position of its double in the saved blob, so the
// order matters. Entry 3 starts at 0.01, so a plain 0 fails there.
const Range kRanges[7] = {{0, 1}, {0, 1}, {0, 1}, {0.01, 1}, {0, 2}, {0, 1}, {0, 1}};

// An index of -1 means that no single parameter is concerned.
void fail(const char* what, int index, double value)
{
  std::fprintf(stderr, "state fuzz: %s (parameter %d, value %.17g)\n", what, index, value);
  std::abort();
}

struct Plugin
{
  IPtr<testhost::HostContext> context = testhost::makeHostObject<testhost::HostContext>();
  IPtr<IComponent> component;
  IPtr<IEditController> controller;
  std::vector<std::uint8_t> defaults;

  Plugin()
  {
    ModuleEntry(dlopen(nullptr, RTLD_NOW));
    IPtr<IPluginFactory> factory(GetPluginFactory(), false);
    void* object = nullptr;
    if (!factory ||
        factory->createInstance(reinterpret_cast<FIDString>(fuzz::kClassId), IComponent::iid, &object) != kResultOk)
      fail("no instance", -1, 0);
    component = IPtr<IComponent>(static_cast<IComponent*>(object), false);
    if (component->initialize(context.get()) != kResultOk)
      fail("initialize refused", -1, 0);
    controller = FUnknownPtr<IEditController>(component.get());
    if (!controller)
      fail("no controller", -1, 0);
    // Taken before any restore, while the instance is still as initialize left it.
    defaults = blob();
  }

  std::vector<std::uint8_t> blob()
  {
    auto stream = testhost::makeHostObject<testhost::MemoryStream>();
    if (controller->getState(stream.get()) != kResultOk)
      fail("getState failed", -1, 0);
    return stream->bytes();
  }

  // The result of setState is dropped because arbitrary bytes may be refused; the checks that
  // follow hold either way.
  void restore(const std::uint8_t* data, size_t size)
  {
    auto stream = testhost::makeHostObject<testhost::MemoryStream>(std::vector<std::uint8_t>(data, data + size));
    controller->setState(stream.get());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  static Plugin plugin;
  // Each input starts from the defaults, so a finding replays on its own.
  plugin.restore(plugin.defaults.data(), plugin.defaults.size());
  plugin.restore(data, size);

  const std::vector<std::uint8_t> blob = plugin.blob();
  // Seven doubles take 56 bytes; the last four are not examined here.
  if (blob.size() != 60)
    fail("blob is not 60 bytes", -1, static_cast<double>(blob.size()));
  for (int i = 0; i < 7; ++i)
  {
    double plain;
    std::memcpy(&plain, blob.data() + 8 * i, 8);
    // NaN compares false with both bounds, so isfinite has to catch it.
    if (!std::isfinite(plain) || plain < kRanges[i].minimum || plain > kRanges[i].maximum)
      fail("plain value outside its range", i, plain);
    const double normalized = plugin.controller->getParamNormalized(static_cast<ParamID>(i));
    // Negated so that NaN fails too.
    if (!(normalized >= 0.0 && normalized <= 1.0))
      fail("normalised value outside 0..1", i, normalized);
  }
  const double bypass = plugin.controller->getParamNormalized(0x62706173);
  if (bypass != 0.0 && bypass != 1.0)
    fail("bypass neither 0 nor 1", -1, bypass);
  return 0;
}
