/*
 * Pins the two 200-entry shaper tables and the transfer curve that ShapeSample draws from them.
 * Positive inputs end on the last entry of umberlinef_table and negative ones on that of
 * umberlinef_neg_table, so a wrong table value shows up in both groups of tests. Results are
 * compared exactly, including infinities, signed zero and NaN.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "corvalune/ShaperTables.h"
#include "corvalune/Waveshaper.h"

namespace {

TEST(ShaperTables, EntriesAndFieldsAsPublished)
{
  const struct { int index; float positive, negative; } entries[] = {
    {0, 0.0f, 0.0f},
    {1, 0.0105573675f, -0.010624594f},
    {24, 0.16564256f, -0.18110496f},
    {133, 0.35440952f, -0.40533444f},
    {198, 0.35440952f, -0.4357055f},
    {199, 0.35440952f, -0.4359269f},
  };
  for (const auto& e : entries)
  {
    EXPECT_EQ(umberlinef_table.data[e.index], e.positive) << "index " << e.index;
    EXPECT_EQ(umberlinef_neg_table.data[e.index], e.negative) << "index " << e.index;
  }
  for (const ShaperTable* table : {&umberlinef_table, &umberlinef_neg_table})
  {
    EXPECT_EQ(table->low, 0.0f);
    EXPECT_EQ(table->inverseStep, 142.143f);
    EXPECT_EQ(table->size, 200);
  }
  EXPECT_EQ(umberlinef_table.endValue, 0.35441f);
  EXPECT_EQ(umberlinef_neg_table.endValue, -0.435927f);
}

// A dropped, doubled or misplaced row breaks the curves' monotony.
TEST(ShaperTables, CurvesAreMonotonic)
{
  // The positive table may repeat a value because it ends in a flat run, so it gets the weaker
  // check. The negative one must fall at each step, which also catches a doubled row.
  for (int i = 1; i < 200; ++i)
  {
    EXPECT_GE(umberlinef_table.data[i], umberlinef_table.data[i - 1]) << "index " << i;
    EXPECT_LT(umberlinef_neg_table.data[i], umberlinef_neg_table.data[i - 1]) << "index " << i;
  }
  for (int i = 133; i < 200; ++i) EXPECT_EQ(umberlinef_table.data[i], 0.35440952f) << "index " << i;
}

TEST(ShapeSample, TransferCurve)
{
  const double inf = std::numeric_limits<double>::infinity();
  // These are the last table entries widened to double, not the rounded endValue fields: 0.35441f
  // would not compare equal.
  const double positiveEnd = 0.35440951585769653;
  const double negativeEnd = -0.4359269142150879;
  const struct { double x, y; } cases[] = {
    {1.0, 0x1.4b60aa08d2c8cp-5},      // about 0.040
    {-1.0, -0x1.533632897901dp-5},    // about -0.041
    {10.0, 0x1.2df7dbc00d15dp-2},     // about 0.295
    {-10.0, -0x1.fabbb53b35ce6p-3},   // about -0.247
    {3.3, 0x1.b6310fa9d05e4p-4},
    {29.6, positiveEnd},               // positive curve already flat
    {44.28, positiveEnd},
    {-44.28, negativeEnd},
    {1e9, positiveEnd},                // index would overflow an int
    {-1e9, negativeEnd},
    {inf, positiveEnd},
    {-inf, negativeEnd},
  };
  for (const auto& c : cases) EXPECT_EQ(ShapeSample(c.x), c.y) << "x = " << c.x;
}

TEST(ShapeSample, ZeroKeepsItsSignAndNaNGivesZero)
{
  // 0.0 and -0.0 compare equal, so only signbit can tell them apart. A NaN result would fail
  // EXPECT_EQ, since NaN equals nothing.
  EXPECT_EQ(ShapeSample(0.0), 0.0);
  EXPECT_FALSE(std::signbit(ShapeSample(0.0)));
  EXPECT_EQ(ShapeSample(-0.0), 0.0);
  EXPECT_TRUE(std::signbit(ShapeSample(-0.0)));
  EXPECT_EQ(ShapeSample(std::numeric_limits<double>::quiet_NaN()), 0.0);
  EXPECT_EQ(ShapeSample(-std::numeric_limits<double>::quiet_NaN()), 0.0);
}

} // namespace
