/*
 * Runs the whole plug-in and compares its output, mostly bit for bit, with its stages run alone on
 * the same blocks. The path under test is waveshaper and tone stack first, then tremolo, each half
 * with a bypass switch. The reference structs rebuild one half each, so a test sets the switches
 * to let just that half be heard and then expects identical samples. Both sides carry running
 * state from block to block, so a reference has to be fed the same blocks in the same order as the
 * plug-in.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "corvalune/VessaTone.h"
#include "corvalune/Vibrato.h"
#include "corvalune/Waveshaper.h"
#include "tests/effect/EffectFixture.h"

namespace {

constexpr int kFrames = 512;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A stereo block: loud enough to reach both curves' flat ends, different per channel.
struct Block
{
  std::vector<double> left, right;

  // The phase counts samples, so blocks built with phases 0, 512 and 1024 join into one unbroken
  // signal: sample 0 of the second block has the value sample 512 of a longer first block would
  // have.
  explicit Block(int n = kFrames, double phase = 0.0) : left(n), right(n)
  {
    for (int i = 0; i < n; ++i)
    {
      left[i] = 50.0 * std::sin(0.013 * (i + phase)) + 0.25;
      right[i] = -12.0 * std::cos(0.037 * (i + phase));
    }
  }
  int Frames() const { return static_cast<int>(left.size()); }
};

struct Output
{
  std::vector<double> left, right;
  explicit Output(int n = kFrames) : left(n, 0.0), right(n, 0.0) {}
};

// The output must already hold at least as many frames as the input, since nothing is resized
// here. The input is not const because ProcessBlock takes plain double pointers.
void ProcessThrough(Corvalune& plug, Block& in, Output& out)
{
  double* inputs[2] = {in.left.data(), in.right.data()};
  double* outputs[2] = {out.left.data(), out.right.data()};
  plug.ProcessBlock(inputs, outputs, in.Frames());
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  // Comparing bytes is stricter than == in one way and looser in another: 0.0 and -0.0 count as
  // different, while a NaN equals a NaN with the same bits. The size test comes first so that
  // memcmp cannot read past the shorter vector.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// For either switch 1.0 bypasses the stage and 0.0 lets it run. No OnParamChange follows, because
// the switches take effect from the parameter itself, unlike the knobs, which are cached.
void SetSwitches(Corvalune& plug, double amp, double tremolo)
{
  plug.ParamAt(Corvalune::kAmpBypass)->SetPlainValue(amp);
  plug.ParamAt(Corvalune::kTremoloBypass)->SetPlainValue(tremolo);
}

struct Knobs
{
  double bass, mid, treble, speed, depth;
};
// Plain values of the parameters' defaults, which a plug-in from MakeCorvalune() has in its
// caches.
constexpr Knobs kDefaultKnobs = {0.8, 0.4, 0.7, 0.5, 0.5};

// What each stage alone makes of a block, one unit per channel.
struct ToneReference
{
  VessaTone left, right;
  // The units are members, so their filter state lasts from one call to the next. Process takes
  // treble, bass, mid, which is not the order of the fields in Knobs.
  void Run(const Block& in, Output& out, const Knobs& k)
  {
    left.Calc(44100.0);
    right.Calc(44100.0);
    for (int i = 0; i < in.Frames(); ++i)
    {
      out.left[i] = left.Process(ShapeSample(in.left[i]), k.treble, k.bass, k.mid);
      out.right[i] = right.Process(ShapeSample(in.right[i]), k.treble, k.bass, k.mid);
    }
  }
};

struct TremoloReference
{
  Vibrato left, right;
  // Works on the raw input without ShapeSample, as the tremolo hears it when the amp is bypassed.
  void Run(const Block& in, Output& out, const Knobs& k)
  {
    left.Calc(44100.0);
    right.Calc(44100.0);
    for (int i = 0; i < in.Frames(); ++i)
    {
      out.left[i] = left.Process(in.left[i], k.speed, k.depth);
      out.right[i] = right.Process(in.right[i], k.speed, k.depth);
    }
  }
};

TEST(SignalChain, BothSwitchesBypassedPassesInputExactly)
{
  CorvalunePtr plug = MakeCorvalune();
  SetSwitches(*plug, 1.0, 1.0);
  Block in;
  // These samples would betray hidden arithmetic: adding 0.0 turns -0.0 into 0.0, a trip through
  // float turns 1e300 into infinity, and flushing denormals would zero the smallest value.
  in.left[3] = -0.0;
  in.left[4] = 1e300;
  in.right[5] = std::numeric_limits<double>::denorm_min();
  in.right[6] = kNaN;
  Output out;
  ProcessThrough(*plug, in, out);
  EXPECT_TRUE(SameBits(out.left, in.left));
  EXPECT_TRUE(SameBits(out.right, in.right));
}

// Three blocks through the plug-in against the reference of the stage that
// should be heard.
template <class Reference>
void ExpectBlocksMatch(Corvalune& plug)
{
  // Declared outside the loop so that its state runs on along with the plug-in's; a fresh one per
  // block would differ from the second block on.
  Reference reference;
  for (int block = 0; block < 3; ++block)
  {
    Block in(kFrames, block * kFrames);
    Output out, expected;
    ProcessThrough(plug, in, out);
    reference.Run(in, expected, kDefaultKnobs);
    EXPECT_TRUE(SameBits(out.left, expected.left)) << "block " << block;
    EXPECT_TRUE(SameBits(out.right, expected.right)) << "block " << block;
  }
}

TEST(SignalChain, DefaultsShapeThenToneStack)
{
  CorvalunePtr plug = MakeCorvalune();
  ExpectBlocksMatch<ToneReference>(*plug);
}

TEST(SignalChain, AmpBypassedTremoloWorksOnRawInput)
{
  CorvalunePtr plug = MakeCorvalune();
  SetSwitches(*plug, 1.0, 0.0);
  ExpectBlocksMatch<TremoloReference>(*plug);
}

// The tone stacks keep running while the amp is bypassed, so switching it
// back on continues from live filter state rather than from silence.
TEST(SignalChain, ToneStacksRunWhileAmpIsBypassed)
{
  CorvalunePtr plug = MakeCorvalune();
  ToneReference reference;
  Block first;
  Output out, expected;
  SetSwitches(*plug, 1.0, 1.0);
  ProcessThrough(*plug, first, out);
  // Only advances the reference's filters; this output is overwritten before anything is compared.
  reference.Run(first, expected, kDefaultKnobs);

  SetSwitches(*plug, 0.0, 1.0);
  Block second(kFrames, kFrames);
  ProcessThrough(*plug, second, out);
  reference.Run(second, expected, kDefaultKnobs);
  EXPECT_TRUE(SameBits(out.left, expected.left));
  EXPECT_TRUE(SameBits(out.right, expected.right));
}

TEST(SignalChain, InPlaceBuffersMatchSeparateOnes)
{
  CorvalunePtr separate = MakeCorvalune();
  CorvalunePtr inPlace = MakeCorvalune();
  SetSwitches(*separate, 0.0, 0.0);
  SetSwitches(*inPlace, 0.0, 0.0);
  for (int block = 0; block < 2; ++block)
  {
    Block in(kFrames, block * kFrames);
    Output out;
    ProcessThrough(*separate, in, out);

    // A second copy of the same signal, because the in-place call overwrites its input.
    Block shared(kFrames, block * kFrames);
    double* channels[2] = {shared.left.data(), shared.right.data()};
    inPlace->ProcessBlock(channels, channels, shared.Frames());
    EXPECT_TRUE(SameBits(shared.left, out.left)) << "block " << block;
    EXPECT_TRUE(SameBits(shared.right, out.right)) << "block " << block;
  }
}

// Neither an empty block nor a processing reset disturbs the running state.
TEST(SignalChain, EmptyBlockAndResetChangeNothing)
{
  CorvalunePtr plain = MakeCorvalune();
  CorvalunePtr disturbed = MakeCorvalune();
  SetSwitches(*plain, 0.0, 0.0);
  SetSwitches(*disturbed, 0.0, 0.0);

  Block first;
  Output a, b;
  ProcessThrough(*plain, first, a);
  ProcessThrough(*disturbed, first, b);

  // One sample per channel, used as input and output alike, so a write despite the frame count of
  // 0 would replace the -7.0.
  double untouched[2] = {-7.0, -7.0};
  double* inputs[2] = {untouched, untouched + 1};
  double* outputs[2] = {untouched, untouched + 1};
  disturbed->ProcessBlock(inputs, outputs, 0);
  EXPECT_EQ(untouched[0], -7.0);
  EXPECT_EQ(untouched[1], -7.0);
  disturbed->Reset();

  // A disturbed filter or tremolo state shows up only in what follows, so the comparison is made
  // on the next block.
  Block second(kFrames, kFrames);
  ProcessThrough(*plain, second, a);
  ProcessThrough(*disturbed, second, b);
  EXPECT_TRUE(SameBits(a.left, b.left));
  EXPECT_TRUE(SameBits(a.right, b.right));
}

TEST(SignalChain, NaNInputStaysInsideTheAmpSection)
{
  const struct { double amp, tremolo; bool reachesOutput; } cases[] = {
    {0.0, 1.0, false}, {0.0, 0.0, false}, {1.0, 1.0, true}, {1.0, 0.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "amp " << c.amp << " tremolo " << c.tremolo);
    CorvalunePtr plug = MakeCorvalune();
    SetSwitches(*plug, c.amp, c.tremolo);
    Block in;
    in.left[10] = kNaN;
    in.right[11] = kNaN;
    Output out;
    ProcessThrough(*plug, in, out);
    EXPECT_EQ(std::isnan(out.left[10]), c.reachesOutput);
    EXPECT_EQ(std::isnan(out.right[11]), c.reachesOutput);
    if (c.reachesOutput) continue;
    // The whole block is checked, not just the NaN's own sample: a NaN that got into the filters'
    // feedback would spoil the samples after it.
    for (int i = 0; i < kFrames; ++i)
    {
      EXPECT_TRUE(std::isfinite(out.left[i])) << i;
      EXPECT_TRUE(std::isfinite(out.right[i])) << i;
    }
  }
}

TEST(SignalChain, FractionalSwitchCountsByItsWholePart)
{
  CorvalunePtr fractional = MakeCorvalune();
  CorvalunePtr whole = MakeCorvalune();
  // 0.7 has the whole part 0, so both stages run; rounding to the nearest number would give 1 and
  // bypass them.
  SetSwitches(*fractional, 0.7, 0.7);
  SetSwitches(*whole, 0.0, 0.0);
  Block in;
  Output a, b;
  ProcessThrough(*fractional, in, a);
  ProcessThrough(*whole, in, b);
  EXPECT_TRUE(SameBits(a.left, b.left));
  EXPECT_TRUE(SameBits(a.right, b.right));
}

// A switch that is neither 0 nor 1 holds its stage's last output. Only a NaN
// plain value set on the parameter itself gets there: host values count as
// the nearer end of the range, and a restored NaN comes back as the default.
TEST(SignalChain, SwitchOutsideZeroAndOneHoldsTheLastOutput)
{
  enum Stage { kAmp, kTremolo };
  const struct { Stage stage; } cases[] = {{kAmp}, {kTremolo}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stage == kAmp ? "amp" : "tremolo");
    CorvalunePtr plug = MakeCorvalune();
    // The held stage feeds the output directly: the tremolo is bypassed when the amp holds.
    SetSwitches(*plug, c.stage == kAmp ? 0.0 : 1.0, c.stage == kAmp ? 1.0 : 0.0);
    Block first;
    Output out;
    ProcessThrough(*plug, first, out);
    // Copied now because the next call writes over the same buffers.
    const double lastL = out.left.back(), lastR = out.right.back();

    Param* held = plug->ParamAt(c.stage == kAmp ? Corvalune::kAmpBypass : Corvalune::kTremoloBypass);
    held->SetPlainValue(kNaN);
    Block second(kFrames, kFrames);
    ProcessThrough(*plug, second, out);
    for (int i = 0; i < kFrames; ++i)
    {
      ASSERT_EQ(out.left[i], lastL) << i;
      ASSERT_EQ(out.right[i], lastR) << i;
    }
  }
}

// Before the host's initialize announces the parameters the caches hold 0.
TEST(Corvalune, CachesStartAtZero)
{
  // Without the announcements the parameters have their defaults but the knob caches do not. The
  // switches still stand at their defaults, so the tone stack is what is heard.
  CorvalunePtr plug = MakeCorvalune(false);
  ToneReference reference;
  Block in;
  Output out, expected;
  ProcessThrough(*plug, in, out);
  reference.Run(in, expected, Knobs{0.0, 0.0, 0.0, 0.0, 0.0});
  EXPECT_TRUE(SameBits(out.left, expected.left));
  EXPECT_TRUE(SameBits(out.right, expected.right));
}

// OnParamChange copies exactly the announced parameter into its cache; the
// other indices, the switches and indices out of range copy nothing.
TEST(Corvalune, OnParamChangeCopiesOnlyItsOwnParameter)
{
  for (int index = Corvalune::kBass; index <= Corvalune::kDepth; ++index)
  {
    SCOPED_TRACE(index);
    CorvalunePtr plug = MakeCorvalune();
    const bool tremoloKnob = index == Corvalune::kSpeed || index == Corvalune::kDepth;
    // Route the output through the stage the knob belongs to.
    SetSwitches(*plug, tremoloKnob ? 1.0 : 0.0, tremoloKnob ? 0.0 : 1.0);
    // Changes the parameter but not the cache. 0.25 differs from all five defaults, so a copy made
    // too early would be audible in the first check.
    plug->ParamAt(index)->SetPlainValue(0.25);

    Knobs knobs = kDefaultKnobs;
    ToneReference tone;
    TremoloReference tremolo;
    // Captures by reference, so the second call sees the changed knob and continues from the state
    // the first one left.
    auto check = [&](int block) {
      Block in(kFrames, block * kFrames);
      Output out, expected;
      ProcessThrough(*plug, in, out);
      if (tremoloKnob)
        tremolo.Run(in, expected, knobs);
      else
        tone.Run(in, expected, knobs);
      EXPECT_TRUE(SameBits(out.left, expected.left)) << "block " << block;
      EXPECT_TRUE(SameBits(out.right, expected.right)) << "block " << block;
    };

    // With seven parameters, -1 and 7 lie just outside the valid range.
    for (int other : {-1, 0, 1, 2, 3, 4, 5, 6, 7})
      if (other != index) plug->OnParamChange(other);
    check(0);

    plug->OnParamChange(index);
    // Must follow the order of the parameter indices from kBass to kDepth: index 2, for example,
    // selects treble.
    double* field[] = {&knobs.bass, &knobs.mid, &knobs.treble, &knobs.speed, &knobs.depth};
    *field[index] = 0.25;
    check(1);
  }
}

} // namespace
