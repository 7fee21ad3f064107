// corvalune_bench_process [--bundle PATH] [--baseline PATH] [benchmark flags]
//
// Stereo process calls at 48 kHz through the bundle's VST 3 interface, for a
// table of cases: block sizes 1 to 4096 frames, 32-bit and 64-bit samples, a
// sine or noise as input, and the defaults (amp on, tremolo bypassed) or every
// stage on (amp and tremolo). Each case reports ns per stereo frame and the
// real-time factor (audio seconds per second), and the output ends with a
// table of the cases' ns per frame, the median over repetitions.
//
// With a second bundle (--baseline PATH, or $CORVALUNE_BASELINE_BUNDLE) each
// case runs for both, as ".../new" and ".../baseline", and the table holds both
// figures and their ratio new/baseline. Unless the flags say otherwise the
// repetitions are then interleaved at random across all runs, so that a drift
// of the machine's speed falls on both bundles alike: 10 repetitions of 0.1 s,
// aggregates only on the console. The two shared objects are loaded side by
// side, each with its own code and statics (they export only the module entry
// points); they must be two files, as one file under two names loads once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "HostContext.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "Processor.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kSampleRate = 48000.0;
constexpr int32 kBlockSizes[] = {1, 16, 64, 512, 4096};
// The input is read on from block to block through this many frames, a
// multiple of every block size, so that even 1-frame blocks see a signal and
// noise repeats too rarely for the branch predictor to learn it.
constexpr int32 kSignalFrames = 16384;
const TUID kClassId = {static_cast<char>(0xF2), static_cast<char>(0xAE), static_cast<char>(0xE7), 0x0D,
                       0x00, static_cast<char>(0xDE), 0x4F, 0x4E, 'B', 'r', 'w', 'd', 'C', 'r', 'v', '1'};
constexpr ParamID kSpeed = 3;
constexpr ParamID kDepth = 4;
constexpr ParamID kAmpBypass = 5;
constexpr ParamID kTremoloBypass = 6;

constexpr const char* kUsage =
  "usage: corvalune_bench_process [--bundle PATH] [--baseline PATH] [benchmark flags]\n"
  "  --bundle PATH    the shared object to measure (default: $CORVALUNE_BUNDLE, else this build's)\n"
  "  --baseline PATH  a second one to compare with, case by case (default: $CORVALUNE_BASELINE_BUNDLE)\n";

// Silence: digital zeros after a second of sine and ten seconds of zeros, by
// which time the tone stack's memory has decayed into subnormal numbers
// unless something flushes them to zero.
enum class Input { Sine, Noise, Silence };
enum class Stages { Defaults, Every };

struct Case
{
  bool doublePrecision;
  Stages stages;
  Input input;
  int32 frames;

  std::string label() const
  {
    return std::string(doublePrecision ? "double" : "float") + (stages == Stages::Every ? "/every_stage" : "/defaults") +
           (input == Input::Sine ? "/sine" : input == Input::Noise ? "/noise" : "/silence") + "/frames:" +
           std::to_string(frames);
  }
};

// With two bundles each case runs once for each, the bundle's label last.
std::string runName(const Case& c, const std::string& bundleLabel)
{
  return "Process/" + c.label() + (bundleLabel.empty() ? "" : "/" + bundleLabel);
}

std::vector<Case> allCases()
{
  std::vector<Case> cases;
  for (const bool doublePrecision : {true, false})
    for (const Stages stages : {Stages::Every, Stages::Defaults})
    {
      for (const Input input : {Input::Sine, Input::Noise})
        for (const int32 frames : kBlockSizes)
          cases.push_back({doublePrecision, stages, input, frames});
      for (const int32 frames : {64, 512})
        cases.push_back({doublePrecision, stages, Input::Silence, frames});
    }
  return cases;
}

// Both signals peak at 0.8, where the waveshaper interpolates between its
// first entries as with music at a normal level. The noise is uniform, so its
// sign is a coin toss at every sample; its seed is fixed.
template <typename Sample>
testhost::Signal<Sample> makeInput(Input input)
{
  testhost::Signal<Sample> signal(2, std::vector<Sample>(kSignalFrames));
  std::mt19937 random(0x5eed);
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < kSignalFrames; ++i)
    {
      const double x = input == Input::Sine    ? std::sin(0.05 * static_cast<double>(i + 7 * c))
                       : input == Input::Noise ? static_cast<double>(random()) / 2147483648.0 - 1.0
                                               : 0.0;
      signal[c][i] = static_cast<Sample>(0.8 * x);
    }
  return signal;
}

template <typename Sample>
void processBlocks(benchmark::State& state, const Case& c, const testhost::PluginModule& module)
{
  auto context = testhost::makeHostObject<testhost::HostContext>();
  std::string error;
  auto instance = testhost::PluginInstance::create(module, kClassId, context.get(), error);
  if (!instance)
  {
    state.SkipWithError(error.c_str());
    return;
  }
  testhost::Processor processor(instance->component());
  if (processor.prepare(2, testhost::symbolicSampleSizeOf<Sample>(), c.frames, kSampleRate) != kResultOk)
  {
    state.SkipWithError("prepare failed");
    return;
  }
  if (c.stages == Stages::Every)
  {
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    changes->add(kAmpBypass, 0.0).add(kTremoloBypass, 0.0).add(kSpeed, 0.5).add(kDepth, 0.5);
    processor.flush(changes.get());
  }

  testhost::Signal<Sample> input = makeInput<Sample>(c.input);
  testhost::Signal<Sample> output(2, std::vector<Sample>(static_cast<size_t>(c.frames)));
  Sample* out[2] = {output[0].data(), output[1].data()};
  int32 position = 0;
  auto nextBlock = [&] {
    Sample* in[2] = {input[0].data() + position, input[1].data() + position};
    const tresult result = processor.processBlock<Sample>(in, 2, out, 2, c.frames);
    position += c.frames;
    if (position == kSignalFrames)
      position = 0;
    return result;
  };

  // Once through the input untimed: caches, branch history and the tremolo's
  // smoothers settle. Silence follows a second of sine and ten of zeros.
  bool ok = true;
  if (c.input == Input::Silence)
  {
    const testhost::Signal<Sample> sine = makeInput<Sample>(Input::Sine);
    for (int32 done = 0; ok && done < 11 * static_cast<int32>(kSampleRate); done += c.frames)
    {
      const int32 at = done % kSignalFrames;
      Sample* in[2] = {const_cast<Sample*>(sine[0].data()) + at, const_cast<Sample*>(sine[1].data()) + at};
      if (done >= static_cast<int32>(kSampleRate)) in[0] = in[1] = input[0].data();
      ok = processor.processBlock<Sample>(in, 2, out, 2, c.frames) == kResultOk;
    }
  }
  for (int32 done = 0; ok && done < kSignalFrames; done += c.frames)
    ok = nextBlock() == kResultOk;
  if (!ok)
  {
    state.SkipWithError("process failed");
    return;
  }

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    nextBlock();
    benchmark::DoNotOptimize(out[0][c.frames - 1]);
  }
  // Plain figures from the loop's own wall time (the rate counters would print units of seconds).
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double frames = static_cast<double>(state.iterations()) * c.frames;
  if (frames > 0 && seconds > 0)
  {
    state.counters["ns_per_frame"] = seconds * 1e9 / frames;
    state.counters["realtime_factor"] = frames / kSampleRate / seconds;
  }
  processor.setActive(false);
}

struct Bundle
{
  std::string label;  // the suffix of its runs' names; empty with one bundle
  std::unique_ptr<testhost::PluginModule> module;
};

// Passes every report on to the usual display and ends it with the table of
// ns per frame: per case the median over repetitions (the single run without
// repetitions) and its coefficient of variation, for each bundle.
class Summary : public benchmark::BenchmarkReporter
{
public:
  Summary(benchmark::BenchmarkReporter* display, const std::vector<Case>& cases, const std::vector<Bundle>& bundles)
    : mDisplay(display), mCases(cases), mBundles(bundles), mFigures(cases.size() * bundles.size())
  {
    for (size_t c = 0; c < cases.size(); ++c)
      for (size_t b = 0; b < bundles.size(); ++b)
        mSlots[runName(cases[c], bundles[b].label)] = c * bundles.size() + b;
  }

  bool ReportContext(const Context& context) override { return mDisplay->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override
  {
    mDisplay->ReportRuns(runs);
    for (const Run& run : runs)
      collect(run);
  }

  void Finalize() override
  {
    mDisplay->Finalize();
    print(mDisplay->GetOutputStream());
  }

private:
  struct Figure
  {
    double ns = NAN;
    double cv = NAN;
    bool failed = false;
  };

  void collect(const Run& run)
  {
    const auto slot = mSlots.find(run.run_name.function_name);
    if (slot == mSlots.end())
      return;
    Figure& figure = mFigures[slot->second];
    if (run.error_occurred)
    {
      figure.failed = true;
      return;
    }
    const auto counter = run.counters.find("ns_per_frame");
    if (counter == run.counters.end())
      return;
    mRepetitions = std::max<int64_t>(mRepetitions, run.repetitions);
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
      figure.ns = counter->second.value;
    else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "cv")
      figure.cv = counter->second.value;
    else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
      figure.ns = counter->second.value;
  }

  static std::string format(const Figure& figure)
  {
    if (figure.failed)
      return "failed";
    if (std::isnan(figure.ns))
      return "-";
    char text[48];
    if (std::isnan(figure.cv))
      std::snprintf(text, sizeof text, "%9.3f", figure.ns);
    else
      std::snprintf(text, sizeof text, "%9.3f (%4.1f%%)", figure.ns, 100.0 * figure.cv);
    return text;
  }

  void print(std::ostream& out) const
  {
    out << "\nns per stereo frame, " << (mRepetitions > 1 ? "median of " + std::to_string(mRepetitions) +
                                                              " repetitions (coefficient of variation)"
                                                        : "one run")
        << "\n";
    for (const Bundle& bundle : mBundles)
      out << "  " << (bundle.label.empty() ? "bundle" : bundle.label) << ": " << bundle.module->path() << "\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-44s", "case");
    out << line;
    for (const Bundle& bundle : mBundles)
    {
      std::snprintf(line, sizeof line, "  %-17s", bundle.label.empty() ? "ns/frame" : bundle.label.c_str());
      out << line;
    }
    out << (mBundles.size() == 2 ? "  new/baseline\n" : "\n");

    for (size_t c = 0; c < mCases.size(); ++c)
    {
      const Figure* figures = &mFigures[c * mBundles.size()];
      if (std::all_of(figures, figures + mBundles.size(), [](const Figure& f) { return std::isnan(f.ns) && !f.failed; }))
        continue;  // filtered out
      std::snprintf(line, sizeof line, "%-44s", mCases[c].label().c_str());
      out << line;
      for (size_t b = 0; b < mBundles.size(); ++b)
      {
        std::snprintf(line, sizeof line, "  %-17s", format(figures[b]).c_str());
        out << line;
      }
      if (mBundles.size() == 2 && figures[0].ns > 0 && figures[1].ns > 0)
      {
        std::snprintf(line, sizeof line, "  %8.3f", figures[0].ns / figures[1].ns);
        out << line;
      }
      out << "\n";
    }
    out.flush();
  }

  benchmark::BenchmarkReporter* mDisplay;  // the library's own, which it keeps
  const std::vector<Case>& mCases;
  const std::vector<Bundle>& mBundles;
  std::map<std::string, size_t> mSlots;
  std::vector<Figure> mFigures;
  int64_t mRepetitions = 1;
};

void printUsage()
{
  std::fputs(kUsage, stdout);
  benchmark::PrintDefaultHelp();
}

int fail(const std::string& message)
{
  std::fprintf(stderr, "corvalune_bench_process: %s\n", message.c_str());
  return 1;
}

std::string fromEnvironment(const char* name)
{
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv)
{
  std::string bundlePath = fromEnvironment("CORVALUNE_BUNDLE");
  if (bundlePath.empty())
    bundlePath = CORVALUNE_BUNDLE_PATH;
  std::string baselinePath = fromEnvironment("CORVALUNE_BASELINE_BUNDLE");

  // Our options come out of the arguments; the rest are Google Benchmark's.
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    bool matched = false;
    for (auto [option, target] : {std::pair{"--bundle", &bundlePath}, std::pair{"--baseline", &baselinePath}})
    {
      const std::string prefix = std::string(option) + "=";
      if (arg == option && i + 1 < argc)
        *target = argv[++i];
      else if (arg.starts_with(prefix))
        *target = arg.substr(prefix.size());
      else
        continue;
      matched = true;
    }
    if (!matched)
      rest.push_back(arg);
  }
  std::vector<std::string> flags;
  if (!baselinePath.empty())  // defaults for a comparison; the caller's flags come later and win
    flags = {"--benchmark_repetitions=10", "--benchmark_enable_random_interleaving=true",
             "--benchmark_min_time=0.1", "--benchmark_display_aggregates_only=true"};
  flags.insert(flags.end(), rest.begin(), rest.end());
  std::vector<char*> args {argv[0]};
  for (std::string& flag : flags)
    args.push_back(flag.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data(), printUsage);
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;

  std::vector<Bundle> bundles;
  for (const auto& [label, path] : {std::pair{"new", bundlePath}, std::pair{"baseline", baselinePath}})
  {
    if (path.empty())
      continue;
    std::string error;
    auto module = testhost::PluginModule::load(path, error);
    if (!module)
      return fail(error);
    bundles.push_back({label, std::move(module)});
  }
  if (bundles.size() == 1)
    bundles[0].label.clear();
  else if (bundles[0].module->libraryHandle() == bundles[1].module->libraryHandle())
    return fail("both paths name one shared object, which loads only once; compare with a copy of it");

  const std::vector<Case> cases = allCases();
  for (const Case& c : cases)
    for (const Bundle& bundle : bundles)
    {
      const testhost::PluginModule* module = bundle.module.get();
      benchmark::RegisterBenchmark(runName(c, bundle.label).c_str(), [c, module](benchmark::State& state) {
        if (c.doublePrecision)
          processBlocks<double>(state, c, *module);
        else
          processBlocks<float>(state, c, *module);
      });
    }

  Summary summary(benchmark::CreateDefaultDisplayReporter(), cases, bundles);
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  return 0;
}
