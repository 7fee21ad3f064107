// One process call of 512 stereo frames at 48 kHz through the bundle's VST 3
// interface: ns per frame and the real-time factor (audio seconds per second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostContext.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "Processor.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kFrames = 512;
constexpr double kSampleRate = 48000.0;
const TUID kClassId = {static_cast<char>(0xF2), static_cast<char>(0xAE), static_cast<char>(0xE7), 0x0D,
                       0x00, static_cast<char>(0xDE), 0x4F, 0x4E, 'B', 'r', 'w', 'd', 'C', 'r', 'v', '1'};

std::string bundlePath()
{
  if (const char* path = std::getenv("CORVALUNE_BUNDLE"); path && *path)
    return path;
  return CORVALUNE_BUNDLE_PATH;
}

testhost::PluginModule* module()
{
  static std::string error;
  static std::unique_ptr<testhost::PluginModule> loaded = testhost::PluginModule::load(bundlePath(), error);
  return loaded.get();
}

template <typename Sample>
void processBlock(benchmark::State& state, bool everyStage)
{
  testhost::PluginModule* loaded = module();
  if (!loaded)
  {
    state.SkipWithError("bundle not loaded");
    return;
  }
  auto context = testhost::makeHostObject<testhost::HostContext>();
  std::string error;
  auto instance = testhost::PluginInstance::create(*loaded, kClassId, context.get(), error);
  if (!instance)
  {
    state.SkipWithError(error.c_str());
    return;
  }
  testhost::Processor processor(instance->component());
  if (processor.prepare(2, testhost::symbolicSampleSizeOf<Sample>(), kFrames, kSampleRate) != kResultOk)
  {
    state.SkipWithError("prepare failed");
    return;
  }
  if (everyStage)
  {
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    changes->add(6, 0.0).add(3, 0.5).add(4, 0.5);  // tremolo on; the amp section is on by default
    processor.flush(changes.get());
  }

  std::vector<Sample> input[2], output[2];
  for (int c = 0; c < 2; ++c)
  {
    input[c].resize(kFrames);
    output[c].resize(kFrames);
    for (int i = 0; i < kFrames; ++i)
      input[c][static_cast<size_t>(i)] = static_cast<Sample>(0.8 * std::sin(0.05 * (i + 7 * c)));
  }
  Sample* in[2] = {input[0].data(), input[1].data()};
  Sample* out[2] = {output[0].data(), output[1].data()};

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    processor.processBlock<Sample>(in, 2, out, 2, kFrames);
    benchmark::DoNotOptimize(out[0][kFrames - 1]);
  }
  // Plain figures from the loop's own wall time (the rate counters would print units of seconds).
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double frames = static_cast<double>(state.iterations()) * kFrames;
  if (frames > 0 && seconds > 0)
  {
    state.counters["ns_per_frame"] = seconds * 1e9 / frames;
    state.counters["realtime_factor"] = frames / kSampleRate / seconds;
  }
  processor.setActive(false);
}

void ProcessFloatDefaults(benchmark::State& state) { processBlock<float>(state, false); }
void ProcessFloatEveryStage(benchmark::State& state) { processBlock<float>(state, true); }
void ProcessDoubleDefaults(benchmark::State& state) { processBlock<double>(state, false); }
void ProcessDoubleEveryStage(benchmark::State& state) { processBlock<double>(state, true); }

BENCHMARK(ProcessFloatDefaults);
BENCHMARK(ProcessFloatEveryStage);
BENCHMARK(ProcessDoubleDefaults);
BENCHMARK(ProcessDoubleEveryStage);

}  // namespace

BENCHMARK_MAIN();
