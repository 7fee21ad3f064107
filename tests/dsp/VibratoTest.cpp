/*
 * Checks an oscillator-driven gain sample by sample: the input is scaled by one plus a moving
 * gain, then by about 0.501, while a sine and cosine pair turns alongside. Every test calls Calc
 * first, since the rate sets the oscillator's step, and then feeds Process and reads the state
 * back through the accessors. Exact comparisons pin the rounding of the arithmetic. The last tests
 * drive the state to its extremes to place it against the bound that HasStateInReach watches and
 * Restart recovers from.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "corvalune/Vibrato.h"
#include "tests/dsp/SampleHash.h"

namespace {

TEST(Vibrato, FirstSampleStartsTheCosineAtOne)
{
  // Speed and depth vary widely, yet the expected output is the same: neither may influence the
  // first sample.
  const struct { double speed, depth; } cases[] = {{0.01, 0.0}, {0.5, 0.5}, {1.0, 2.0}};
  for (const auto& c : cases)
  {
    Vibrato vibrato;
    vibrato.Calc(44100.0);
    const double y = vibrato.Process(0.8, c.speed, c.depth);
    EXPECT_EQ(y, (0.8 * (1 + 0.007000000000000006)) * 0.5011872336272722);
    EXPECT_EQ(vibrato.Sine(), 0.0);
    EXPECT_EQ(vibrato.Cosine(), 1.0);
    EXPECT_EQ(vibrato.Gain(), 0.007000000000000006);
    EXPECT_EQ(vibrato.Started(), 1);
  }
}

// Pinned from a separate transcription of the oscillator and smoother; any
// change of evaluation order moves these bits.
TEST(Vibrato, SequenceMatchesReferenceBitForBit)
{
  Vibrato vibrato;
  vibrato.Calc(44100.0);
  double out[3000];
  // 37 and 101 share no factor, so the input visits all 101 levels from -1 to 1 before repeating.
  for (int n = 0; n < 3000; ++n) out[n] = vibrato.Process(((n * 37) % 101) / 50.0 - 1, 0.5, 1.5);

  // The last input is 0.3 and the final gain about -0.0631, so 0.3 * 0.9369 * 0.5012 gives about
  // 0.1409.
  EXPECT_EQ(out[2999], 0x1.2080ab7b1e408p-3);
  EXPECT_EQ(HashSamples(out, 3000), 0x6a30aeb41c87ac1dull);
  EXPECT_EQ(vibrato.Sine(), -0x1.b041bf08a58b2p-1);
  EXPECT_EQ(vibrato.Cosine(), -0x1.128f139af5fb3p-1);
  EXPECT_EQ(vibrato.Gain(), -0x1.02692209d929bp-4);
}

TEST(Vibrato, DepthZeroSettlesAtUnityGainTimesTwoMinusSixDecibels)
{
  Vibrato vibrato;
  vibrato.Calc(44100.0);
  double y = 0.0;
  // A smoother closing 0.7 percent of the gap per sample would leave 0.993^5000, about 6e-16, far
  // below the tolerance.
  for (int n = 0; n < 5000; ++n) y = vibrato.Process(1.0, 0.3, 0.0);
  EXPECT_NEAR(y, 2 * 0.5011872336272722, 1e-13);
}

TEST(Vibrato, SpeedOneRunsAtTenHertz)
{
  Vibrato vibrato;
  vibrato.Calc(48000.0);
  int crossings = 0;
  vibrato.Process(1.0, 1.0, 1.0);
  bool negative = vibrato.Cosine() < 0;
  for (int n = 1; n < 96000; ++n)
  {
    vibrato.Process(1.0, 1.0, 1.0);
    if ((vibrato.Cosine() < 0) != negative) ++crossings;
    negative = vibrato.Cosine() < 0;
  }
  // 96000 samples are two seconds, so 20 cycles with two sign changes each. The run ends near a
  // cosine peak, so a small phase error cannot alter the count.
  EXPECT_EQ(crossings, 40);
}

TEST(Vibrato, CalcLeavesOscillatorAlone)
{
  Vibrato vibrato;
  vibrato.Calc(44100.0);
  // Several samples move the state off its starting values; otherwise a Calc that reset it could
  // pass unnoticed.
  for (int n = 0; n < 10; ++n) vibrato.Process(0.5, 0.7, 1.0);
  const double s = vibrato.Sine(), c = vibrato.Cosine(), g = vibrato.Gain();

  vibrato.Calc(96000.0);
  EXPECT_EQ(vibrato.Sine(), s);
  EXPECT_EQ(vibrato.Cosine(), c);
  EXPECT_EQ(vibrato.Gain(), g);
  EXPECT_EQ(vibrato.Started(), 1);
  EXPECT_EQ(vibrato.Increment(), 62.83185307179586 / 96000.0);
}

TEST(Vibrato, RateIsTruncatedAndClamped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 0.5 truncates to 0 and is then raised to 1, the same floor that negative rates and NaN get.
  const struct { double rate, fs; } cases[] = {
    {48000.75, 48000.0}, {1.9, 1.0}, {0.5, 1.0}, {0.0, 1.0}, {-96000.0, 1.0}, {nan, 1.0},
    {192000.0, 192000.0}, {384000.0, 192000.0}, {1e300, 192000.0}, {inf, 192000.0},
  };
  for (const auto& c : cases)
  {
    Vibrato vibrato;
    vibrato.Calc(c.rate);
    EXPECT_EQ(vibrato.Increment(), 62.83185307179586 / c.fs) << "rate " << c.rate;
  }
}

namespace {

double StatePeak(const Vibrato& vibrato)
{
  return std::fmax(std::fabs(vibrato.Sine()), std::fmax(std::fabs(vibrato.Cosine()), std::fabs(vibrato.Gain())));
}

} // namespace

// The restart bound holds every stable run: the widest orbit (32 Hz, speed 1),
// and an orbit of a slow step changed to the widest at every phase of it.
TEST(Vibrato, StableRunsStayWithinTheRestartBound)
{
  Vibrato widest;
  widest.Calc(32.0);
  double highest = 0.0;
  for (int n = 0; n < 1000000; ++n)
  {
    widest.Process(1.0, 1.0, 2.0);
    highest = std::fmax(highest, StatePeak(widest));
  }
  // The lower limit proves the run really reached the wide orbit, so staying under the bound means
  // something.
  EXPECT_GT(highest, 5.2);
  EXPECT_LT(highest, Vibrato::kStateBound);

  Vibrato slow;
  slow.Calc(48000.0);
  highest = 0.0;
  for (int phase = 0; phase < 4800; ++phase)  // one period at speed 1
  {
    slow.Process(1.0, 1.0, 2.0);
    // The copy takes over the oscillator at this phase, and Calc keeps that state, while the
    // original runs on undisturbed to the next phase.
    Vibrato changed = slow;
    changed.Calc(32.0);
    for (int n = 0; n < 3000; ++n)
    {
      changed.Process(1.0, 1.0, 2.0);
      highest = std::fmax(highest, StatePeak(changed));
    }
  }
  EXPECT_GT(highest, 7.3);
  EXPECT_LT(highest, Vibrato::kStateBound);
}

// Where the step is 2 or more the oscillator cannot follow: it leaves the bound
// within one block, and restarts as new.
TEST(Vibrato, ARateItCannotFollowLeavesReachWithinABlock)
{
  // At speed 1 the step is 62.83 / rate: 1.96 at 32 Hz, but 2.03 at 31 Hz, just past the limit.
  const struct { double rate, speed; } cases[] = {{31.0, 1.0}, {8.0, 1.0}, {1.0, 0.0397}};
  for (const auto& c : cases)
  {
    Vibrato vibrato;
    vibrato.Calc(c.rate);
    int samples = 0;
    while (vibrato.HasStateInReach() && samples < 512)
    {
      vibrato.Process(1.0, c.speed, 1.0);
      ++samples;
    }
    EXPECT_FALSE(vibrato.HasStateInReach()) << c.rate << " Hz";
    vibrato.Restart();
    EXPECT_TRUE(vibrato.HasStateInReach());
    // Matching a new object's first sample shows that Restart also makes the next call start the
    // oscillator afresh.
    EXPECT_EQ(vibrato.Process(0.8, c.speed, 0.0), (0.8 * (1 + 0.007000000000000006)) * 0.5011872336272722);
  }
}

} // namespace
