// Blocks that break the host's side of the contract get a defined answer and
// never a crash. Buffers and pointer arrays end at an inaccessible page, so a
// read or write past what the host handed over faults at once.
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "ChainBounds.h"
#include "GuardedMemory.h"
#include "Rendering.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testhost::GuardedArray;

constexpr int32 kMaxBlock = 256;
constexpr float kGarbage = 123.25f;

// The channel buffers and pointer arrays of one bus, each guarded.
template <typename Sample>
struct GuardedBus
{
  std::vector<std::unique_ptr<GuardedArray<Sample>>> channels;
  std::unique_ptr<GuardedArray<Sample*>> pointers;

  GuardedBus(int count, int frames, Sample fill)
  {
    pointers = std::make_unique<GuardedArray<Sample*>>(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c)
    {
      channels.push_back(std::make_unique<GuardedArray<Sample>>(static_cast<size_t>(frames)));
      for (int i = 0; i < frames; ++i)
        (*channels.back())[static_cast<size_t>(i)] = fill;
      (*pointers)[static_cast<size_t>(c)] = channels.back()->data();
    }
  }
  Sample* channel(int c) const { return channels[static_cast<size_t>(c)]->data(); }
  bool all(int c, int frames, Sample value) const
  {
    for (int i = 0; i < frames; ++i)
      if (channel(c)[i] != value)
        return false;
    return true;
  }
};

template <typename Sample>
void attach(AudioBusBuffers& bus, Sample** pointers);
template <>
void attach<float>(AudioBusBuffers& bus, float** pointers)
{
  bus.channelBuffers32 = pointers;
}
template <>
void attach<double>(AudioBusBuffers& bus, double** pointers)
{
  bus.channelBuffers64 = pointers;
}

std::unique_ptr<Instance> preparedInstance(int32 sampleSize)
{
  auto plugin = makeInstance();
  if (plugin && plugin->processor().prepare(2, sampleSize, kMaxBlock, 48000.0) != kResultOk)
  {
    ADD_FAILURE() << "prepare failed";
    return nullptr;
  }
  return plugin;
}

// More frames than the setup allows, or any frames before a setup: the
// automation is applied, every output buffer the host gave is zero-filled for
// the block's frames, and the answer is kResultFalse.
template <typename Sample>
void checkRefusedBlock(Instance& plugin, int32 numSamples)
{
  GuardedBus<Sample> input(2, numSamples, Sample(0.5));
  GuardedBus<Sample> output(2, numSamples, Sample(kGarbage));
  AudioBusBuffers inputs, outputs;
  inputs.numChannels = outputs.numChannels = 2;
  attach(inputs, input.pointers->data());
  attach(outputs, output.pointers->data());
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kBass, 0.3).add(kBypassId, 1.0);
  ProcessData data;
  data.symbolicSampleSize = testhost::symbolicSampleSizeOf<Sample>();
  data.numSamples = numSamples;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.inputParameterChanges = changes.get();

  EXPECT_EQ(plugin.processor().process(data), kResultFalse);
  EXPECT_TRUE(output.all(0, numSamples, Sample(0)));
  EXPECT_TRUE(output.all(1, numSamples, Sample(0)));
  EXPECT_TRUE(input.all(0, numSamples, Sample(0.5)));
  EXPECT_EQ(plugin.normalized(kBass), 0.3);
  EXPECT_EQ(plugin.normalized(kBypassId), 1.0);
}

// Blocks longer than the setup allows, and blocks whose samples are of the
// other size than the setup's (read in the setup's size, their buffers would
// be overrun or half used).
TEST(BadInput, BlocksTheSetupDoesNotCoverAreZeroFilledAndRefused)
{
  struct Row
  {
    int32 setupSize;
    int32 blockSize;
    int32 numSamples;
  };
  for (const Row row : {Row {kSample32, kSample32, kMaxBlock + 1}, Row {kSample64, kSample64, kMaxBlock + 1},
                        Row {kSample32, kSample32, 4 * kMaxBlock + 3}, Row {kSample64, kSample64, 4 * kMaxBlock + 3},
                        Row {kSample64, kSample32, kMaxBlock}, Row {kSample32, kSample64, kMaxBlock}})
  {
    SCOPED_TRACE(testing::Message() << "setup " << row.setupSize << ", block " << row.blockSize << ", "
                                    << row.numSamples << " frames");
    auto plugin = preparedInstance(row.setupSize);
    ASSERT_TRUE(plugin);
    if (row.blockSize == kSample32)
      checkRefusedBlock<float>(*plugin, row.numSamples);
    else
      checkRefusedBlock<double>(*plugin, row.numSamples);
  }
}

TEST(BadInput, BlocksBeforeAnySetupAreZeroFilledAndRefusedButAFlushIsServed)
{
  ASSERT_INSTANCE(plugin);
  ASSERT_EQ(plugin->processor().activateMainBuses(true), kResultOk);
  checkRefusedBlock<float>(*plugin, 64);

  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kTreble, 0.125);
  EXPECT_EQ(plugin->processor().flush(changes.get()), kResultOk);
  EXPECT_EQ(plugin->normalized(kTreble), 0.125);
}

TEST(BadInput, ARefusedBlockLeavesAnInactiveOutputBusUntouched)
{
  auto plugin = preparedInstance(kSample32);
  ASSERT_TRUE(plugin);
  ASSERT_EQ(plugin->processor().activateBus(kOutput, 0, false), kResultOk);
  const int32 numSamples = kMaxBlock + 1;
  GuardedBus<float> input(2, numSamples, 0.5f);
  GuardedBus<float> output(2, numSamples, float(kGarbage));
  AudioBusBuffers inputs, outputs;
  inputs.numChannels = outputs.numChannels = 2;
  attach(inputs, input.pointers->data());
  attach(outputs, output.pointers->data());
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  data.numSamples = numSamples;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inputs;
  data.outputs = &outputs;
  EXPECT_EQ(plugin->processor().process(data), kResultFalse);
  EXPECT_TRUE(output.all(0, numSamples, float(kGarbage)));
  EXPECT_TRUE(output.all(1, numSamples, float(kGarbage)));
}

// Host buffers shaped wrongly, one case per row. After a normal block has put
// the chain in motion, each case's block must give what the chain gives for
// the input that is actually there, and write nothing it was not handed.
struct ShapeCase
{
  const char* name;
  int inputChannels;       // pointer array length, -1 for no array
  int outputChannels;
  int32 announcedInputs;   // numChannels in the block
  int32 announcedOutputs;
  std::vector<int> nullInputs;   // entries set to null
  std::vector<int> nullOutputs;
  bool noInputBusArray;    // numInputs 1, inputs null
  bool noOutputBusArray;
};

const ShapeCase kShapeCases[] = {
  {"null input channel array", -1, 2, 2, 2, {}, {}, false, false},
  {"null output channel array", 2, -1, 2, 2, {}, {}, false, false},
  {"null right input", 2, 2, 2, 2, {1}, {}, false, false},
  {"null left input", 2, 2, 2, 2, {0}, {}, false, false},
  {"null right output", 2, 2, 2, 2, {}, {1}, false, false},
  {"null left output", 2, 2, 2, 2, {}, {0}, false, false},
  {"null input bus array", 2, 2, 2, 2, {}, {}, true, false},
  {"null output bus array", 2, 2, 2, 2, {}, {}, false, true},
  {"three channels announced on stereo buses", 3, 3, 3, 3, {}, {}, false, false},
  {"one channel announced on stereo buses", 1, 1, 1, 1, {}, {}, false, false},
  {"no channels", 0, 0, 0, 0, {}, {}, false, false},
  {"negative channel counts", -1, -1, -1, -1, {}, {}, false, false},
  {"mono input, stereo output", 1, 2, 1, 2, {}, {}, false, false},
  {"stereo input, mono output", 2, 1, 2, 1, {}, {}, false, false},
};

void PrintTo(const ShapeCase& shape, std::ostream* os)
{
  *os << shape.name;
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeTest, ProcessesWhatIsThereAndTouchesNothingElse)
{
  const ShapeCase& shape = GetParam();
  constexpr int frames = 200;
  ASSERT_INSTANCE(plugin);
  ASSERT_EQ(plugin->processor().prepare(2, kSample64, kMaxBlock, 48000.0), kResultOk);
  ChainModel model(48000.0);

  // A normal block first, so that the filters ring on into the next one.
  const auto warmup = testSignal<double>(2, frames, 21);
  Signal<double> output;
  ASSERT_EQ(pluginRender(*plugin, warmup, output, {frames}, false), kResultOk);
  ASSERT_TRUE(sameBits(output, modelRender(model, warmup, {frames})));

  const auto signal = testSignal<double>(3, frames, 22);
  const int inputArray = shape.inputChannels;
  const int outputArray = shape.outputChannels;
  GuardedBus<double> input(std::max(inputArray, 0), frames, 0.0);
  GuardedBus<double> out(std::max(outputArray, 0), frames, kGarbage);
  for (int c = 0; c < std::max(inputArray, 0); ++c)
    std::copy(signal[static_cast<size_t>(c)].begin(), signal[static_cast<size_t>(c)].end(), input.channel(c));
  for (int c : shape.nullInputs)
    (*input.pointers)[static_cast<size_t>(c)] = nullptr;
  for (int c : shape.nullOutputs)
    (*out.pointers)[static_cast<size_t>(c)] = nullptr;

  AudioBusBuffers inputs, outputs;
  inputs.numChannels = shape.announcedInputs;
  outputs.numChannels = shape.announcedOutputs;
  inputs.channelBuffers64 = inputArray < 0 ? nullptr : input.pointers->data();
  outputs.channelBuffers64 = outputArray < 0 ? nullptr : out.pointers->data();
  ProcessData data;
  data.symbolicSampleSize = kSample64;
  data.numSamples = frames;
  data.numInputs = data.numOutputs = 1;
  data.inputs = shape.noInputBusArray ? nullptr : &inputs;
  data.outputs = shape.noOutputBusArray ? nullptr : &outputs;
  EXPECT_EQ(plugin->processor().process(data), kResultOk);

  // The chain sees the channels that were handed over, silence for the rest.
  auto isNull = [](const std::vector<int>& list, int c) {
    return std::find(list.begin(), list.end(), c) != list.end();
  };
  Signal<double> effective(2, std::vector<double>(frames, 0.0));
  const bool inputThere = !shape.noInputBusArray && inputArray >= 0;
  for (int c = 0; c < 2; ++c)
  {
    if (inputThere && c < shape.announcedInputs && c < inputArray && !isNull(shape.nullInputs, c))
      effective[static_cast<size_t>(c)] = signal[static_cast<size_t>(c)];
  }
  const auto expected = modelRender(model, effective, {frames});

  const bool outputThere = !shape.noOutputBusArray && outputArray >= 0;
  for (int c = 0; c < std::max(outputArray, 0); ++c)
  {
    SCOPED_TRACE(c);
    const bool written = outputThere && c < 2 && c < shape.announcedOutputs && !isNull(shape.nullOutputs, c);
    if (isNull(shape.nullOutputs, c))
      continue;
    if (written)
    {
      EXPECT_TRUE(sameBits(out.channel(c), expected[static_cast<size_t>(c)].data(), frames));
    }
    else
    {
      EXPECT_TRUE(out.all(c, frames, kGarbage)) << "a buffer the plug-in does not own was written";
    }
  }

  // And the instance carries on normally.
  const auto after = testSignal<double>(2, frames, 23);
  ASSERT_EQ(pluginRender(*plugin, after, output, {frames}, false), kResultOk);
  EXPECT_TRUE(sameBits(output, modelRender(model, after, {frames})));
}

INSTANTIATE_TEST_SUITE_P(Bundle, ShapeTest, ::testing::ValuesIn(kShapeCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
});

// Normalised values from the host outside 0..1 count as the nearer end, NaN
// as no change: whether they come as automation or through the controller, the
// instance then sounds and saves exactly as one given the sane value, also
// after the value is set back.
TEST(BadInput, HostValuesOutsideTheRangeActAsTheNearerEnd)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::nan("");
  struct Row
  {
    ParamID id;
    double bad;
    double sane;  // what a well-behaved host would have sent; NaN: nothing
  };
  const Row rows[] = {{kMid, -kInf, 0.0},    {kTreble, -1e300, 0.0}, {kSpeed, -1e6, 0.0}, {kDepth, -1e6, 0.0},
                      {kBass, kInf, 1.0},    {kDepth, 1e6, 1.0},     {kTreble, kNaN, kNaN},
                      {kBypassId, -3.0, 0.0}, {kBypassId, kNaN, kNaN}};
  const auto input = testSignal<double>(2, 512, 31);
  for (const bool viaController : {false, true})
  {
    for (const Row& row : rows)
    {
      SCOPED_TRACE(testing::Message() << (viaController ? "controller " : "automation ") << row.id << " " << row.bad);
      if (viaController && row.id == kBypassId)
        continue;
      auto bad = preparedInstance(kSample64);
      auto sane = preparedInstance(kSample64);
      ASSERT_TRUE(bad && sane);
      std::vector<Automation> badChanges = {{0, kTremoloBypass, {0.0}}}, saneChanges = badChanges;
      if (viaController)
      {
        EXPECT_EQ(bad->controller()->setParamNormalized(row.id, row.bad), std::isnan(row.bad) ? kResultFalse : kResultOk);
        if (!std::isnan(row.sane))
        {
          ASSERT_EQ(sane->controller()->setParamNormalized(row.id, row.sane), kResultOk);
        }
        EXPECT_EQ(bad->state(), sane->state());
        // The effect reads the controller's value at its next change.
        badChanges.push_back({0, kAmpBypass, {0.0}});
        saneChanges.push_back({0, kAmpBypass, {0.0}});
      }
      else
      {
        badChanges.push_back({1, row.id, {row.bad}});
        if (!std::isnan(row.sane))
          saneChanges.push_back({1, row.id, {row.sane}});
      }
      // And back to the middle for the last block.
      if (row.id != kBypassId)
      {
        badChanges.push_back({3, row.id, {0.5}});
        saneChanges.push_back({3, row.id, {0.5}});
      }
      Signal<double> badOut, saneOut;
      ASSERT_EQ(pluginRender(*bad, input, badOut, {128}, false, badChanges), kResultOk);
      ASSERT_EQ(pluginRender(*sane, input, saneOut, {128}, false, saneChanges), kResultOk);
      EXPECT_TRUE(sameBits(badOut, saneOut));
      EXPECT_EQ(bad->state(), sane->state());
      for (const auto& channel : badOut)
        for (double sample : channel)
          ASSERT_TRUE(std::isfinite(sample));
    }
  }
}

// The test signal scaled into ±1, the inputs the chain's output bound speaks of.
template <typename Sample>
Signal<Sample> signalWithinOne(int frames, std::uint32_t seed)
{
  Signal<Sample> signal = testSignal<Sample>(2, frames, seed);
  for (auto& channel : signal)
    for (Sample& x : channel)
      x /= Sample(64);  // the test signal stays within ±64.5
  return signal;
}

template <typename Sample>
::testing::AssertionResult withinTheChainsReach(const Signal<Sample>& output, int firstFrame)
{
  for (size_t c = 0; c < output.size(); ++c)
    for (size_t i = static_cast<size_t>(firstFrame); i < output[c].size(); ++i)
      if (!(std::fabs(static_cast<double>(output[c][i])) <= chainbounds::kChainOutputBound))
        return ::testing::AssertionFailure() << "channel " << c << ", frame " << i << ": " << output[c][i];
  return ::testing::AssertionSuccess();
}

// One block at a rate far below audio rates, where at most speeds the tremolo
// cannot follow and its state runs away, then a sound rate, or a speed it
// follows at the same rate: from the first block in which it can follow, the
// chain sounds as it can, and as the chain model does, not as a runaway that
// outlives its cause.
template <typename Sample>
void checkRunawayEndsWithItsCause(double rate, double speed, double nextRate, double nextSpeed)
{
  constexpr int32 kBlock = 512;
  auto plugin = makeInstance();
  ASSERT_TRUE(plugin);
  testhost::Processor& processor = plugin->processor();
  ASSERT_EQ(processor.prepare(2, testhost::symbolicSampleSizeOf<Sample>(), kBlock, rate), kResultOk);
  ChainModel model(rate);
  const std::vector<Automation> runaway = {{0, kTremoloBypass, {0.0}}, {0, kSpeed, {speed}}};
  const auto first = signalWithinOne<Sample>(kBlock, 41);
  Signal<Sample> output;
  ASSERT_EQ(pluginRender(*plugin, first, output, {kBlock}, false, runaway), kResultOk);
  ASSERT_TRUE(sameBitsAnyNaN(output, modelRender(model, first, {kBlock}, runaway)));
  // The oscillator follows while its step, 20 pi x speed / rate, is below 2.
  const bool follows = plainFromNormalized(kSpeed, speed) * 62.83185307179586 / std::trunc(rate) < 2.0;
  ASSERT_EQ(bool(withinTheChainsReach(output, 0)), follows);

  std::vector<Automation> then;
  if (nextRate != rate)
  {
    ASSERT_EQ(processor.setActive(false), kResultOk);
    ASSERT_EQ(processor.setupProcessing(testhost::symbolicSampleSizeOf<Sample>(), kBlock, nextRate), kResultOk);
    ASSERT_EQ(processor.setActive(true), kResultOk);
    model.setSampleRate(nextRate);
    model.setHostBypass(false);
  }
  else
  {
    then.push_back({0, kSpeed, {nextSpeed}});
  }
  const auto after = signalWithinOne<Sample>(40 * kBlock, 42);
  ASSERT_EQ(pluginRender(*plugin, after, output, {kBlock}, false, then), kResultOk);
  EXPECT_TRUE(withinTheChainsReach(output, 0));
  EXPECT_TRUE(sameBits(output, modelRender(model, after, {kBlock}, then)));
}

TEST(BadInput, ARateTheTremoloCannotFollowSpoilsNoBlockAfterIt)
{
  const double kSame = 0.0;
  struct Row
  {
    double rate, speed;  // speed as a normalised value
    double nextRate, nextSpeed;
  };
  const Row rows[] = {{1.0, 1.0, 48000.0, kSame},  {1.0, 0.03, 48000.0, kSame}, {8.0, 1.0, 48000.0, kSame},
                      {8.0, 0.03, 48000.0, kSame}, {31.0, 1.0, 48000.0, kSame}, {31.0, 0.03, 48000.0, kSame},
                      {31.0, 1.0, 31.0, 0.03}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(testing::Message() << row.rate << " Hz at speed " << row.speed << ", then " << row.nextRate
                                    << " Hz at speed " << (row.nextSpeed == kSame ? row.speed : row.nextSpeed));
    checkRunawayEndsWithItsCause<float>(row.rate, row.speed, row.nextRate, row.nextSpeed);
    checkRunawayEndsWithItsCause<double>(row.rate, row.speed, row.nextRate, row.nextSpeed);
  }
}

// A setup whose rate is no number of samples a second is refused, whatever
// else it asks for, and the setup in use serves on: rate, largest block,
// sample size and the host bypass.
TEST(BadInput, SetupsWithoutARateAreRefusedAndTheSetupInUseServesOn)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const int32 sampleSize : {kSample32, kSample64})
  {
    for (const double rate : {0.0, -0.0, -48000.0, std::nan(""), kInf, -kInf})
    {
      SCOPED_TRACE(testing::Message() << (sampleSize == kSample64 ? 64 : 32) << "-bit, rate " << rate);
      auto plugin = preparedInstance(sampleSize);
      ASSERT_TRUE(plugin);
      testhost::Processor& processor = plugin->processor();
      ChainModel model(48000.0);
      const std::vector<Automation> before = {{0, kTremoloBypass, {0.0}}, {1, kBypassId, {1.0}}};
      const auto input = testSignal<double>(2, 2 * kMaxBlock, 43);
      Signal<double> output;
      const auto run = [&](const std::vector<Automation>& automation) {
        if (sampleSize == kSample64)
        {
          ASSERT_EQ(pluginRender(*plugin, input, output, {kMaxBlock}, false, automation), kResultOk);
          EXPECT_TRUE(sameBits(output, modelRender(model, input, {kMaxBlock}, automation)));
        }
        else
        {
          const auto input32 = testSignal<float>(2, 2 * kMaxBlock, 43);
          Signal<float> output32;
          ASSERT_EQ(pluginRender(*plugin, input32, output32, {kMaxBlock}, false, automation), kResultOk);
          EXPECT_TRUE(sameBits(output32, modelRender(model, input32, {kMaxBlock}, automation)));
        }
      };
      run(before);

      ASSERT_EQ(processor.setActive(false), kResultOk);
      const int32 otherSize = sampleSize == kSample64 ? kSample32 : kSample64;
      EXPECT_EQ(processor.setupProcessing(otherSize, 4 * kMaxBlock, rate), kInvalidArgument);
      EXPECT_EQ(processor.setupProcessing(sampleSize, kMaxBlock, rate), kInvalidArgument);
      ASSERT_EQ(processor.setActive(true), kResultOk);
      EXPECT_EQ(plugin->normalized(kBypassId), 1.0);
      run({{0, kBypassId, {0.0}}});
    }
  }
}

// The process's resident memory, as the kernel reports it.
long residentKiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

// A host may name any largest block. Its scratch buffers (here four of 1 GiB)
// cost memory only where blocks use them, also when a channel that goes
// silent is cleared; or the setup is refused for want of memory.
TEST(BadInput, AHugeLargestBlockCostsOnlyWhatItsBlocksUse)
{
  constexpr int32 kHuge = 1 << 27;
  constexpr long kFarBelowKiB = 64 * 1024;  // the buffers take 4 GiB
  for (const int32 sampleSize : {kSample32, kSample64})
  {
    SCOPED_TRACE(sampleSize == kSample64 ? "64-bit" : "32-bit");
    ASSERT_INSTANCE(plugin);
    testhost::Processor& processor = plugin->processor();
    const long before = residentKiB();
    ASSERT_GT(before, 0);
    const tresult result = processor.prepare(2, sampleSize, kHuge, 48000.0);
    if (result == kOutOfMemory)
      continue;
    ASSERT_EQ(result, kResultOk);
    EXPECT_LT(residentKiB() - before, kFarBelowKiB);

    // Stereo blocks, then mono ones: the right input goes silent.
    const auto input = testSignal<double>(2, 4096, 44);
    for (const int channels : {2, 1})
    {
      Signal<double> output;
      if (sampleSize == kSample64)
        ASSERT_EQ(processor.render(Signal<double>(input.begin(), input.begin() + channels), output, {512}, false),
                  kResultOk);
      else
      {
        Signal<float> input32(static_cast<size_t>(channels)), output32;
        for (int c = 0; c < channels; ++c)
          input32[static_cast<size_t>(c)].assign(input[static_cast<size_t>(c)].begin(),
                                                 input[static_cast<size_t>(c)].end());
        ASSERT_EQ(processor.render(input32, output32, {512}, false), kResultOk);
      }
    }
    EXPECT_LT(residentKiB() - before, kFarBelowKiB);
  }
}

TEST(BadInput, NegativeFrameCountsMoveNoSample)
{
  for (const int32 sampleSize : {kSample32, kSample64})
  {
    SCOPED_TRACE(sampleSize);
    auto plugin = preparedInstance(sampleSize);
    ASSERT_TRUE(plugin);
    GuardedBus<float> in32(2, 16, 0.5f), out32(2, 16, kGarbage);
    GuardedBus<double> in64(2, 16, 0.5), out64(2, 16, kGarbage);
    AudioBusBuffers inputs, outputs;
    inputs.numChannels = outputs.numChannels = 2;
    if (sampleSize == kSample32)
    {
      inputs.channelBuffers32 = in32.pointers->data();
      outputs.channelBuffers32 = out32.pointers->data();
    }
    else
    {
      inputs.channelBuffers64 = in64.pointers->data();
      outputs.channelBuffers64 = out64.pointers->data();
    }
    ProcessData data;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = -5;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    const tresult result = plugin->processor().process(data);
    EXPECT_TRUE(result == kResultOk || result == kResultFalse) << result;
    EXPECT_TRUE(out32.all(0, 16, kGarbage) && out32.all(1, 16, kGarbage));
    EXPECT_TRUE(out64.all(0, 16, kGarbage) && out64.all(1, 16, kGarbage));
  }
}

TEST(BadInput, RefusedSampleSizesLeaveTheSetupAsItWas)
{
  ASSERT_INSTANCE(plugin);
  IAudioProcessor* processor = plugin->audioProcessor();
  struct Row
  {
    int32 size;
    tresult canProcess;
  };
  for (const Row row : {Row {kSample32, kResultOk}, Row {kSample64, kResultOk}, Row {2, kResultFalse},
                        Row {-1, kResultFalse}, Row {0x10000, kResultFalse}})
  {
    SCOPED_TRACE(row.size);
    EXPECT_EQ(processor->canProcessSampleSize(row.size), row.canProcess);
    ProcessSetup setup {kRealtime, row.size, kMaxBlock, 48000.0};
    EXPECT_EQ(processor->setupProcessing(setup), row.canProcess);
  }
  EXPECT_EQ(processor->getLatencySamples(), 0u);
  EXPECT_EQ(processor->getTailSamples(), 0u);
}

TEST(BadInput, ANegativeLargestBlockIsRefusedAndTheSetupStays)
{
  auto plugin = preparedInstance(kSample32);
  ASSERT_TRUE(plugin);
  ProcessSetup setup {kRealtime, kSample32, -5, 44100.0};
  EXPECT_EQ(plugin->audioProcessor()->setupProcessing(setup), kResultFalse);
  // The earlier setup still serves: a flush and a full block are taken.
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kMid, 0.25);
  EXPECT_EQ(plugin->processor().flush(changes.get()), kResultOk);
  EXPECT_EQ(plugin->normalized(kMid), 0.25);
  GuardedBus<float> input(2, kMaxBlock, 0.5f);
  GuardedBus<float> output(2, kMaxBlock, 0.0f);
  EXPECT_EQ(plugin->processor().processBlock<float>(input.pointers->data(), 2, output.pointers->data(), 2,
                                                    kMaxBlock),
            kResultOk);
}

}  // namespace
}  // namespace bundle
