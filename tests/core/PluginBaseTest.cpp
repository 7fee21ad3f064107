/*
 * Pins down how PluginBase behaves through TestPlugin, from construction and channel parsing to
 * parameter edits, state comparison and editor lifetime. Each test builds its own plug-in, so no
 * state passes between tests, though steps within a test often build on earlier ones. TestPlugin
 * logs the hooks it receives, and the probe editor and recording controls show what the editor
 * side gets. Tests that need real parameters call InitCorvaluneParams first.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "tests/core/TestEditor.h"
#include "tests/core/TestPlugin.h"

namespace {

// Copies the records into plain pairs, so a whole channel list is compared, order included, in one
// expectation.
std::vector<std::pair<int, int>> Pairs(const TestPlugin& plug)
{
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < plug.ChannelPairs().GetSize(); ++i)
    out.emplace_back(plug.ChannelPairs().Get(i)->mIn, plug.ChannelPairs().Get(i)->mOut);
  return out;
}

std::vector<std::string> Labels(const PtrList<TextBuf>& list)
{
  std::vector<std::string> out;
  for (int i = 0; i < list.GetSize(); ++i) out.emplace_back(list.Get(i)->Get());
  return out;
}

} // namespace

TEST(PluginBase, ConstructionGivesDefaultSlotsAndChannelRecords)
{
  TestPlugin plug;
  ASSERT_EQ(plug.ParamCount(), 7);
  // The slots exist before any parameter is initialised, so index 6 gives a typeless parameter,
  // while 7 and -1 give null.
  EXPECT_EQ(plug.ParamAt(6)->Type(), Param::kTypeNone);
  EXPECT_EQ(plug.ParamAt(7), nullptr);
  EXPECT_EQ(plug.ParamAt(-1), nullptr);
  ASSERT_EQ(plug.PresetCount(), 1);
  EXPECT_FALSE(plug.PresetAt(0)->mInitialized);
  EXPECT_STREQ(plug.PresetAt(0)->mName, "empty");
  EXPECT_EQ(plug.PresetAt(0)->mChunk.Size(), 0);
  EXPECT_EQ(plug.CurrentPresetIdx(), 0);
  EXPECT_EQ(plug.CurrentSampleRate(), 44100.0);
  EXPECT_EQ(plug.BlockSize(), 0);
  EXPECT_EQ(plug.GetAPI(), kAPIVST3);
  EXPECT_EQ(plug.GetHost(), kHostNone);
  EXPECT_EQ(plug.GetEditor(), nullptr);

  ASSERT_EQ(plug.NInChannels(), 2);
  ASSERT_EQ(plug.NOutChannels(), 2);
  // Each channel record points at its own entry of the plug-in's data array, and no channel counts
  // as connected yet.
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(plug.In(i)->mSlot, plug.InData() + i);
    EXPECT_EQ(plug.Out(i)->mSlot, plug.OutData() + i);
    EXPECT_FALSE(plug.In(i)->mIsConnected);
    EXPECT_FALSE(plug.Out(i)->mIsConnected);
    EXPECT_EQ(plug.Out(i)->mFloatDest, nullptr);
  }

  // A count of zero or below gives an empty list.
  TestPlugin none(0, "1-1", 0);
  EXPECT_EQ(none.ParamCount(), 0);
  EXPECT_EQ(none.PresetCount(), 0);
  TestPlugin negative(-3, "1-1", -1);
  EXPECT_EQ(negative.ParamCount(), 0);
  EXPECT_EQ(negative.PresetCount(), 0);
}

// Parsing never rejects a string: a part that cannot be read stays 0. The channel counts are the
// largest input and the largest output number over all pairs, so "1-2 2-1" gives max(1, 2) = 2 on
// each side. In "-1-2" the first minus is a sign and the second the separator.
TEST(PluginBase, ChannelIOStringParsing)
{
  struct Case
  {
    const char* text;
    std::vector<std::pair<int, int>> pairs;
    int nIn, nOut;
  } cases[] = {
    {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
    {"1-2 2-1", {{1, 2}, {2, 1}}, 2, 2},          // largest per side, independently
    {"", {{0, 0}}, 0, 0},
    {"1-1  2-2", {{1, 1}, {2, 2}, {2, 2}}, 2, 2}, // read once per blank
    {"2-2 ", {{2, 2}, {0, 0}}, 2, 2},             // trailing blank adds 0-0
    {"1", {{1, 0}}, 1, 0},
    {"-1-2", {{-1, 2}}, 0, 2},                    // negatives never lower the counts
    {"x-3 1-1", {{0, 0}, {1, 1}}, 1, 1},
  };
  for (const Case& c : cases)
  {
    TestPlugin plug(1, c.text, 1);
    EXPECT_EQ(Pairs(plug), c.pairs) << '"' << c.text << '"';
    EXPECT_EQ(plug.NInChannels(), c.nIn) << '"' << c.text << '"';
    EXPECT_EQ(plug.NOutChannels(), c.nOut) << '"' << c.text << '"';
  }

  // A null string gives no pairs at all, unlike the empty string above, which gives one 0-0 pair.
  TestPlugin missing(1, nullptr, 1);
  EXPECT_TRUE(Pairs(missing).empty());
  EXPECT_EQ(missing.NInChannels(), 0);
  EXPECT_EQ(missing.NOutChannels(), 0);
}

TEST(PluginBase, IsLegalIO)
{
  const TestPlugin plug;
  // Both numbers have to match within one pair, so 1-2 is illegal although each number occurs. -1
  // matches anything on its side: -1 and 2 fit the pair 2-2, but -1 and 3 fit none.
  struct Case { int in, out; bool legal; } cases[] = {
    {1, 1, true}, {2, 2, true}, {1, 2, false}, {2, 1, false}, {0, 0, false}, {3, 3, false},
    {-1, 2, true}, {2, -1, true}, {-1, -1, true}, {-1, 3, false}, {3, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plug.IsLegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;

  // Without pairs there is nothing for even -1 to match.
  const TestPlugin missing(1, nullptr, 1);
  EXPECT_FALSE(missing.IsLegalIO(-1, -1));
  EXPECT_FALSE(missing.IsLegalIO(0, 0));

  // The trailing blank adds a 0-0 pair, and that pair makes 0-0 legal here.
  const TestPlugin trailing(1, "2-2 ", 1);
  EXPECT_TRUE(trailing.IsLegalIO(0, 0));
}

TEST(PluginBase, BusLabels)
{
  // Input index 2, negative indices and a null label are all ignored. Output index 3 is accepted
  // further down, so the two setters do not share an upper limit.
  TestPlugin plug;
  plug.SetInputBusLabel(2, "Nope");
  plug.SetInputBusLabel(-1, "Nope");
  plug.SetOutputBusLabel(-1, "Nope");
  plug.SetInputBusLabel(0, nullptr);
  EXPECT_TRUE(Labels(plug.InputBusLabels()).empty());
  EXPECT_TRUE(Labels(plug.OutputBusLabels()).empty());

  plug.SetOutputBusLabel(3, "Output");           // past the end: appended
  EXPECT_EQ(Labels(plug.OutputBusLabels()), std::vector<std::string>{"Output"});

  plug.SetInputBusLabel(1, "Aux Input");         // empty list: lands at position 0
  EXPECT_EQ(Labels(plug.InputBusLabels()), std::vector<std::string>{"Aux Input"});
  plug.SetInputBusLabel(0, "Main");              // so index 0 now replaces it
  EXPECT_EQ(Labels(plug.InputBusLabels()), std::vector<std::string>{"Main"});

  // The list holds only "Main" at this point, so index 1 is appended behind it. The next call then
  // shows that replacing the first label leaves the second in place.
  plug.SetInputBusLabel(1, "Aux Input");
  plug.SetInputBusLabel(0, "Main Input");        // replaced in place
  EXPECT_EQ(Labels(plug.InputBusLabels()), (std::vector<std::string>{"Main Input", "Aux Input"}));
}

TEST(PluginBase, SetParameterFromEditorSetsRoundedValueAndReportsReceivedOne)
{
  TestPlugin plug;
  plug.InitCorvaluneParams();
  // Parameter 5 takes whole steps, so 0.7 is stored as 1.0. The host edit comes first and carries
  // the unrounded 0.7; the change hook follows and finds the stored 1.0.
  plug.SetParameterFromEditor(5, 0.7);
  EXPECT_EQ(plug.ParamAt(5)->PlainValue(), 1.0);
  EXPECT_EQ(plug.calls, (std::vector<TestPlugin::Call>{{"perform", 5, 0.7}, {"change", 5, 1.0}}));

  plug.calls.clear();
  plug.SetParameterFromEditor(7, 0.5);           // no such parameter
  plug.SetParameterFromEditor(-1, 0.5);
  EXPECT_TRUE(plug.calls.empty());
}

TEST(PluginBase, SetParameterFromEditorHoldsTheInstanceLockThroughout)
{
  // The host edit and the effect hook run under the lock, so no block on the
  // audio thread sees the new value without the effect's cache.
  struct Probe : TestPlugin
  {
    // The hooks sample the lock while they run, since it is free again once the call returns. Both
    // flags start false, so a hook that is never called fails the test too.
    bool heldInPerform = false, heldInChange = false;
    bool HeldElsewhere() { return HeldByAnotherThread(*this); }
    void PerformHostEdit(int, double) override { heldInPerform = HeldElsewhere(); }
    void OnParamChange(int) override { heldInChange = HeldElsewhere(); }
  } plug;
  plug.InitCorvaluneParams();
  plug.SetParameterFromEditor(0, 0.5);
  EXPECT_TRUE(plug.heldInPerform);
  EXPECT_TRUE(plug.heldInChange);
  EXPECT_FALSE(plug.HeldElsewhere());             // released afterwards
}

TEST(PluginBase, DefaultProcessBlockCopiesAndZeroes)
{
  // With one input and two outputs, the first output receives the copy and the second has no
  // source. The buffers start at 9 so that an output left untouched would show.
  TestPlugin plug(1, "1-2", 1);
  double in[3] = {1.0, 2.0, 3.0};
  double out0[3] = {9, 9, 9}, out1[3] = {9, 9, 9};
  double* ins[1] = {in};
  double* outs[2] = {out0, out1};
  // The qualified name calls the base version directly, whatever a derived class overrides.
  plug.PluginBase::ProcessBlock(ins, outs, 3);
  EXPECT_EQ(std::vector<double>(out0, out0 + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(out1, out1 + 3), (std::vector<double>{0, 0, 0}));

  // Input and output share one buffer here, and the samples have to survive that.
  double* same[1] = {in};
  TestPlugin mono(1, "1-1", 1);
  mono.PluginBase::ProcessBlock(same, same, 3);
  EXPECT_EQ(std::vector<double>(in, in + 3), (std::vector<double>{1, 2, 3}));
}

TEST(PluginBase, CompareStateMatchesPlainValues)
{
  TestPlugin plug;
  plug.InitCorvaluneParams();
  ByteBuffer chunk;
  const int header = 0x01020304;
  // The four header bytes stand in front of the parameters, and the start position 4 passed to
  // CompareState skips them.
  chunk.Put(&header);
  ASSERT_TRUE(plug.WriteParams(&chunk));
  EXPECT_TRUE(plug.CompareState(chunk.GetBytes(), 4));
  // Moves parameter 0 off its default, 0.8, so the saved values no longer match.
  plug.SetParameterFromEditor(0, 0.1);
  EXPECT_FALSE(plug.CompareState(chunk.GetBytes(), 4));
  EXPECT_FALSE(plug.CompareState(nullptr, 0));
}

TEST(PluginBase, HooksWithPlainDefaults)
{
  TestPlugin plug;
  // Filled with text so that the expected empty string can only come from the call.
  char name[8] = "xxxxxxx";
  EXPECT_FALSE(plug.MidiNoteName(60, name));
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(plug.HostRequestingAboutBox());
  EXPECT_FALSE(plug.IsRenderingOffline());
  EXPECT_FALSE(plug.SendSysEx(nullptr));
  plug.Reset();
  plug.OnActivate(true);

  plug.SetLatency(32);
  EXPECT_EQ(plug.Latency(), 32);
}

TEST(PluginBase, AttachEditorPushesNormalizedValuesAndRefreshPushesPlainOnes)
{
  TestPlugin plug;
  plug.InitCorvaluneParams();
  // A range of 0 to 20 keeps plain and normalized values apart: the default 5.0 is 5 / 20 = 0.25
  // normalized. Parameter 0 would not show the difference, as its 0.8 is the same in both forms.
  plug.ParamAt(1)->InitDouble("Wide", 5.0, 0.0, 20.0, 0.01, "", "", 1.0);
  plug.AttachEditor(nullptr);
  EXPECT_EQ(plug.GetEditor(), nullptr);
  plug.RefreshParamControls();                    // no editor: nothing to do

  auto* editor = new ProbeEditor(&plug);
  auto* bass = new RecordingControl(&plug, 0);
  auto* wide = new RecordingControl(&plug, 1);
  editor->AttachControl(bass);
  editor->AttachControl(wide);
  plug.AttachEditor(editor);
  EXPECT_EQ(plug.GetEditor(), editor);
  EXPECT_NE(editor->DrawSurface(), nullptr);
  EXPECT_EQ(bass->received, std::vector<double>{0.8});
  EXPECT_EQ(wide->received, std::vector<double>{0.25});
  EXPECT_EQ(bass->GetDefaultValue(), 0.8);

  plug.AttachEditor(nullptr);                     // keeps the editor
  EXPECT_EQ(plug.GetEditor(), editor);

  // The plain 10.0 reaches the control as 10 / 20 = 0.5. The refresh covers unchanged parameters
  // as well, so the other control receives 0.8 a second time.
  plug.ParamAt(1)->SetPlainValue(10.0);
  plug.RefreshParamControls();
  EXPECT_EQ(wide->received, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(bass->received, (std::vector<double>{0.8, 0.8}));
}

TEST(PluginBase, AttachedEditorIsDestroyedBeforeTheParameters)
{
  // Both variables live outside the inner block, because the editor's destructor writes to them
  // while the plug-in is being destroyed.
  bool destroyed = false;
  int paramsAtDestruction = -1;
  {
    TestPlugin plug;
    plug.InitCorvaluneParams();
    plug.AttachEditor(new ProbeEditor(&plug, &destroyed, &paramsAtDestruction));
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  // Seven parameters still counted during the editor's destruction prove that the editor goes
  // first; -1 would mean the count was never written.
  EXPECT_EQ(paramsAtDestruction, 7);
}
