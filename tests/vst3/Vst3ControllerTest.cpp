// The controller state blob and the parameter calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Vst3TestSupport.h"

using namespace vst3test;

namespace {

using PlugPtr = std::unique_ptr<TestPlug, PlugDeleter>;

// The result of initialize is not checked here, so a failure shows only in the assertions of the
// calling test. The null host context is enough for the state and parameter calls below.
PlugPtr MakeInitialized(const PlugShape& shape = PlugShape())
{
  PlugPtr plug(new TestPlug(shape));
  plug->initialize(nullptr);
  return plug;
}

// Lays out a stored state by hand: the doubles in index order, then the bypass word. Seven values
// give 7 * 8 + 4 = 60 bytes, and an empty list gives the word alone. Nothing is checked or
// clamped, so a test can store NaN or values out of range.
TestStream BlobOf(const std::vector<double>& values, int32 bypassWord)
{
  TestStream s;
  for (double v : values) s.PutDouble(v);
  s.PutInt(bypassWord);
  return s;
}

// Plain values in index order, not normalized ones. Index 4 shows the difference: its plain
// default 0.5 in a range of 0 to 2 is 0.25 when normalized.
const std::vector<double> kDefaults = {0.8, 0.4, 0.7, 0.5, 0.5, 0.0, 1.0};

} // namespace

TEST(ControllerState, FreshInstanceWritesSixtyBytesInTwoWrites)
{
  PlugPtr plug = MakeInitialized();
  TestStream stream;
  IEditController* controller = plug.get();
  ASSERT_EQ(controller->getState(&stream), kResultOk);
  // All seven doubles go out in one write of 7 * 8 = 56 bytes, and the bypass word follows in a
  // second one of 4. A host's stream sees these sizes, so splitting or merging the writes fails
  // here.
  EXPECT_EQ(stream.writeSizes, (std::vector<int32>{56, 4}));
  ASSERT_EQ(stream.bytes.size(), 60u);
  // Literal bytes pin the byte order of the stored double. The loop below cannot do that, because
  // it copies the bytes back in the machine's own order.
  const unsigned char bass[8] = {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xE9, 0x3F};
  EXPECT_EQ(std::memcmp(stream.bytes.data(), bass, 8), 0);
  EXPECT_EQ(std::memcmp(stream.bytes.data() + 56, "\0\0\0\0", 4), 0);
  for (size_t i = 0; i < kDefaults.size(); ++i)
  {
    double v;
    std::memcpy(&v, stream.bytes.data() + 8 * i, 8);
    EXPECT_EQ(v, kDefaults[i]) << i;
  }
}

TEST(ControllerState, RoundTripRestoresValuesBypassAndRunsEveryHook)
{
  PlugPtr source = MakeInitialized();
  // Three values and the bypass flag move away from their defaults, so a target that merely kept
  // its fresh state would fail the comparison. Index 4 at 0.9 normalized is 1.8 plain.
  source->setParamNormalized(0, 0.123);
  source->setParamNormalized(4, 0.9);
  source->setParamNormalized(5, 1.0);
  source->SetHostBypass(true);
  TestStream stream;
  ASSERT_EQ(source->getEditorState(&stream), kResultOk);
  // Offset 56 is the first byte behind the seven doubles, which makes it the first byte of the
  // bypass word.
  EXPECT_EQ(stream.bytes[56], 1);

  PlugPtr target = MakeInitialized();
  // Notices from initialize are dropped, so the list checked below holds only what setState
  // caused.
  target->paramChanges.clear();
  IEditController* controller = target.get();
  ASSERT_EQ(controller->setState(&stream), kResultOk);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(target->Plain(i), source->Plain(i)) << i;
  EXPECT_TRUE(target->IsHostBypassed());
  // The hook runs once for each index in ascending order, also for those whose value did not
  // change, such as 1, 2, 3 and 6.
  EXPECT_EQ(target->paramChanges, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(stream.readCalls, 2);
}

TEST(ControllerState, ShortLongAndFailingStreams)
{
  // Each value differs from the default at its index, so a value that was not restored is noticed.
  const std::vector<double> stored = {0.1, 0.2, 0.3, 0.4, 0.6, 1.0, 0.0};
  const struct
  {
    const char* what;
    bool withWord;
    // Number of the read call that fails, counted from 1; 0 lets all of them succeed. Call 2 is
    // the one for the bypass word, after the single read of the doubles.
    int failRead;
    bool extraBytes;
    tresult result;
    bool bypassAfter;  // the flag starts set
  } rows[] = {
    {"full blob", true, 0, false, kResultOk, false},
    {"longer stream: the rest stays unread", true, 0, true, kResultOk, false},
    {"word missing but read answers OK", false, 0, false, kResultOk, false},
    {"word read fails", false, 2, false, kResultFalse, true},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    PlugPtr plug = MakeInitialized();
    // Starting from a set flag tells a word taken as 0 from a word that was not applied. A missing
    // word under a successful read clears the flag, while a failed read leaves it set.
    plug->SetHostBypass(true);
    TestStream stream;
    for (double v : stored) stream.PutDouble(v);
    if (row.withWord) stream.PutInt(0);
    if (row.extraBytes) stream.PutDouble(99.0);
    stream.failReadNumber = row.failRead;
    plug->paramChanges.clear();
    EXPECT_EQ(plug->setEditorState(&stream), row.result);
    // The values are checked in the failing row too: they are applied before the word is read, so
    // kResultFalse does not mean that nothing changed.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(plug->Plain(i), stored[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(plug->paramChanges.size(), 7u);
    EXPECT_EQ(plug->IsHostBypassed(), row.bypassAfter);
    // Reading stops after 56 + 4 = 60 bytes, so whatever a host or a longer blob puts behind them
    // is left alone.
    if (row.extraBytes) { EXPECT_EQ(stream.pos, 60u); }
  }

  // A stream that runs out inside the chunk: the rest keeps the current values.
  PlugPtr plug = MakeInitialized();
  // Index 6 leaves its default of 1.0, so the last check can tell a kept current value from a
  // return to the default.
  plug->setParamNormalized(6, 0.0);
  TestStream partial;
  // Two doubles are 16 of the 56 bytes. Indices 0 and 1 are restored and the call still answers
  // kResultOk.
  partial.PutDouble(0.5);
  partial.PutDouble(0.6);
  EXPECT_EQ(plug->setEditorState(&partial), kResultOk);
  EXPECT_EQ(plug->Plain(0), 0.5);
  EXPECT_EQ(plug->Plain(1), 0.6);
  EXPECT_EQ(plug->Plain(2), 0.7);
  EXPECT_EQ(plug->Plain(6), 0.0);
}

TEST(ControllerState, DamagedValuesNeverLeaveTheRange)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    int param;
    double stored;
    // Expected plain value. Finite values and infinities are clamped to the parameter's range, so
    // 3.5 becomes 2.0 at index 4 and 0.0 becomes 0.01 at index 3. NaN has no nearest limit and
    // gives the default, such as 0.8 at index 0.
    double restored;
  } rows[] = {
    {4, 3.5, 2.0},  {3, 0.0, 0.01}, {0, nan, 0.8},  {6, nan, 1.0},
    {1, inf, 1.0},  {2, -inf, 0.0}, {4, -nan, 0.5},
  };
  for (const auto& row : rows)
  {
    PlugPtr plug = MakeInitialized();
    std::vector<double> values = kDefaults;
    values[static_cast<size_t>(row.param)] = row.stored;
    if (row.param != 0) values[0] = 0.3;  // another value still restores normally
    TestStream stream = BlobOf(values, 0);
    EXPECT_EQ(plug->setEditorState(&stream), kResultOk);
    EXPECT_EQ(plug->Plain(row.param), row.restored) << row.param << " " << row.stored;
    if (row.param != 0) { EXPECT_EQ(plug->Plain(0), 0.3); }
  }
}

TEST(ControllerState, RefusalsReadAndWriteNothing)
{
  PlugPtr plug = MakeInitialized();
  EXPECT_EQ(plug->getEditorState(nullptr), kResultFalse);
  EXPECT_EQ(plug->setEditorState(nullptr), kResultFalse);

  PlugShape empty;
  empty.corvaluneParams = false;
  PlugPtr none = MakeInitialized(empty);
  TestStream stream = BlobOf({}, 1);
  // Without parameters the call is refused before the first read, so the stored word of 1 never
  // reaches the bypass flag.
  EXPECT_EQ(none->setEditorState(&stream), kResultFalse);
  EXPECT_EQ(stream.readCalls, 0);
  EXPECT_FALSE(none->IsHostBypassed());

  TestStream out;
  EXPECT_EQ(none->getEditorState(&out), kResultOk);
  // Writing still works without parameters: an empty write stands where the values would be, and
  // the word follows it.
  EXPECT_EQ(out.writeSizes, (std::vector<int32>{0, 4}));
}

TEST(ParameterCalls, OwnHostAndUnknownIDs)
{
  PlugPtr plug = MakeInitialized();
  const ParamID bpas = Vst3Plugin::kBypassParamID, prst = Vst3Plugin::kPresetParamID;

  // getParamNormalized
  const struct { ParamID id; double value; } reads[] = {
    {0, 0.8}, {3, 49.0 / 99.0}, {4, 0.25}, {6, 1.0}, {bpas, 0.0}, {prst, 0.0}, {7, 0.0}, {0xFFFFFFFF, 0.0}};
  // Expected values are normalized. Index 3 runs from 0.01 to 1, so its default of 0.5 gives 0.49
  // / 0.99 = 49 / 99. Unknown IDs answer 0.0.
  for (const auto& r : reads) EXPECT_DOUBLE_EQ(plug->getParamNormalized(r.id), r.value) << r.id;
  plug->SetHostBypass(true);
  EXPECT_EQ(plug->getParamNormalized(bpas), 1.0);

  // plainParamToNormalized and normalizedParamToPlain
  const struct { ParamID id; double in, toNormalized, toPlain; } conversions[] = {
    {3, 0.0, 0.0, 0.01}, {4, 1.0, 0.5, 2.0}, {4, 5.0, 1.0, 10.0}, {bpas, 0.7, 0.7, 1.0},
    {prst, 0.5, 0.5, 0.5}, {9, 0.7, 0.7, 0.7}};
  // Each input is used in both directions. For index 4, 5.0 is clamped to 1.0 on the way to
  // normalized, but becomes 5.0 * 2 = 10.0 on the way to plain without a clamp. The unknown ID 9
  // passes the value through both ways.
  for (const auto& c : conversions)
  {
    EXPECT_DOUBLE_EQ(plug->plainParamToNormalized(c.id, c.in), c.toNormalized) << c.id;
    EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(c.id, c.in), c.toPlain) << c.id;
  }

  // getParamStringByValue
  const struct { ParamID id; double value; tresult result; const char* text; } texts[] = {
    {0, 0.8, kResultOk, "0.80"}, {4, 0.5, kResultOk, "1.00"}, {5, 1.0, kResultOk, "1"},
    {5, 0.7, kResultOk, "0"},   {bpas, 1.0, kResultFalse, "untouched"},
    {prst, 0.0, kResultFalse, "untouched"}, {7, 0.0, kResultFalse, "untouched"}};
  for (const auto& t : texts)
  {
    String128 buffer{};
    // The marker text shows that a refused call leaves the host's buffer as it was.
    UString(buffer, 128).fromAscii("untouched");
    EXPECT_EQ(plug->getParamStringByValue(t.id, t.value, buffer), t.result) << t.id;
    EXPECT_EQ(Ascii(buffer), t.text) << t.id;
  }

  // getParamValueByString
  const struct { ParamID id; const char* text; tresult result; double value; } parses[] = {
    {0, "0.8", kResultOk, 0.8}, {4, "0.5 %", kResultOk, 0.25}, {bpas, "on", kResultOk, 1.0},
    {7, "0.5", kResultFalse, -1.0}};
  for (const auto& p : parses)
  {
    String128 buffer{};
    UString(buffer, 128).fromAscii(p.text);
    // A marker outside 0 to 1, so a refused call that still wrote a result would be seen. The text
    // is a plain value: "0.5 %" for index 4 gives 0.5 / 2 = 0.25, with the unit ignored.
    double value = -1.0;
    EXPECT_EQ(plug->getParamValueByString(p.id, buffer, value), p.result) << p.id;
    EXPECT_DOUBLE_EQ(value, p.value) << p.id;
  }
  double value = -1.0;
  EXPECT_EQ(plug->getParamValueByString(bpas, nullptr, value), kResultFalse);
}

TEST(ParameterCalls, SetParamNormalizedChangesOnlyTheStoredValue)
{
  PlugPtr plug = MakeInitialized();
  plug->paramChanges.clear();
  EXPECT_EQ(plug->setParamNormalized(0, 0.25), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.25);
  EXPECT_TRUE(plug->paramChanges.empty());  // the effect's cache is not told

  const ParamID refused[] = {Vst3Plugin::kPresetParamID, 7, 0xFFFFFFFF};
  for (ParamID id : refused) EXPECT_EQ(plug->setParamNormalized(id, 1.0), kResultFalse) << id;
  // The refused IDs must not fall through to the bypass flag or to a parameter of the instance.
  EXPECT_FALSE(plug->IsHostBypassed());
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.25);

  // The host bypass is set from the controller side as by automation.
  EXPECT_EQ(plug->setParamNormalized(Vst3Plugin::kBypassParamID, 1.0), kResultOk);
  EXPECT_TRUE(plug->IsHostBypassed());
  EXPECT_EQ(plug->getParamNormalized(Vst3Plugin::kBypassParamID), 1.0);
}
