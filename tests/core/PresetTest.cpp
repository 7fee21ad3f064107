/*
 * Checks how parameter values travel to and from byte chunks and preset slots. WriteParams appends
 * one double per parameter in index order, ReadParams takes them back and announces the changes,
 * and a preset slot holds a named chunk. RestorePreset either reads an initialized slot or fills
 * an empty one from the current values. The tests compare values, chunk contents and TestPlugin's
 * call log, which therefore has to be cleared after setup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/core/TestPlugin.h"

namespace {

// These must match the defaults in TestPlugin::InitCorvaluneParams, index by index.
const std::vector<double> kDefaults = {0.8, 0.4, 0.7, 0.5, 0.5, 0.0, 1.0};

std::vector<double> Values(const PluginBase& plug)
{
  std::vector<double> v;
  for (int i = 0; i < plug.ParamCount(); ++i) v.push_back(plug.ParamAt(i)->PlainValue());
  return v;
}

std::vector<double> ChunkValues(const ByteBuffer& chunk, int start = 0)
{
  std::vector<double> v;
  double d;
  // Get returns the position behind the value it read, which feeds the next read; the first result
  // that is not positive ends the loop.
  for (int pos = start; (pos = chunk.Get(&d, pos)) > 0;) v.push_back(d);
  return v;
}

ByteBuffer ChunkOf(const std::vector<double>& values)
{
  ByteBuffer chunk;
  for (double v : values) chunk.Put(&v);
  return chunk;
}

std::vector<int> ChangedIndices(const TestPlugin& plug)
{
  std::vector<int> out;
  for (const auto& c : plug.CallsOf("change")) out.push_back(c.idx);
  return out;
}

const std::vector<int> kAllSeven = {0, 1, 2, 3, 4, 5, 6};

struct PresetFixture : ::testing::Test
{
  PresetFixture()
  {
    // Parameters come first, because the preset stores the values they hold at that moment.
    // Clearing the log last hides the setup from the tests.
    plug.InitCorvaluneParams();
    plug.MakeDefaultPreset("-", 1);
    plug.calls.clear();
  }
  // Moves every value away from its default.
  void Scramble()
  {
    // 0.13 differs from the defaults of the first five. For the switches 0.5 rounds up to 1, which
    // moves parameter 5 but is the default of parameter 6, hence the separate 0.0 below.
    for (int i = 0; i < plug.ParamCount(); ++i) plug.ParamAt(i)->SetNormalized(i < 5 ? 0.13 : 0.5);
    plug.ParamAt(6)->SetNormalized(0.0);
    plug.calls.clear();
  }
  TestPlugin plug;
};

} // namespace

TEST_F(PresetFixture, DefaultPresetHoldsTheDefaultsChunk)
{
  const Preset* slot = plug.PresetAt(0);
  EXPECT_TRUE(slot->mInitialized);
  EXPECT_STREQ(slot->mName, "-");
  // Seven doubles of 8 bytes, with no header.
  EXPECT_EQ(slot->mChunk.Size(), 56);
  EXPECT_EQ(ChunkValues(slot->mChunk), kDefaults);
}

TEST_F(PresetFixture, RestorePresetAppliesDefaultsAndAnnouncesEveryParameter)
{
  Scramble();
  EXPECT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(Values(plug), kDefaults);
  EXPECT_EQ(ChangedIndices(plug), kAllSeven);
  // Seven changes, then one presets call and one refresh, so the effect knows the new values
  // before the controls are updated.
  EXPECT_EQ(plug.calls.size(), 9u);
  EXPECT_EQ(plug.calls[7].what, "presets");
  EXPECT_EQ(plug.calls[8].what, "refresh");
  EXPECT_EQ(plug.CurrentPresetIdx(), 0);
}

TEST_F(PresetFixture, RestorePresetOutsideTheSlotsChangesNothing)
{
  Scramble();
  const std::vector<double> before = Values(plug);
  for (int idx : {1, -1, 1000})
  {
    EXPECT_FALSE(plug.RestorePreset(idx)) << idx;
    EXPECT_EQ(Values(plug), before);
    EXPECT_TRUE(plug.calls.empty());
  }
}

TEST_F(PresetFixture, ReadParamsOfShortChunksStopsButAnnouncesAll)
{
  Scramble();
  const std::vector<double> before = Values(plug);

  // 20 bytes: two whole values and four bytes of a third.
  ByteBuffer chunk = ChunkOf({0.25, 0.75, 0.9});
  ASSERT_TRUE(chunk.Resize(20));
  // The third read fails, so parameter 2 falls to 0.0 and reading stops; parameters 3 to 6 keep
  // their values. The hook still runs for each of the seven.
  EXPECT_EQ(plug.ReadParams(&chunk, 0), -1);
  std::vector<double> expected = before;
  expected[0] = 0.25;
  expected[1] = 0.75;
  expected[2] = 0.0;                              // 0.0 clamped to 0..1
  EXPECT_EQ(Values(plug), expected);
  EXPECT_EQ(ChangedIndices(plug), kAllSeven);

  // A full chunk read from byte 8 runs short at the last parameter.
  Scramble();
  const std::vector<double> stored = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 1.0};
  ByteBuffer full = ChunkOf(stored);
  EXPECT_EQ(plug.ReadParams(&full, 8), -1);
  // Starting one value late shifts everything down: the stored 0.2 lands in parameter 0 and the
  // stored 1.0 in parameter 5, leaving nothing for parameter 6.
  EXPECT_EQ(Values(plug), (std::vector<double>{0.2, 0.3, 0.4, 0.5, 0.6, 1.0, 0.0}));
  EXPECT_EQ(ChangedIndices(plug), kAllSeven);
}

TEST_F(PresetFixture, ReadParamsResults)
{
  ByteBuffer full = ChunkOf({0.1, 0.2, 0.3, 0.4, 0.5, 0.0, 1.0});
  EXPECT_EQ(plug.ReadParams(&full, 0), 56);

  Scramble();
  const std::vector<double> before = Values(plug);
  EXPECT_EQ(plug.ReadParams(&full, -5), -5);      // nothing read, all announced
  EXPECT_EQ(Values(plug), before);
  EXPECT_EQ(ChangedIndices(plug), kAllSeven);

  TestPlugin empty(0, "1-1", 1);
  // With no parameters the start position comes back unchanged, but a null chunk still fails.
  EXPECT_EQ(empty.ReadParams(&full, 16), 16);
  EXPECT_EQ(empty.ReadParams(nullptr, 0), -1);
}

TEST_F(PresetFixture, ReadParamsClampsToTheRange)
{
  ByteBuffer chunk = ChunkOf({7.0, -7.0, 0.3, 0.4, 0.5, 3.0, -1.0});
  EXPECT_EQ(plug.ReadParams(&chunk, 0), 56);
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, 0.0, 0.3, 0.4, 0.5, 1.0, 0.0}));
}

TEST_F(PresetFixture, WriteParamsAppendsBehindExistingBytes)
{
  ByteBuffer chunk;
  const int word = 0x11223344;
  chunk.Put(&word);
  EXPECT_TRUE(plug.WriteParams(&chunk));
  EXPECT_EQ(chunk.Size(), 60);
  int first = 0;
  chunk.Get(&first, 0);
  EXPECT_EQ(first, word);
  EXPECT_EQ(ChunkValues(chunk, 4), kDefaults);
  EXPECT_FALSE(plug.WriteParams(nullptr));

  // Bits come back unchanged, round trip included.
  plug.ParamAt(0)->SetPlainValue(0.1 + 0.2);
  // 0.1 + 0.2 is not the same double as 0.3, so the exact comparison would notice lost low bits.
  ByteBuffer again;
  plug.WriteParams(&again);
  plug.ParamAt(0)->SetPlainValue(0.0);
  plug.ReadParams(&again, 0);
  EXPECT_EQ(plug.ParamAt(0)->PlainValue(), 0.1 + 0.2);
}

TEST(Presets, MakeDefaultPresetFillsFreeSlotsOnly)
{
  TestPlugin one;
  one.InitCorvaluneParams();
  one.MakeDefaultPreset(nullptr, 2);
  EXPECT_STREQ(one.PresetAt(0)->mName, "Empty");
  EXPECT_EQ(one.PresetAt(0)->mChunk.Size(), 56);
  // The changed value would make an overwrite visible: the chunk must still hold 0.8.
  one.ParamAt(0)->SetPlainValue(0.1);
  one.MakeDefaultPreset("again", 1);             // no free slot: nothing changes
  EXPECT_STREQ(one.PresetAt(0)->mName, "Empty");
  EXPECT_EQ(ChunkValues(one.PresetAt(0)->mChunk), kDefaults);

  TestPlugin three(7, "1-1 2-2", 3);
  three.InitCorvaluneParams();
  three.MakeDefaultPreset("A", 2);
  three.MakeDefaultPreset("B", 0);
  EXPECT_STREQ(three.PresetAt(0)->mName, "A");
  EXPECT_STREQ(three.PresetAt(1)->mName, "A");
  EXPECT_FALSE(three.PresetAt(2)->mInitialized);
}

TEST(Presets, RestoringAnEmptySlotCapturesTheCurrentValues)
{
  TestPlugin plug(7, "1-1 2-2", 3);
  plug.InitCorvaluneParams();
  // 0.3 is not the default, so finding it in the chunk proves that the current value was captured.
  plug.ParamAt(0)->SetPlainValue(0.3);
  EXPECT_TRUE(plug.RestorePreset(1));
  EXPECT_STREQ(plug.PresetAt(1)->mName, "user preset 1");
  EXPECT_TRUE(plug.PresetAt(1)->mInitialized);
  EXPECT_EQ(ChunkValues(plug.PresetAt(1)->mChunk)[0], 0.3);
  EXPECT_EQ(plug.CurrentPresetIdx(), 1);
  EXPECT_TRUE(plug.CallsOf("change").empty());   // nothing was read

  EXPECT_TRUE(plug.RestorePreset(2));
  EXPECT_STREQ(plug.PresetAt(2)->mName, "user preset 2");
  EXPECT_FALSE(plug.PresetAt(0)->mInitialized);
}

TEST(Presets, ShortPresetChunkFailsAndKeepsThePresetIndex)
{
  // A state writer that stores only the first value.
  struct ShortWriter : TestPlugin
  {
    ShortWriter() : TestPlugin(7, "1-1 2-2", 2) {}
    bool WriteState(ByteBuffer* chunk) override
    {
      if (!writeShort) return PluginBase::WriteState(chunk);
      const double v = ParamAt(0)->PlainValue();
      return chunk->Put(&v);
    }
    bool writeShort = false;
  } plug;
  plug.InitCorvaluneParams();
  plug.MakeDefaultPreset("full", 1);
  // MakeDefaultPreset goes through the virtual WriteState, so the flag is switched between the two
  // calls: slot 0 gets 56 bytes, slot 1 gets 8.
  plug.writeShort = true;
  plug.MakeDefaultPreset("short", 1);
  ASSERT_TRUE(plug.RestorePreset(0));
  // Starting from 0.9 lets the 0.0 below be traced to the failed read.
  plug.ParamAt(1)->SetPlainValue(0.9);
  plug.calls.clear();

  EXPECT_FALSE(plug.RestorePreset(1));
  EXPECT_EQ(plug.CurrentPresetIdx(), 0);
  EXPECT_EQ(plug.ParamAt(0)->PlainValue(), 0.8);
  EXPECT_EQ(plug.ParamAt(1)->PlainValue(), 0.0);  // ran short here
  EXPECT_EQ(ChangedIndices(plug), kAllSeven);
  EXPECT_TRUE(plug.CallsOf("presets").empty());
  EXPECT_TRUE(plug.CallsOf("refresh").empty());

  TestPlugin none(0, "1-1", 1);
  // With no parameters there is no value to store, and restoring the slot reports failure.
  none.MakeDefaultPreset("-", 1);
  EXPECT_FALSE(none.RestorePreset(0));
}
