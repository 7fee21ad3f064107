// Many short random sessions through the bundle, compared bit for bit with the
// chain model after every block (any NaN matching any NaN): sample rates a
// host may set (odd ones too), both sample sizes, mono and stereo, block
// sizes from 0 to the setup's largest and beyond, in-place and separate
// buffers, automation with values outside 0..1 and NaN, state restores and
// parameter calls between blocks, new setups, and inputs with NaN,
// infinities, huge values, subnormals and -0.0. The seeds are fixed, so every
// run draws the same.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

#include "CallerFloatMode.h"
#include "MemoryStream.h"
#include "Rendering.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr int kSessionsPerSeed = 16;
constexpr int kBlocksPerSession = 64;

// The engine's output is fixed by the standard; the mapping to ranges is
// done here, so every standard library draws the same numbers.
class Random
{
public:
  explicit Random(std::uint64_t seed) : mEngine(seed) {}
  int below(int n) { return static_cast<int>(mEngine() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  double uniform(double low, double high)
  {
    return low + (high - low) * (static_cast<double>(mEngine() >> 11) * 0x1.0p-53);
  }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }
  template <typename T, std::size_t N>
  T pick(const T (&items)[N])
  {
    return items[below(static_cast<int>(N))];
  }

private:
  std::mt19937_64 mEngine;
};

// Rates a host may send: fractional ones, rates below 1 Hz, none at all, rates
// beyond what the units follow, and ones that are no rate (refused).
double randomRate(Random& random)
{
  static const double usual[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
  static const double odd[] = {250000.0, 384000.0, 1e12,  8.0,   1.0,       0.5,  0.0,
                               -48000.0, 31.0,     500.0, 44100.75, kNaN, kInf, -kInf};
  switch (random.below(6))
  {
  case 0: return random.pick(odd);
  case 1: return std::pow(10.0, random.uniform(0.0, 5.6));  // 1 Hz to 400 kHz
  default: return random.pick(usual);
  }
}

// What the setup takes: any positive rate.
bool rateIsTaken(double rate)
{
  return std::isfinite(rate) && rate > 0.0;
}

double randomNormalized(Random& random)
{
  static const double edges[] = {0.0,  -0.0, 1.0,  0.5,    0.49999999999999994, 0.5000000000000001, 0.005,
                                 0.995, kInf, -kInf, 1e300, -1e-300,             5e-324};
  switch (random.below(12))
  {
  case 0: return random.chance(0.5) ? kNaN : -kNaN;
  case 1: return random.uniform(-3.0, 0.0);
  case 2: return random.uniform(1.0, 3.0);
  case 3:
  case 4: return random.pick(edges);
  default: return random.uniform(0.0, 1.0);
  }
}

// A plain value as a damaged or foreign project may hold it.
double randomPlain(Random& random, int index)
{
  static const double odd[] = {kNaN, -kNaN, kInf, -kInf, 1e300, -1e300, 0.7, 1.3, -0.5, 2.5, 5e-324, -0.0};
  const ParamRange& range = kParamRanges[index];
  if (range.isInteger && random.chance(0.5))
    return random.chance(0.5) ? 0.0 : 1.0;
  switch (random.below(6))
  {
  case 0:
  case 1: return random.pick(odd);
  case 2: return random.uniform(range.minimum - 1.0, range.maximum + 1.0);
  default: return random.uniform(range.minimum, range.maximum);
  }
}

template <typename Sample>
Sample specialSample(Random& random)
{
  using Limits = std::numeric_limits<Sample>;
  using Bits = std::conditional_t<sizeof(Sample) == 8, std::uint64_t, std::uint32_t>;
  constexpr Bits quietWithPayload = sizeof(Sample) == 8 ? Bits(0x7FF8000000012345ull) : Bits(0x7FC12345u);
  const Sample values[] = {Limits::quiet_NaN(),
                           -Limits::quiet_NaN(),
                           std::bit_cast<Sample>(quietWithPayload),
                           Limits::infinity(),
                           -Limits::infinity(),
                           Limits::max(),
                           -Limits::max(),
                           Limits::denorm_min(),
                           -Limits::denorm_min(),
                           Limits::min() / Sample(3),
                           -Limits::min() / Sample(7),
                           Sample(-0.0),
                           Sample(0.0),
                           Sample(44.27),
                           Sample(-44.27),
                           Sample(1e6),
                           Sample(-1e6)};
  return random.pick(values);
}

// Stretches of tones with noise (now and then a special value), silence with
// both zeros, specials only, and loud noise far into the shaper's saturation.
template <typename Sample>
std::vector<Sample> randomInput(Random& random, int frames, double& phase)
{
  std::vector<Sample> samples(static_cast<size_t>(frames));
  int i = 0;
  while (i < frames)
  {
    const int end = std::min(frames, i + random.between(1, 300));
    const int kind = random.below(10);
    const double amplitude = std::pow(10.0, random.uniform(-3.0, 2.0));
    const double step = random.uniform(0.0005, 0.5);
    for (; i < end; ++i)
    {
      Sample& x = samples[static_cast<size_t>(i)];
      switch (kind)
      {
      case 0: x = Sample(random.chance(0.5) ? 0.0 : -0.0); break;
      case 1: x = specialSample<Sample>(random); break;
      case 2: x = static_cast<Sample>(1e4 * amplitude * random.uniform(-1.0, 1.0)); break;
      default:
        if (random.chance(0.01))
          x = specialSample<Sample>(random);
        else
          x = static_cast<Sample>(amplitude * (std::sin(phase) + 0.1 * random.uniform(-1.0, 1.0)));
        phase += step;
        break;
      }
    }
  }
  return samples;
}

std::string describe(ParamID id)
{
  if (id == kBypassId)
    return "bpas";
  if (id == kPresetId)
    return "prst";
  return std::to_string(static_cast<int32>(id));
}

struct Setup
{
  int channels;
  int32 sampleSize;
  int32 maxBlock;
  double rate;
};

Setup randomSetup(Random& random)
{
  static const int32 maxBlocks[] = {1, 2, 3, 16, 64, 100, 128, 256, 441, 512, 1024};
  Setup setup;
  setup.channels = random.chance(0.35) ? 1 : 2;
  setup.sampleSize = random.chance(0.5) ? kSample32 : kSample64;
  if (random.chance(0.02))
    setup.maxBlock = 0;  // every block with frames is refused
  else
    setup.maxBlock = random.chance(0.7) ? random.pick(maxBlocks) : random.between(1, 2048);
  setup.rate = randomRate(random);
  return setup;
}

struct Counts
{
  long blocks = 0;
  long samples = 0;  // compared, all channels
};

class Session
{
public:
  Session(std::uint64_t seed, Counts& counts) : mRandom(seed), mCounts(counts), mSetup(randomSetup(mRandom)) {}

  void run()
  {
    mPlugin = makeInstance();
    if (!mPlugin)
      return;
    // The session starts from a setup that is taken; refused ones come later.
    while (!rateIsTaken(mSetup.rate))
      mSetup.rate = randomRate(mRandom);
    mModel = std::make_unique<ChainModel>(mSetup.rate);
    ASSERT_EQ(mPlugin->processor().prepare(mSetup.channels, mSetup.sampleSize, mSetup.maxBlock, mSetup.rate),
              kResultOk);
    logSetup("setup");
    for (int block = 0; block < kBlocksPerSession; ++block)
    {
      betweenBlocks();
      if (::testing::Test::HasFatalFailure())
        return;
      if (!processBlock(block))
        return;
    }

    // The parameters the model followed are the bundle's, bit for bit.
    const auto plains = plainsOf(mPlugin->state());
    ASSERT_EQ(plains.size(), 7u);
    for (int i = 0; i < kParamCount; ++i)
      EXPECT_EQ(plains[static_cast<size_t>(i)], mModel->plain(i)) << "parameter " << i << "\n" << mHistory.str();
    EXPECT_EQ(mPlugin->normalized(kBypassId), mModel->hostBypass() ? 1.0 : 0.0) << mHistory.str();
  }

private:
  void logSetup(const char* what)
  {
    mHistory << what << ": " << mSetup.channels << " ch, " << (mSetup.sampleSize == kSample64 ? 64 : 32)
             << "-bit, max " << mSetup.maxBlock << ", " << mSetup.rate << " Hz\n";
  }

  // Up to four queues of distinct IDs with one to three points each; the
  // model gets the last value of each, in queue order.
  std::vector<std::pair<ParamID, double>> randomAutomation(testhost::ParameterChanges& changes)
  {
    // The effect's own parameters twice as often as the others.
    static const ParamID ids[] = {
      kBass, kMid, kTreble, kSpeed, kDepth, kAmpBypass, kTremoloBypass,
      kBass, kMid, kTreble, kSpeed, kDepth, kAmpBypass, kTremoloBypass,
      kBypassId, kPresetId, 7, 0xFFFFFFFFu};
    std::vector<std::pair<ParamID, double>> applied;
    const int queues = random().between(1, 4);
    for (int q = 0; q < queues; ++q)
    {
      const ParamID id = random().pick(ids);
      bool taken = false;
      for (const auto& [other, value] : applied)
        taken = taken || other == id;
      if (taken)
        continue;
      double value = 0.0;
      const int points = random().between(1, 3);
      for (int p = 0; p < points; ++p)
      {
        value = valueFor(id);
        changes.add(id, value, 7 * p);
      }
      applied.emplace_back(id, value);
      mHistory << " " << describe(id) << "=" << value;
    }
    return applied;
  }

  // A random normalised value; for the host bypass mostly one that turns it
  // off, so that the chain runs most of the time.
  double valueFor(ParamID id)
  {
    return id == kBypassId && random().chance(0.6) ? 0.0 : randomNormalized(random());
  }

  void betweenBlocks()
  {
    if (random().chance(0.04))
      restoreRandomState();
    if (random().chance(0.08))
      setRandomParameters();
    if (random().chance(0.04))
      setupAgain();
    if (random().chance(0.03))
    {
      // A flush applies its changes and runs the chain for no frame.
      auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
      mHistory << "flush:";
      const auto applied = randomAutomation(*changes);
      mHistory << "\n";
      EXPECT_EQ(mPlugin->processor().flush(changes.get()), kResultOk);
      const testsupport::BlockFloatMode blockMode;  // the model computes as a block does
      for (const auto& [id, value] : applied)
        applyToModel(*mModel, id, value);
      mModel->process(nullptr, nullptr, nullptr, nullptr, 0);
    }
  }

  // A blob with values of every kind, now and then cut short or too long.
  void restoreRandomState()
  {
    std::vector<double> plains(kParamCount);
    for (int i = 0; i < kParamCount; ++i)
      plains[static_cast<size_t>(i)] = randomPlain(random(), i);
    static const std::int32_t words[] = {0, 0, 0, 0, 0, 1, -1, 7};
    const std::int32_t word = random().pick(words);
    auto blob = blobOf(plains, word);
    if (random().chance(0.1))
      blob.resize(static_cast<size_t>(random().between(0, 59)));
    else if (random().chance(0.05))
      blob.insert(blob.end(), {1, 2, 3, 4, 5});  // read up to its sixtieth byte only
    const auto length = static_cast<int>(blob.size());
    mHistory << "setState " << length << " bytes, word " << word << ":";
    for (double plain : plains)
      mHistory << " " << plain;
    mHistory << "\n";
    // The component's state and the controller's are the same blob.
    auto stream = testhost::makeHostObject<testhost::MemoryStream>(blob);
    EXPECT_EQ(random().chance(0.5) ? mPlugin->component()->setState(stream.get())
                                   : mPlugin->controller()->setState(stream.get()),
              kResultOk);

    // The values delivered whole are restored; the others keep theirs, and
    // every parameter is announced again, so all caches take the values.
    const int whole = std::min(length, 8 * kParamCount) / 8;
    for (int i = 0; i < kParamCount; ++i)
      mModel->restorePlain(i, i < whole ? plains[static_cast<size_t>(i)] : mModel->plain(i));
    // A stream at its end delivers no word and the bypass clears; part of a
    // word leaves it as it was.
    if (length <= 8 * kParamCount)
      mModel->setHostBypass(false);
    else if (length >= 8 * kParamCount + 4)
      mModel->setHostBypass(word != 0);
  }

  void setRandomParameters()
  {
    static const ParamID ids[] = {kBass,      kMid,           kTreble,   kSpeed,    kDepth,
                                  kAmpBypass, kTremoloBypass, kBypassId, kPresetId, 7};
    const int calls = random().between(1, 3);
    for (int n = 0; n < calls; ++n)
    {
      const ParamID id = random().pick(ids);
      const double value = valueFor(id);
      mHistory << "setParamNormalized " << describe(id) << " " << value << "\n";
      mPlugin->controller()->setParamNormalized(id, value);
      if (std::isnan(value))
        continue;  // no value: nothing changes
      if (id == kBypassId)
        mModel->setHostBypass(value > 0.5);
      else if (id < static_cast<ParamID>(kParamCount))
        mModel->setNormalized(static_cast<int>(id), value);
    }
  }

  void setupAgain()
  {
    testhost::Processor& processor = mPlugin->processor();
    ASSERT_EQ(processor.setActive(false), kResultOk);
    if (random().chance(0.1))
    {
      // A setup the plug-in refuses changes nothing, the host bypass included.
      const bool badSize = random().chance(0.5);
      mHistory << "refused setup\n";
      EXPECT_EQ(processor.setupProcessing(badSize ? 2 : mSetup.sampleSize, badSize ? mSetup.maxBlock : -1,
                                          randomRate(random())),
                kResultFalse);
    }
    else
    {
      Setup next = randomSetup(random());
      if (random().chance(0.7))
        next.channels = mSetup.channels;
      if (next.channels != mSetup.channels)
      {
        ASSERT_EQ(processor.setBusArrangements(next.channels, next.channels), kResultOk);
        ASSERT_EQ(processor.activateMainBuses(true), kResultOk);
      }
      if (rateIsTaken(next.rate))
      {
        ASSERT_EQ(processor.setupProcessing(next.sampleSize, next.maxBlock, next.rate), kResultOk);
        mSetup = next;
        logSetup("new setup");
        mModel->setSampleRate(next.rate);
        mModel->setHostBypass(false);  // every accepted setup clears it
      }
      else
      {
        // Refused: the previous setup serves on, on the new buses.
        ASSERT_EQ(processor.setupProcessing(next.sampleSize, next.maxBlock, next.rate), kInvalidArgument);
        mSetup.channels = next.channels;
        mHistory << "refused rate " << next.rate << "\n";
      }
    }
    ASSERT_EQ(processor.setActive(true), kResultOk);
  }

  bool processBlock(int index)
  {
    // Now and then a block of the other sample size than the setup's.
    const bool otherSize = random().chance(0.02);
    const bool is64 = (mSetup.sampleSize == kSample64) != otherSize;
    return is64 ? processBlock<double>(index) : processBlock<float>(index);
  }

  template <typename Sample>
  bool processBlock(int index)
  {
    const int maxBlock = mSetup.maxBlock;
    int frames;
    switch (random().below(20))
    {
    case 0: frames = 0; break;
    case 1: frames = std::min(1, maxBlock); break;
    case 2:
    case 3: frames = maxBlock; break;
    case 4: frames = maxBlock + random().between(1, 64); break;
    default: frames = random().between(0, maxBlock); break;
    }
    const bool inPlace = random().chance(0.5);
    const int channels = mSetup.channels;
    const bool sizeOfSetup = testhost::symbolicSampleSizeOf<Sample>() == mSetup.sampleSize;
    // Refused with silence, the chain standing still: more frames than the
    // setup allows, or frames of another sample size than the setup's.
    const bool refused = frames > maxBlock || (frames > 0 && !sizeOfSetup);

    mHistory << "block " << index << ": " << frames << " frames, " << (sizeof(Sample) * 8) << "-bit"
             << (inPlace ? ", in place" : "") << (refused ? ", refused" : "");
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    std::vector<std::pair<ParamID, double>> applied;
    if (random().chance(0.5))
      applied = randomAutomation(*changes);
    mHistory << "\n";

    Signal<Sample> input(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
      input[static_cast<size_t>(c)] = randomInput<Sample>(random(), frames, mPhase[c]);
    Signal<Sample> separate = input;
    // Separate output buffers start with a value no block writes.
    Signal<Sample> output =
      inPlace ? input : Signal<Sample>(input.size(), std::vector<Sample>(static_cast<size_t>(frames), Sample(1234.5)));
    std::vector<Sample*> in(static_cast<size_t>(channels)), out(static_cast<size_t>(channels));
    for (size_t c = 0; c < static_cast<size_t>(channels); ++c)
    {
      out[c] = output[c].data();
      in[c] = inPlace ? output[c].data() : separate[c].data();
    }
    const tresult result =
      mPlugin->processor().processBlock<Sample>(in.data(), channels, out.data(), channels, frames, changes.get());

    // The model computes as a block does: automation, widening, chain and narrowing.
    testsupport::BlockFloatMode blockMode;
    // Automation applies also to a refused block.
    for (const auto& [id, value] : applied)
      applyToModel(*mModel, id, value);
    Signal<Sample> expected(input.size(), std::vector<Sample>(static_cast<size_t>(frames), Sample(0)));
    if (!refused)
    {
      std::vector<double> inL(static_cast<size_t>(frames)), inR(inL), outL(inL), outR(inL);
      for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
      {
        inL[i] = static_cast<double>(input[0][i]);
        if (channels > 1)
          inR[i] = static_cast<double>(input[1][i]);
      }
      mModel->process(inL.data(), channels > 1 ? inR.data() : nullptr, outL.data(), outR.data(), frames);
      for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
      {
        expected[0][i] = static_cast<Sample>(outL[i]);
        if (channels > 1)
          expected[1][i] = static_cast<Sample>(outR[i]);
      }
    }
    blockMode.Restore();

    ++mCounts.blocks;
    mCounts.samples += static_cast<long>(frames) * channels;
    if (result != (refused ? kResultFalse : kResultOk))
    {
      ADD_FAILURE() << "process answered " << result << "\n" << mHistory.str();
      return false;
    }
    const auto same = sameBitsAnyNaN(output, expected);
    if (!same)
    {
      ADD_FAILURE() << same.message() << " in the last block of\n" << mHistory.str();
      return false;
    }
    if (!inPlace && !sameBits(separate, input))
    {
      ADD_FAILURE() << "the input buffers were written\n" << mHistory.str();
      return false;
    }
    return true;
  }

  Random& random() { return mRandom; }

  Random mRandom;
  Counts& mCounts;
  Setup mSetup;
  std::unique_ptr<Instance> mPlugin;
  std::unique_ptr<ChainModel> mModel;
  double mPhase[2] = {0.0, 0.0};
  std::ostringstream mHistory;  // printed with a failure
};

class RandomisedSessions : public ::testing::TestWithParam<std::uint64_t>
{
};

TEST_P(RandomisedSessions, MatchTheChainModelBitForBit)
{
  Counts counts;
  for (int session = 0; session < kSessionsPerSeed; ++session)
  {
    SCOPED_TRACE(::testing::Message() << "seed " << GetParam() << ", session " << session);
    Session(GetParam() * 1000 + static_cast<std::uint64_t>(session), counts).run();
    if (HasFailure())
      break;
  }
  RecordProperty("blocks", std::to_string(counts.blocks));
  RecordProperty("samples", std::to_string(counts.samples));
}

INSTANTIATE_TEST_SUITE_P(Bundle, RandomisedSessions, ::testing::Range<std::uint64_t>(1, 25));

}  // namespace
}  // namespace bundle
