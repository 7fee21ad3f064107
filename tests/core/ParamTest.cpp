/*
 * Pins down one parameter's arithmetic and the text it hands to a host. Tests set up a Param with
 * InitInt or InitDouble, move it with SetNormalized or SetPlainValue, and read it back as a plain
 * value, a normalized value or a display text. Plain values live in the parameter's own range,
 * normalized ones in 0 to 1, and the shape bends the mapping between them. Doubles are compared
 * exactly, so the expected numbers depend on how Param orders its double operations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "CommaLocale.h"
#include "framework/core/Param.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The buffer starts full of 'x', so a missing terminator shows up as extra characters; strnlen
// keeps the read inside the array even then.
std::string HostText(const Param& p, double value, bool normalized, bool withTexts = true)
{
  char text[32];
  std::memset(text, 'x', sizeof(text));
  p.GetDisplayForHost(value, normalized, text, withTexts);
  return std::string(text, strnlen(text, sizeof(text)));
}

Param IntParam(int lo, int hi)
{
  Param p;
  p.InitInt("Switch", lo, lo, hi);
  return p;
}

Param DoubleParam(double lo, double hi, double step)
{
  Param p;
  p.InitDouble("Knob", lo, lo, hi, step, "%");
  return p;
}

} // namespace

TEST(Param, DefaultConstructedIsUnitRangeIntegerTextZero)
{
  Param p;
  EXPECT_EQ(p.Type(), Param::kTypeNone);
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 1.0);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_EQ(p.GetShape(), 1.0);
  EXPECT_EQ(p.GetDefault(), 0.0);
  EXPECT_TRUE(p.GetCanAutomate());
  EXPECT_STREQ(p.GetNameForHost(), "");
  EXPECT_EQ(HostText(p, 0.7, false), "0");
}

// Precision counts how often the step must be multiplied by ten until it is whole, with 6 as the
// limit. For 0.25 the products are 2.5 and 25, so it gets two decimals; 2.0 is whole at once and
// gets none.
TEST(Param, InitDoublePrecisionFollowsStepInDoubleArithmetic)
{
  struct Case { double step; int precision; } cases[] = {
    {0.01, 2}, {0.5, 1}, {0.25, 2}, {1.0, 0}, {2.0, 0},
    {0.07, 6},        // 0.07 * 10 * 10 is not whole in doubles
    {1.0 / 3.0, 6},   // never whole: stops at the limit
  };
  for (const Case& c : cases)
  {
    Param p;
    p.InitDouble("K", 0.0, 0.0, 10.0, c.step);
    EXPECT_EQ(p.GetPrecision(), c.precision) << "step " << c.step;
  }
}

TEST(Param, InitialisersWidenRangeToOneStepAndSetFields)
{
  Param d;
  // The range 0 to 0.005 is narrower than the step 0.01, so the maximum grows to 0.01. The default
  // 0.002 stays as given and is not rounded to the step.
  d.InitDouble("Bass", 0.002, 0.0, 0.005, 0.01, "%", "Tone", 1.0);
  EXPECT_EQ(d.Type(), Param::kTypeDouble);
  EXPECT_EQ(d.GetMax(), 0.01);
  EXPECT_EQ(d.PlainValue(), 0.002);
  EXPECT_EQ(d.GetDefault(), 0.002);
  EXPECT_STREQ(d.GetNameForHost(), "Bass");
  EXPECT_STREQ(d.GetLabelForHost(), "%");
  EXPECT_STREQ(d.GetParamGroupForHost(), "Tone");

  Param i;
  i.InitInt("Amp Bypass", 0, 0, 0);
  EXPECT_EQ(i.Type(), Param::kTypeInt);
  EXPECT_EQ(i.GetMax(), 1.0);
  EXPECT_EQ(i.GetStep(), 1.0);
  EXPECT_EQ(i.GetPrecision(), 0);
}

TEST(Param, ShapeZeroKeepsShapeAndSecondInitialiserKeepsType)
{
  Param p;
  p.SetShape(2.0);
  p.SetShape(0.0);
  EXPECT_EQ(p.GetShape(), 2.0);
  p.InitDouble("K", 0.0, 0.0, 1.0, 0.01, "", "", 0.0);
  EXPECT_EQ(p.GetShape(), 2.0);
  EXPECT_EQ(p.Type(), Param::kTypeDouble);

  p.InitInt("K", 0, 0, 4);
  EXPECT_EQ(p.GetShape(), 1.0);                 // InitInt always resets the shape
  EXPECT_EQ(p.Type(), Param::kTypeDouble);      // the first kind stays
  EXPECT_EQ(p.GetPrecision(), 0);
}

TEST(Param, OverlongNamesAreCutToTheField)
{
  Param p;
  const std::string longName(60, 'n');
  p.InitDouble(longName.c_str(), 0.0, 0.0, 1.0, 0.01, longName.c_str(), nullptr);
  EXPECT_EQ(std::string(p.GetNameForHost()), std::string(31, 'n'));
  EXPECT_EQ(std::string(p.GetLabelForHost()), std::string(31, 'n'));
  EXPECT_STREQ(p.GetParamGroupForHost(), "");
}

TEST(Param, SetNormalizedRoundsNonDoublesAndStaysInTheRange)
{
  const double kInf = std::numeric_limits<double>::infinity();
  // With shape 1 the plain value is the minimum plus normalized times the width of the range. The
  // double case 0.333 gives 0.666, where rounding to the 0.01 step would have given 0.67.
  struct Case { bool isInt; double normalized; double plain; } cases[] = {
    {true, 0.49, 0.0},
    {true, 0.5, 1.0},      // halves round upward
    {true, 1.7, 1.0},      // capped
    {true, -0.6, 0.0},     // brought up to the minimum
    {false, 0.333, 2.0 * 0.333},  // doubles are not rounded to the step
    {false, 1.0, 2.0},
    {false, -1e300, 0.0},
    {false, -kInf, 0.0},
    {false, kInf, 2.0},
  };
  for (const Case& c : cases)
  {
    Param p = c.isInt ? IntParam(0, 1) : DoubleParam(0.0, 2.0, 0.01);
    p.SetNormalized(c.normalized);
    EXPECT_EQ(p.PlainValue(), c.plain) << (c.isInt ? "int " : "double ") << c.normalized;
  }

  // The first call stores 0.5, so the check can tell an ignored NaN from one that resets the value
  // to the minimum.
  Param p = DoubleParam(0.0, 2.0, 0.01);
  p.SetNormalized(0.25);
  p.SetNormalized(kNaN);
  EXPECT_EQ(p.PlainValue(), 0.5);  // NaN changes nothing
}

TEST(Param, ShapeBendsBothDirections)
{
  Param p;
  // Shape 2 squares the normalized value before scaling: 0.5 becomes 0.25 of the range 4, which is
  // 1. GetNormalized takes the square root on the way back, so 1 / 4 returns to 0.5.
  p.InitDouble("K", 0.0, 0.0, 4.0, 0.01, "", "", 2.0);
  p.SetNormalized(0.5);
  EXPECT_EQ(p.PlainValue(), 1.0);
  EXPECT_EQ(p.GetNormalized(), 0.5);
  EXPECT_EQ(p.GetNonNormalized(0.25), 0.25);
  EXPECT_EQ(p.GetNonNormalized(1.5), 9.0);   // not clamped
}

TEST(Param, GetNormalizedClampsFirst)
{
  const Param wide = DoubleParam(0.0, 2.0, 0.01);
  EXPECT_EQ(wide.GetNormalized(5.0), 1.0);
  EXPECT_EQ(wide.GetNormalized(-1.0), 0.0);
  EXPECT_EQ(wide.GetNormalized(0.5), 0.25);
  const Param offset = DoubleParam(0.01, 1.0, 0.01);
  EXPECT_EQ(offset.GetNormalized(0.01), 0.0);
}

TEST(Param, SetPlainValueClampsBothEndsAndPassesNaN)
{
  Param p = DoubleParam(0.0, 1.0, 0.01);
  p.SetPlainValue(3.0);
  EXPECT_EQ(p.PlainValue(), 1.0);
  p.SetPlainValue(-3.0);
  EXPECT_EQ(p.PlainValue(), 0.0);
  p.SetPlainValue(0.25);
  EXPECT_EQ(p.PlainValue(), 0.25);
  // Unlike SetNormalized, this setter stores a NaN.
  p.SetPlainValue(kNaN);
  EXPECT_TRUE(std::isnan(p.PlainValue()));
}

TEST(Param, HostTexts)
{
  const Param sw = IntParam(0, 1);
  const Param knob = DoubleParam(0.0, 2.0, 0.01);
  Param negated = DoubleParam(0.0, 2.0, 0.01);
  negated.SetNegateDisplay(true);

  // The flag says how to read the value: true maps it through the range first, so 0.5 of 0 to 2
  // prints as 1.00, while false prints it as a plain value.
  EXPECT_EQ(HostText(sw, 0.7, true), "0");          // truncated, although SetNormalized rounds to 1
  EXPECT_EQ(HostText(sw, 1.0, true), "1");
  EXPECT_EQ(HostText(sw, -0.7, false), "0");        // toward zero
  EXPECT_EQ(HostText(knob, 0.5, true), "1.00");
  EXPECT_EQ(HostText(knob, 0.8, false), "0.80");
  EXPECT_EQ(HostText(knob, 1.5, true), "3.00");     // normalised input is not clamped
  EXPECT_EQ(HostText(negated, 0.8, false), "-0.80");
}

TEST(Param, HostTextsOfExtremeValuesStayInTheBuffer)
{
  const Param sw = IntParam(0, 1);
  const Param knob = DoubleParam(0.0, 1.0, 0.01);
  // C++ leaves converting a double outside int's range undefined, so these texts need the value
  // limited to that range first and NaN handled apart.
  EXPECT_EQ(HostText(sw, 1e300, false), "2147483647");
  EXPECT_EQ(HostText(sw, -1e300, false), "-2147483648");
  EXPECT_EQ(HostText(sw, kNaN, false), "0");
  EXPECT_EQ(HostText(knob, 1e300, false).size(), 31u);
  EXPECT_EQ(HostText(knob, kNaN, false), "nan");
}

TEST(Param, DisplayTextsReplaceNumberAndLabel)
{
  Param p;
  p.InitInt("Mode", 1, 0, 3, "dB");
  // Each call reports success, even the second one for value 1, but the lookup uses the first
  // matching entry.
  ASSERT_TRUE(p.SetDisplayText(1, "one"));
  ASSERT_TRUE(p.SetDisplayText(2, ""));
  ASSERT_TRUE(p.SetDisplayText(1, "later"));

  EXPECT_EQ(HostText(p, 1.9, false), "one");         // first entry, truncated value
  EXPECT_EQ(HostText(p, 1.0, false, false), "1");    // texts not asked for
  EXPECT_EQ(HostText(p, 2.0, false), "2");           // empty text falls back
  EXPECT_EQ(HostText(p, kNaN, false), "0");          // NaN matches no entry
  EXPECT_STREQ(p.GetLabelForHost(), "");             // plain value 1 has a text
  // Normalized 1.0 is plain 3, which has no text, so the unit label returns. The label follows the
  // stored value, not the value last passed for display.
  p.SetNormalized(1.0);
  EXPECT_STREQ(p.GetLabelForHost(), "dB");
}

namespace {

// Texts as printf's "%.*f" writes them in the "C" locale: exact halves round to
// even, anything else to the nearest; cut to 31 characters.
void ExpectPrintfTexts()
{
  const double kInf = std::numeric_limits<double>::infinity();
  // Ties are judged on the stored double. 0.125 is exact and rounds to the even 0.12, while 0.025
  // is stored slightly high and gives 0.03, and 2.675 slightly low and gives 2.67. A minus sign
  // counts towards the 31 characters, so -1e300 shows one digit fewer than 1e300.
  const struct Case { double step; double value; const char* text; } cases[] = {
    {0.01, 0.125, "0.12"},   {0.01, 0.375, "0.38"},   {0.01, -0.125, "-0.12"},  {0.01, 0.025, "0.03"},
    {0.01, 2.675, "2.67"},   {0.01, 1.005, "1.00"},   {0.01, -0.0, "-0.00"},    {0.01, -0.001, "-0.00"},
    {0.1, 0.25, "0.2"},      {0.1, 0.45, "0.5"},      {0.1, 99.95, "100.0"},    {0.1, -0.05, "-0.1"},
    {0.001, 0.0625, "0.062"}, {1e-6, 1.0000005, "1.000001"}, {1e-6, -5e-324, "-0.000000"},
    {0.01, 1e23, "99999999999999991611392.00"},
    {0.01, 1e300, "1000000000000000052504760255204"},
    {0.01, -1e300, "-100000000000000005250476025520"},
    {1e-6, std::numeric_limits<double>::max(), "1797693134862315708145274237317"},
    {0.01, kNaN, "nan"},     {0.01, -kNaN, "-nan"},   {0.01, kInf, "inf"},      {0.01, -kInf, "-inf"},
  };
  for (const Case& c : cases)
  {
    Param p;
    // The step chooses the number of decimals. The range 0 to 1 does not limit a plain value
    // passed for display, so 99.95 comes out as 100.0.
    p.InitDouble("K", 0.0, 0.0, 1.0, c.step);
    EXPECT_EQ(HostText(p, c.value, false), c.text) << "step " << c.step << " value " << c.value;
  }
}

} // namespace

TEST(Param, HostTextsRoundAsPrintfDoes)
{
  ExpectPrintfTexts();
}

// A host may set its user's locale for the whole process; the texts stay the same.
TEST(Param, HostTextsKeepThePointInACommaLocale)
{
  ENTER_COMMA_LOCALE(locale);
  ExpectPrintfTexts();
  EXPECT_EQ(HostText(IntParam(0, 1), 1.0, true), "1");
}
