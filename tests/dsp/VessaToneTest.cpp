// The expected bit patterns below come from a separate transcription of the
// tone-stack formulas (double precision, same grouping), and agree with the
// reference figures 36.07, -7.735, -5.267, -3.550 and 0.589, 1.062, 0.861,
// 0.714. Any change of grouping, constant or the single-precision square
// moves at least one of them.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ChainBounds.h"
#include "corvalune/VessaTone.h"
#include "tests/dsp/SampleHash.h"

namespace {

struct ImpulseCase
{
  const char* name;
  double treble, bass, middle;
  double expected[4];
};

class VessaToneImpulse : public testing::TestWithParam<ImpulseCase> {};

TEST_P(VessaToneImpulse, MatchesReferenceBitForBit)
{
  const ImpulseCase& c = GetParam();
  VessaTone tone;
  tone.Calc(44100.0);
  const double input[4] = {1.0, 0.0, 0.0, 0.0};
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(tone.Process(input[n], c.treble, c.bass, c.middle), c.expected[n]) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(
  At44100, VessaToneImpulse,
  testing::Values(
    ImpulseCase{"HalfKnobs", 0.5, 0.5, 0.5, {0x1.209779366804dp+5, -0x1.ef115cc49e17fp+2, -0x1.511e179fcac73p+2, -0x1.c6726e094e1edp+1}},
    ImpulseCase{"ZeroKnobs", 0.0, 0.0, 0.0, {0x1.2da9575877bbdp-1, 0x1.0fdf1015b1819p+0, 0x1.b8d01f5dfef01p-1, 0x1.6d6759d736999p-1}},
    // The plug-in's default knobs: treble 0.7, bass 0.8, middle 0.4.
    ImpulseCase{"DefaultKnobs", 0.7, 0.8, 0.4, {0x1.6c61512906540p+5, -0x1.649a971e2b942p+3, -0x1.e669cd78878e0p+2, -0x1.48b250fce221ap+2}}),
  [](const testing::TestParamInfo<ImpulseCase>& info) { return std::string(info.param.name); });

// Knobs and input jump at every sample (a fixed pseudo-random sequence), so a
// one-ulp change of any coefficient shows somewhere in the outputs; the low
// rates make the rate-scaled terms of the sums count.
TEST(VessaTone, RandomKnobsMatchReferenceBitForBit)
{
  const struct { double rate; uint64_t hash; double last; } cases[] = {
    {1.0, 0xb2df1561c35c65a2ull, 0x1.a411930be1610p-3},
    {8000.0, 0x5394d41cfe33a2bbull, 0x1.2bb158118972fp+3},
    {44100.0, 0x27ba27d038f7cb58ull, 0x1.82e266828798ap+3},
  };
  for (const auto& c : cases)
  {
    VessaTone tone;
    tone.Calc(c.rate);
    static double out[8192];
    uint64_t seed = 1;
    for (double& y : out)
    {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const double treble = ((seed >> 11) & 1023) / 1023.0;
      const double bass = ((seed >> 21) & 1023) / 1023.0;
      const double middle = ((seed >> 31) & 1023) / 1023.0;
      const double x = ((seed >> 41) & 4095) / 2048.0 - 1;
      y = tone.Process(x, treble, bass, middle);
    }
    EXPECT_EQ(out[8191], c.last) << "rate " << c.rate;
    EXPECT_EQ(HashSamples(out, 8192), c.hash) << "rate " << c.rate;
  }
}

TEST(VessaTone, SquareIsTakenInSinglePrecision)
{
  VessaTone tone;
  tone.Calc(44100.0);
  EXPECT_EQ(tone.C1(), 88200.0);
  EXPECT_EQ(tone.C2(), 88200.0 * 88200.0 - 64.0);
  EXPECT_EQ(tone.C3(), 264600.0);

  tone.Calc(48000.0);
  EXPECT_EQ(tone.C2(), 96000.0 * 96000.0);
}

TEST(VessaTone, RateIsTruncatedAndClamped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct { double rate, c1; } cases[] = {
    {44100.999, 88200.0}, {44100.25, 88200.0}, {1.5, 2.0}, {0.999, 2.0},
    {0.0, 2.0}, {-44100.0, 2.0}, {nan, 2.0}, {-inf, 2.0},
    {192000.0, 384000.0}, {192000.5, 384000.0}, {384000.0, 384000.0}, {1e300, 384000.0}, {inf, 384000.0},
  };
  for (const auto& c : cases)
  {
    VessaTone tone;
    tone.Calc(c.rate);
    EXPECT_EQ(tone.C1(), c.c1) << "rate " << c.rate;
    EXPECT_EQ(tone.C3(), c.c1 * 3) << "rate " << c.rate;
  }
  VessaTone low;
  low.Calc(0.0);
  EXPECT_EQ(low.C2(), 4.0);
  EXPECT_EQ(low.C3(), 6.0);
}

TEST(VessaTone, CalcLeavesFilterStateAlone)
{
  VessaTone tone;
  tone.Calc(44100.0);
  tone.Process(1.0, 0.3, 0.6, 0.9);
  tone.Process(-0.5, 0.3, 0.6, 0.9);
  tone.Process(0.25, 0.3, 0.6, 0.9);
  const double w1 = tone.W1(), w2 = tone.W2(), w3 = tone.W3();
  ASSERT_NE(w3, 0.0);

  tone.Calc(96000.0);
  EXPECT_EQ(tone.W1(), w1);
  EXPECT_EQ(tone.W2(), w2);
  EXPECT_EQ(tone.W3(), w3);
  EXPECT_EQ(tone.C1(), 192000.0);
}

// The circuit passes no DC: a held input decays toward zero for any knobs.
TEST(VessaTone, ConstantInputDecaysToZero)
{
  const struct { double treble, bass, middle; } knobs[] = {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {0.7, 0.8, 0.4}};
  for (const auto& k : knobs)
  {
    VessaTone tone;
    tone.Calc(44100.0);
    double y = 0.0;
    for (int n = 0; n < 44100; ++n) y = tone.Process(0.3, k.treble, k.bass, k.middle);
    EXPECT_LT(std::fabs(y), 1e-6) << k.treble << " " << k.bass << " " << k.middle;
  }
}

// The restart bound holds every stable run: the waveshaper's extreme held
// against the setting with the largest feedback gain at 192 kHz, then one
// change of rate to 32 Hz with the input following the memory's sign (the
// hardest drive found). Changing rate back and forth between the two, as no
// host does, makes the filter grow without bound: that is what it catches.
TEST(VessaTone, StableRunsStayWithinTheRestartBoundAndRateFlippingLeavesIt)
{
  const double u = -chainbounds::kShaperPeak;
  const ToneCoefficients fast = [] {
    VessaTone tone;
    tone.Calc(192000.0);
    return tone.Coefficients(0.0, 1.0, 1.0);
  }();
  const ToneCoefficients slow = [] {
    VessaTone tone;
    tone.Calc(32.0);
    return tone.Coefficients(0.0, 1.0, 1.0);
  }();
  const auto peak = [](const VessaTone& tone) {
    return std::fmax(std::fabs(tone.W1()), std::fmax(std::fabs(tone.W2()), std::fabs(tone.W3())));
  };

  VessaTone tone;
  double highest = 0.0;
  for (int n = 0; n < 2000000; ++n)
  {
    tone.Process(u, fast);
    highest = std::fmax(highest, peak(tone));
  }
  EXPECT_GT(highest, 3e6);  // the drive is the hard one
  EXPECT_LT(highest, VessaTone::kStateBound / 30);
  for (int n = 0; n < 200000; ++n)
  {
    tone.Process(tone.W1() >= 0 ? chainbounds::kShaperPeak : -chainbounds::kShaperPeak, slow);
    highest = std::fmax(highest, peak(tone));
    ASSERT_TRUE(tone.HasStateInReach()) << n;
  }
  EXPECT_GT(highest, 4e7);
  EXPECT_LT(highest, VessaTone::kStateBound / 2);

  VessaTone flipped;
  int samples = 0;
  while (flipped.HasStateInReach() && samples < 100000)
  {
    flipped.Process((samples & 1) ? -u : u, (samples / 2) % 2 ? slow : fast);
    ++samples;
  }
  EXPECT_FALSE(flipped.HasStateInReach());
  flipped.Restart();
  EXPECT_TRUE(flipped.HasStateInReach());
  EXPECT_EQ(flipped.W1(), 0.0);
}

// The gains the chain's output bound rests on (tests/support/ChainBounds.h),
// over sound rates and knob settings: the largest lie at 192 kHz, treble 0,
// bass and mid 1.
TEST(VessaTone, StaysWithinTheGainsTheChainOutputBoundRestsOn)
{
  double feedbackSum = 0.0, memoryGrowth = 0.0, feedforwardSum = 0.0;
  for (const double rate : {32.0, 100.0, 1000.0, 8000.0, 44100.0, 96000.0, 192000.0})
  {
    VessaTone tone;
    tone.Calc(rate);
    for (const double treble : {0.0, 0.5, 1.0})
      for (const double bass : {0.0, 0.5, 1.0})
        for (const double middle : {0.0, 0.5, 1.0})
        {
          const ToneCoefficients k = tone.Coefficients(treble, bass, middle);
          const double a[3] = {k.A1 * k.E, k.A2 * k.E, k.A3 * k.E};
          feedforwardSum = std::fmax(feedforwardSum, std::fabs(k.B0 * k.E) + std::fabs(k.B1 * k.E) +
                                                       std::fabs(k.B2 * k.E) + std::fabs(k.B3 * k.E));
          // The impulse response of the feedback part, and its memory run from
          // each unit state (the columns of the transition matrix's powers).
          double h[3] = {1.0, 0.0, 0.0}, sum = 1.0;
          double state[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
          for (int n = 0; n < 4000000; ++n)
          {
            for (double* w : {h, state[0], state[1], state[2]})
            {
              const double w0 = -(a[2] * w[2] + (a[1] * w[1] + a[0] * w[0]));
              w[2] = w[1];
              w[1] = w[0];
              w[0] = w0;
            }
            sum += std::fabs(h[0]);
            double left = std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]);
            for (int row = 0; row < 3; ++row)
            {
              const double rowSum = std::fabs(state[0][row]) + std::fabs(state[1][row]) + std::fabs(state[2][row]);
              memoryGrowth = std::fmax(memoryGrowth, rowSum);
              left += rowSum;
            }
            if (left < 1e-9)
              break;
          }
          feedbackSum = std::fmax(feedbackSum, sum);
        }
  }
  EXPECT_GT(feedbackSum, 7.5e6);
  EXPECT_LT(feedbackSum, chainbounds::kToneFeedbackSum);
  EXPECT_GT(memoryGrowth, 1.1e4);
  EXPECT_LT(memoryGrowth, chainbounds::kToneMemoryGrowth);
  EXPECT_GT(feedforwardSum, 7.6);
  EXPECT_LT(feedforwardSum, chainbounds::kToneFeedforwardSum);
}

} // namespace
