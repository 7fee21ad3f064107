// The bundle's floating-point mode as a host sees it: the host's thread keeps
// its own mode through every call, a tail that dies away ends in exact zeros
// and renders the same bits whether or not the host flushes subnormals itself,
// subnormal input counts as zero, and sound keeps its bits.
#include <cmath>
#include <limits>

#include "CallerFloatMode.h"
#include "Rendering.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testsupport::CallerMode;
using testsupport::ControlBits;
using testsupport::kCallerModes;
using testsupport::ReadFloatMode;
using testsupport::ScopedFloatMode;

constexpr int32 kBlock = 512;
constexpr double kRate = 48000.0;
constexpr CallerMode kPlainHost = kCallerModes[0];     // neither bit set
constexpr CallerMode kFlushingHost = kCallerModes[1];  // both set, as Ardour runs its audio threads

enum class Stages
{
  defaults,              // amp on, tremolo bypassed
  every,                 // amp and tremolo on
  ampBypassedTremoloOn,  // the raw input into the tremolo
};

struct StageCase
{
  const char* name;
  Stages stages;
};
const StageCase kStageCases[] = {
  {"defaults", Stages::defaults},
  {"every stage", Stages::every},
  {"amp bypassed, tremolo on", Stages::ampBypassedTremoloOn},
};

std::vector<Automation> automationFor(Stages stages)
{
  switch (stages)
  {
  case Stages::defaults: return {};
  case Stages::every: return {{0, kTremoloBypass, {0.0}}, {0, kSpeed, {0.5}}, {0, kDepth, {0.5}}};
  case Stages::ampBypassedTremoloOn: return {{0, kAmpBypass, {1.0}}, {0, kTremoloBypass, {0.0}}};
  }
  return {};
}

template <typename Sample>
bool isSubnormal(Sample x)
{
  return std::fpclassify(x) == FP_SUBNORMAL;
}

// A fresh instance rendering `input` in 512-frame blocks from a thread in the
// host's mode; an empty signal when something failed (recorded as a failure).
template <typename Sample>
Signal<Sample> renderFrom(const CallerMode& host, const Signal<Sample>& input, Stages stages)
{
  const ScopedFloatMode caller(host.set, host.clear);
  auto plugin = makeInstance();
  if (!plugin)
    return {};
  const int32 channels = static_cast<int32>(input.size());
  Signal<Sample> output;
  if (plugin->processor().prepare(channels, testhost::symbolicSampleSizeOf<Sample>(), kBlock, kRate) != kResultOk ||
      pluginRender(*plugin, input, output, {kBlock}, false, automationFor(stages)) != kResultOk)
  {
    ADD_FAILURE() << "the render failed";
    return {};
  }
  return output;
}

// A second of a plucked-like tone, then ten of digital zeros: by then the
// tone stack's memory and the tremolo's product have decayed past the
// smallest normal number.
template <typename Sample>
Signal<Sample> dyingTail()
{
  const int frames = 11 * static_cast<int>(kRate);
  Signal<Sample> signal(2, std::vector<Sample>(static_cast<size_t>(frames), Sample(0)));
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < static_cast<size_t>(kRate); ++i)
      signal[c][i] = static_cast<Sample>(0.8 * std::exp(-4.0 * i / kRate) * std::sin(0.05 * static_cast<double>(i + 7 * c)));
  return signal;
}

template <typename Sample>
void expectTheTailEndsInZeros(const StageCase& stage)
{
  SCOPED_TRACE(::testing::Message() << 8 * sizeof(Sample) << "-bit, " << stage.name);
  const Signal<Sample> input = dyingTail<Sample>();
  const Signal<Sample> plain = renderFrom(kPlainHost, input, stage.stages);
  const Signal<Sample> flushing = renderFrom(kFlushingHost, input, stage.stages);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_TRUE(sameBits(plain, flushing));
  for (size_t c = 0; c < 2; ++c)
  {
    size_t subnormals = 0;
    for (Sample x : plain[c])
      subnormals += isSubnormal(x);
    EXPECT_EQ(subnormals, 0u) << "channel " << c;
    // The last second is silence: exact zeros, of either sign.
    for (size_t i = plain[c].size() - static_cast<size_t>(kRate); i < plain[c].size(); ++i)
      ASSERT_EQ(plain[c][i], Sample(0)) << "channel " << c << ", frame " << i;
  }
}

TEST(FloatMode, ADyingTailEndsInZerosAndTheSameBitsInEveryHost)
{
  if (!testsupport::kHasFloatMode)
    GTEST_SKIP() << "no MXCSR on this processor";
  for (const StageCase& stage : {kStageCases[0], kStageCases[1]})
  {
    expectTheTailEndsInZeros<double>(stage);
    expectTheTailEndsInZeros<float>(stage);
  }
}

// Stretches of subnormals of both signs within tones: every arithmetic read
// of them gives what the zero of their sign gives.
template <typename Sample>
void expectSubnormalsToReadAsZero(const StageCase& stage)
{
  SCOPED_TRACE(::testing::Message() << 8 * sizeof(Sample) << "-bit, " << stage.name);
  using Limits = std::numeric_limits<Sample>;
  const Sample subnormals[] = {Limits::denorm_min(), -Limits::denorm_min(), Limits::min() / Sample(3),
                               -Limits::min() / Sample(7)};
  Signal<Sample> input = testSignal<Sample>(2, 8000, 5);
  Signal<Sample> zeros = input;
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < input[c].size(); ++i)
      if (i % 1000 < 300 || i % 97 == 0)
      {
        input[c][i] = subnormals[(i + c) % 4];
        zeros[c][i] = std::copysign(Sample(0), input[c][i]);
      }
  const Signal<Sample> got = renderFrom(kPlainHost, input, stage.stages);
  const Signal<Sample> expected = renderFrom(kPlainHost, zeros, stage.stages);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(sameBits(got, expected));
}

TEST(FloatMode, SubnormalInputSamplesAreReadAsZero)
{
  if (!testsupport::kHasFloatMode)
    GTEST_SKIP() << "no MXCSR on this processor";
  for (const StageCase& stage : kStageCases)
  {
    expectSubnormalsToReadAsZero<double>(stage);
    expectSubnormalsToReadAsZero<float>(stage);
  }
}

// Sound, far from the subnormal range, comes out as the chain computes it in
// a plain host's own mode: the block's mode changes no bit of it.
template <typename Sample>
void expectSoundToKeepItsBits(const StageCase& stage)
{
  SCOPED_TRACE(::testing::Message() << 8 * sizeof(Sample) << "-bit, " << stage.name);
  const Signal<Sample> input = testSignal<Sample>(2, 20000, 8);
  const Signal<Sample> got = renderFrom(kPlainHost, input, stage.stages);
  const ScopedFloatMode caller(kPlainHost.set, kPlainHost.clear);
  ChainModel model(kRate);
  const Signal<Sample> expected =
    modelRender(model, input, {kBlock}, automationFor(stage.stages), ModelFloatMode::caller);
  EXPECT_TRUE(sameBits(got, expected));
}

TEST(FloatMode, SoundKeepsItsBits)
{
  for (const StageCase& stage : kStageCases)
  {
    expectSoundToKeepItsBits<double>(stage);
    expectSoundToKeepItsBits<float>(stage);
  }
}

// Every call a host makes from its thread, the refused and the failing ones
// too, leaves the thread's mode as it was.
TEST(FloatMode, TheHostsThreadKeepsItsModeThroughEveryCall)
{
  if (!testsupport::kHasFloatMode)
    GTEST_SKIP() << "no MXCSR on this processor";
  for (const CallerMode& host : kCallerModes)
  {
    SCOPED_TRACE(host.name);
    const ScopedFloatMode caller(host.set, host.clear);
    const unsigned mode = ControlBits(ReadFloatMode());
    ASSERT_INSTANCE(plugin);
    testhost::Processor& processor = plugin->processor();
    ASSERT_EQ(processor.prepare(2, kSample64, kBlock, kRate), kResultOk);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "setup";

    Signal<double> input = testSignal<double>(2, kBlock + 1, 2);
    Signal<double> output = input;
    double* in[2] = {input[0].data(), input[1].data()};
    double* out[2] = {output[0].data(), output[1].data()};
    float* inFloat[2] = {reinterpret_cast<float*>(in[0]), reinterpret_cast<float*>(in[1])};
    float* outFloat[2] = {reinterpret_cast<float*>(out[0]), reinterpret_cast<float*>(out[1])};
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    changes->add(kBass, 5e-324).add(kTremoloBypass, 0.0);
    auto bypass = testhost::makeHostObject<testhost::ParameterChanges>();
    bypass->add(kBypassId, 1.0);

    EXPECT_EQ(processor.processBlock<double>(in, 2, out, 2, kBlock, changes.get()), kResultOk);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "a block";
    EXPECT_EQ(processor.flush(changes.get()), kResultOk);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "a flush";
    EXPECT_EQ(processor.processBlock<double>(in, 2, out, 2, kBlock + 1), kResultFalse);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "a block beyond the setup's largest";
    EXPECT_EQ(processor.processBlock<float>(inFloat, 2, outFloat, 2, 64), kResultFalse);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "a block of the other sample size";
    EXPECT_EQ(processor.processBlock<double>(in, 2, out, 2, kBlock, bypass.get()), kResultOk);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "a bypassed block";

    EXPECT_EQ(plugin->controller()->setParamNormalized(kMid, 1e-310), kResultOk);
    const auto blob = plugin->state();
    EXPECT_EQ(plugin->restore(blob), kResultOk);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "controller and state calls";
    EXPECT_EQ(processor.setActive(false), kResultOk);
    EXPECT_EQ(ControlBits(ReadFloatMode()), mode) << "deactivation";
  }
}

}  // namespace
}  // namespace bundle
