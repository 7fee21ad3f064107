// The scoped guard of the audio work's floating-point mode: flush-to-zero and
// denormals-are-zero inside, the caller's mode back afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "CallerFloatMode.h"
#include "framework/platform/FlushToZero.h"

using namespace testsupport;

namespace {

// Through memory, so that the arithmetic happens where the test says.
volatile double gSubnormal = 1e-310;
volatile double gTiny = 1e-300;
volatile float gSubnormalFloat = 1e-40f;
volatile double gOne = 1.0;
volatile double gSink = 0.0;
volatile double gBelowFloat = 1e-40;  // normal in 64 bits, subnormal in 32
volatile float gFloatSink = 0.0f;

bool IsPositiveZero(double value)
{
  const double zero = 0.0;
  return std::memcmp(&value, &zero, sizeof value) == 0;
}

class FlushToZero : public ::testing::TestWithParam<CallerMode>
{
protected:
  void SetUp() override
  {
    if (!ScopedFlushToZero::kSetsMode || !kHasFloatMode)
      GTEST_SKIP() << "this processor has no flush-to-zero mode that the guard sets";
  }
};

TEST_P(FlushToZero, SetsBothBitsAndGivesTheCallerItsModeBack)
{
  const ScopedFloatMode caller(GetParam().set, GetParam().clear);
  const unsigned before = ControlBits(ReadFloatMode());
  unsigned inside = 0;
  {
    const ScopedFlushToZero guard;
    inside = ControlBits(ReadFloatMode());
  }
  EXPECT_EQ(inside, before | kFlushBothBits);
  EXPECT_EQ(ControlBits(ReadFloatMode()), before);
}

TEST_P(FlushToZero, SubnormalOperandsAndResultsAreZeroInsideOnly)
{
  const ScopedFloatMode caller(GetParam().set, GetParam().clear);
  double product = -1.0, underflowed = -1.0, widened = -1.0;
  {
    const ScopedFlushToZero guard;
    gSink = gSubnormal * gOne;  // a subnormal operand
    product = gSink;
    gSink = gTiny * gTiny;  // a result below the normal range
    underflowed = gSink;
    gSink = static_cast<double>(gSubnormalFloat);  // widening reads it as zero
    widened = gSink;
    gFloatSink = static_cast<float>(gBelowFloat);  // narrowing flushes it
  }
  const float narrowed = gFloatSink;
  EXPECT_TRUE(IsPositiveZero(product)) << product;
  EXPECT_TRUE(IsPositiveZero(underflowed)) << underflowed;
  EXPECT_TRUE(IsPositiveZero(widened)) << widened;
  const float zero = 0.0f;
  EXPECT_EQ(std::memcmp(&narrowed, &zero, sizeof zero), 0);

  // Outside, the caller's mode decides, as before.
  if ((GetParam().set & kFlushBothBits) == 0)
  {
    gSink = gSubnormal * gOne;
    EXPECT_EQ(gSink, 1e-310);
  }
}

TEST_P(FlushToZero, NormalArithmeticKeepsItsBits)
{
  const ScopedFloatMode caller(GetParam().set, GetParam().clear);
  volatile double a = 0.1, b = 3.0;
  gSink = a * b + 1e-300;
  const double outside = gSink;
  double inside = 0.0;
  {
    const ScopedFlushToZero guard;
    gSink = a * b + 1e-300;
    inside = gSink;
  }
  EXPECT_EQ(std::memcmp(&inside, &outside, sizeof inside), 0);
}

TEST_P(FlushToZero, NestedGuardsGiveEachCallerItsMode)
{
  const ScopedFloatMode caller(GetParam().set, GetParam().clear);
  const unsigned before = ControlBits(ReadFloatMode());
  {
    const ScopedFlushToZero outer;
    {
      const ScopedFlushToZero inner;
    }
    EXPECT_EQ(ControlBits(ReadFloatMode()), before | kFlushBothBits);
  }
  EXPECT_EQ(ControlBits(ReadFloatMode()), before);
}

// The flags record what happened: the caller's stay set, and those the work
// raised reach the caller as they would without the guard.
TEST_P(FlushToZero, ExceptionFlagsStayAsTheWorkLeavesThem)
{
  const ScopedFloatMode caller(GetParam().set, GetParam().clear);
  WriteFloatMode(ReadFloatMode() | kInvalidFlagBit);
  {
    const ScopedFlushToZero guard;
    gSink = gTiny * gTiny;  // underflows
  }
  const unsigned after = ReadFloatMode();
  EXPECT_TRUE(after & kInvalidFlagBit);
  EXPECT_TRUE(after & kUnderflowFlagBit);

  // Flags cleared inside stay cleared: the guard never puts saved flags back.
  {
    const ScopedFlushToZero guard;
    WriteFloatMode(ReadFloatMode() & ~kExceptionFlagBits);
  }
  EXPECT_EQ(ReadFloatMode() & kExceptionFlagBits, 0u);
}

INSTANTIATE_TEST_SUITE_P(Platform, FlushToZero, ::testing::ValuesIn(kCallerModes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
