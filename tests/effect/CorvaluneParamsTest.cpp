/*
 * Checks what a newly constructed plug-in reports before any parameter is announced: its identity,
 * the channel layouts it accepts, its parameters and its one preset. Identity is read through a
 * subclass that makes the base's fields reachable, while the other tests use the shared fixture
 * with announcing switched off. The parameter table and the preset's list of doubles state the
 * same seven defaults in the same order, so a changed default has to be edited in both.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/effect/EffectFixture.h"

namespace {

// Exposes the identity the base constructor was given.
class ProbedCorvalune : public Corvalune
{
public:
  ProbedCorvalune() : Corvalune(InstanceInfo{}) {}
  using Corvalune::mDoesChunks;
  using Corvalune::mDoesMIDI;
  using Corvalune::mEffectName;
  using Corvalune::mIsInst;
  using Corvalune::mLatency;
  using Corvalune::mMfrID;
  using Corvalune::mMfrName;
  using Corvalune::mProductName;
  using Corvalune::mSampleRate;
  using Corvalune::mUniqueID;
  using Corvalune::mVersion;
};

TEST(Corvalune, IdentityAndChannels)
{
  // The deleter calls release() in place of the delete that unique_ptr would use. The pointer
  // keeps the probed type, because the fields are reachable only through it.
  std::unique_ptr<ProbedCorvalune, void (*)(ProbedCorvalune*)> plug(
    new ProbedCorvalune, [](ProbedCorvalune* p) { p->release(); });
  EXPECT_STREQ(plug->mEffectName, "Corvalune");
  EXPECT_STREQ(plug->mProductName, "");
  EXPECT_STREQ(plug->mMfrName, "Brindlewood");
  EXPECT_EQ(plug->mVersion, 0x00010000);
  EXPECT_EQ(plug->mUniqueID, 0x43727631);  // 'Crv1'
  EXPECT_EQ(plug->mMfrID, 0x42727764);     // 'Brwd'
  EXPECT_EQ(plug->mLatency, 0);
  EXPECT_FALSE(plug->mDoesMIDI);
  EXPECT_FALSE(plug->mDoesChunks);
  EXPECT_FALSE(plug->mIsInst);
  EXPECT_EQ(plug->CurrentSampleRate(), 44100.0);
  // Equal channel counts are accepted, while going from mono to stereo or back is refused.
  EXPECT_TRUE(plug->IsLegalIO(1, 1));
  EXPECT_TRUE(plug->IsLegalIO(2, 2));
  EXPECT_FALSE(plug->IsLegalIO(1, 2));
  EXPECT_FALSE(plug->IsLegalIO(2, 1));
}

TEST(Corvalune, Parameters)
{
  const struct
  {
    const char* name;
    Param::EParamType type;
    double value, min, max, step;
    const char* label;
    int precision;
    // The value's place in its range, (value - min) / (max - min). Speed starts at 0.01, so 0.5
    // gives 0.49 / 0.99, about 0.495; Depth reaches 2, so 0.5 gives 0.25.
    double normalized;
  } expected[] = {
    {"Bass", Param::kTypeDouble, 0.8, 0.0, 1.0, 0.01, "%", 2, 0.8},
    {"Mid", Param::kTypeDouble, 0.4, 0.0, 1.0, 0.01, "%", 2, 0.4},
    {"Treble", Param::kTypeDouble, 0.7, 0.0, 1.0, 0.01, "%", 2, 0.7},
    {"Speed", Param::kTypeDouble, 0.5, 0.01, 1.0, 0.01, "%", 2, 0.49 / 0.99},
    {"Depth", Param::kTypeDouble, 0.5, 0.0, 2.0, 0.01, "%", 2, 0.25},
    {"Amp Bypass", Param::kTypeInt, 0.0, 0.0, 1.0, 1.0, "", 0, 0.0},
    {"Tremolo Bypass", Param::kTypeInt, 1.0, 0.0, 1.0, 1.0, "", 0, 1.0},
  };
  CorvalunePtr plug = MakeCorvalune(false);
  ASSERT_EQ(plug->ParamCount(), 7);
  for (int i = 0; i < 7; ++i)
  {
    const Param* param = plug->ParamAt(i);
    const auto& e = expected[i];
    SCOPED_TRACE(e.name);
    ASSERT_NE(param, nullptr);
    EXPECT_STREQ(param->GetNameForHost(), e.name);
    EXPECT_EQ(param->Type(), e.type);
    EXPECT_EQ(param->PlainValue(), e.value);
    EXPECT_EQ(param->GetDefault(), e.value);
    EXPECT_EQ(param->GetMin(), e.min);
    EXPECT_EQ(param->GetMax(), e.max);
    EXPECT_EQ(param->GetStep(), e.step);
    EXPECT_EQ(param->GetShape(), 1.0);
    EXPECT_STREQ(param->GetLabelForHost(), e.label);
    EXPECT_STREQ(param->GetParamGroupForHost(), "");
    EXPECT_EQ(param->GetPrecision(), e.precision);
    EXPECT_EQ(param->NDisplayTexts(), 0);
    // The normalised value comes from a division, so it is compared with a few units of rounding
    // allowed; the plain values above must match exactly.
    EXPECT_DOUBLE_EQ(param->GetNormalized(), e.normalized);
  }
  EXPECT_EQ(plug->ParamAt(7), nullptr);
}

TEST(Corvalune, DefaultPresetHoldsTheDefaults)
{
  CorvalunePtr plug = MakeCorvalune(false);
  ASSERT_EQ(plug->PresetCount(), 1);
  const Preset* preset = plug->PresetAt(0);
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->mInitialized);
  EXPECT_STREQ(preset->mName, "-");

  const double defaults[7] = {0.8, 0.4, 0.7, 0.5, 0.5, 0.0, 1.0};
  // Seven doubles and nothing else: a header or an extra field in the chunk would fail here.
  ASSERT_EQ(preset->mChunk.Size(), static_cast<int>(sizeof defaults));
  int pos = 0;
  for (double expected : defaults)
  {
    // No default is negative, so a read that leaves the variable alone can't pass for a match.
    double value = -1.0;
    // Get returns the position after the value it read, which feeds the next read; a negative
    // position ends the test.
    pos = preset->mChunk.Get(&value, pos);
    ASSERT_GE(pos, 0);
    EXPECT_EQ(value, expected);
  }
}

} // namespace
