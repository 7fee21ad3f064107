// The controller-state blob through the bundle: seven little-endian doubles
// and a 32-bit bypass word, written and read with streams that misbehave.
#include <cmath>
#include <cstring>
#include <limits>

#include "MemoryStream.h"
#include "Rendering.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testhost::MemoryStream;

// Plain values in blob order, where index i belongs to the parameter with id i; a fresh instance
// stores these.
const std::vector<double> kDefaults = {0.8, 0.4, 0.7, 0.5, 0.5, 0.0, 1.0};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The host bypass, read back through the parameter that reports it.
bool hostBypass(const Instance& plugin)
{
  return plugin.normalized(kBypassId) == 1.0;
}

// Sends the bypass as a parameter change without audio. prepare clears the bypass, so it has to
// come before the flush. An ASSERT that fails here ends only this helper, not the calling test.
void setHostBypass(Instance& plugin)
{
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kBypassId, 1.0);
  ASSERT_EQ(plugin.processor().prepare(2, kSample64, 64, 48000.0), kResultOk);
  ASSERT_EQ(plugin.processor().flush(changes.get()), kResultOk);
  ASSERT_TRUE(hostBypass(plugin));
}

// Pins the layout: seven values of 8 bytes make 56 in the first write, and the 4-byte bypass word
// follows in the second.
TEST(ControllerState, TheDefaultBlobIsSixtyKnownBytesWrittenInTwoCalls)
{
  ASSERT_INSTANCE(plugin);
  auto stream = testhost::makeHostObject<MemoryStream>();
  ASSERT_EQ(plugin->controller()->getState(stream.get()), kResultOk);
  // Literal bytes check the order within a value without going through blobOf.
  const std::vector<std::uint8_t> firstValue = {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xE9, 0x3F};
  // The size is asserted first because std::equal reads eight bytes from the stream's buffer
  // without checking its length.
  ASSERT_EQ(stream->bytes().size(), 60u);
  EXPECT_TRUE(std::equal(firstValue.begin(), firstValue.end(), stream->bytes().begin()));
  EXPECT_EQ(stream->bytes(), blobOf(kDefaults, 0));
  const auto writes = stream->callsOf(MemoryStream::CallKind::write);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].requested, 56);
  EXPECT_EQ(writes[1].requested, 4);
}

// Values such as 1.0 / 3.0 have no exact binary form, so narrowing to float during the restore
// would show when the two blobs are compared.
TEST(ControllerState, ARoundTripRestoresEveryBitAndTheBypass)
{
  ASSERT_INSTANCE(source);
  const std::vector<std::pair<ParamID, double>> values = {
    {kBass, 0.1234567890123}, {kMid, 1.0 / 3.0}, {kTreble, 0.0}, {kSpeed, 0.987654321},
    {kDepth, 0.7777777777}, {kAmpBypass, 1.0}, {kTremoloBypass, 0.0}};
  for (const auto& [id, value] : values)
    ASSERT_EQ(source->controller()->setParamNormalized(id, value), kResultOk);
  setHostBypass(*source);
  const auto blob = source->state();
  ASSERT_EQ(blob.size(), 60u);

  ASSERT_INSTANCE(copy);
  auto stream = testhost::makeHostObject<MemoryStream>(blob);
  EXPECT_EQ(copy->controller()->setState(stream.get()), kResultOk);
  EXPECT_EQ(copy->state(), blob);
  EXPECT_TRUE(hostBypass(*copy));
  for (const auto& [id, value] : values)
    EXPECT_EQ(copy->normalized(id), source->normalized(id)) << id;

  // The restored values reach the sound before the next block.
  ChainModel model(48000.0);
  // The model gets the plain values decoded from the blob, the same numbers the copy restored. It
  // is never told of the bypass, so the copy must have its own cleared by prepare before the two
  // are compared.
  const auto plains = plainsOf(blob);
  for (int i = 0; i < kParamCount; ++i)
    model.restorePlain(i, plains[static_cast<size_t>(i)]);
  ASSERT_EQ(copy->processor().prepare(2, kSample64, 256, 48000.0), kResultOk);  // clears the host bypass
  const auto input = testSignal<double>(2, 1000, 31);
  Signal<double> output;
  ASSERT_EQ(pluginRender(*copy, input, output, {256}, false), kResultOk);
  EXPECT_TRUE(sameBits(output, modelRender(model, input, {256})));
}

// Stored values are clamped one by one to their parameter's range, and a NaN gives way to that
// parameter's default. The rows show the limits: the fourth value runs from 0.01 to 1, the fifth
// from 0 to 2, the others from 0 to 1.
TEST(ControllerState, StoredValuesComeBackInsideTheirRanges)
{
  struct Row
  {
    const char* name;
    std::vector<double> stored;
    std::vector<double> restored;
  };
  const Row rows[] = {
    {"above the range", {1.5, 2.0, 9.0, 3.0, 3.5, 4.0, 2.0}, {1.0, 1.0, 1.0, 1.0, 2.0, 1.0, 1.0}},
    {"below the range", {-1.0, -0.1, -5.0, 0.0, -2.0, -1.0, -3.0}, {0.0, 0.0, 0.0, 0.01, 0.0, 0.0, 0.0}},
    {"infinite", {kInf, -kInf, kInf, -kInf, kInf, -kInf, kInf}, {1.0, 0.0, 1.0, 0.01, 2.0, 0.0, 1.0}},
    {"not a number: the defaults", {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}, kDefaults},
    {"negative not a number", {-kNaN, 0.5, -kNaN, 0.5, -kNaN, -kNaN, 0.0}, {0.8, 0.5, 0.7, 0.5, 0.5, 0.0, 0.0}},
    {"fractional switches stay as stored", {0.5, 0.5, 0.5, 0.5, 0.5, 0.7, 0.3}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.7, 0.3}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Each row gets a new instance, so nothing restored by an earlier row can pass for a default.
    ASSERT_INSTANCE(plugin);
    EXPECT_EQ(plugin->restore(blobOf(row.stored, 0)), kResultOk);
    EXPECT_EQ(plainsOf(plugin->state()), row.restored);
    for (int i = 0; i < kParamCount; ++i)
    {
      const double normalized = plugin->normalized(static_cast<ParamID>(i));
      EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0) << i << ": " << normalized;
    }
  }
}

// A switch restored as 0.7 counts as 0 (the stage runs); one restored as not a
// number is the default and never freezes the output.
TEST(ControllerState, RestoredSwitchesCountByTheirWholePart)
{
  // 0.7 has the whole part 0, NaN falls back to the default 1.0, and 1.0 stays 1, so the last two
  // passes use the same switch setting.
  for (const double tremoloSwitch : {0.7, kNaN, 1.0})
  {
    SCOPED_TRACE(tremoloSwitch);
    ASSERT_INSTANCE(plugin);
    const std::vector<double> stored = {0.3, 0.6, 0.9, 0.9, 1.5, 0.2, tremoloSwitch};
    ASSERT_EQ(plugin->restore(blobOf(stored, 0)), kResultOk);
    ChainModel model(44100.0);
    // The model gets the raw stored numbers, NaN included, so it has to reach the same switch
    // settings on its own for the bits to agree.
    for (int i = 0; i < kParamCount; ++i)
      model.restorePlain(i, stored[static_cast<size_t>(i)]);
    ASSERT_EQ(plugin->processor().prepare(2, kSample32, 512, 44100.0), kResultOk);
    const auto floatInput = testSignal<float>(2, 1200, 41);
    Signal<float> output;
    ASSERT_EQ(pluginRender(*plugin, floatInput, output, {512}, true), kResultOk);
    EXPECT_TRUE(sameBits(output, modelRender(model, floatInput, {512})));
  }
}

// A value is restored only when all its 8 bytes arrive: 30 bytes carry three values and 6 spare
// bytes, so the fourth keeps its 0.5. A bypass read that succeeds with no bytes clears the bypass,
// while one that fails leaves it set and makes setState fail.
TEST(ControllerState, ShortStreamsKeepTheValuesTheyDoNotCarry)
{
  const std::vector<double> stored = {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 0.0};
  const auto full = blobOf(stored, 1);
  struct Row
  {
    const char* name;
    size_t bytes;
    tresult endResult;  // what a read at the end of the stream answers
    tresult result;
    std::vector<double> restored;
    bool bypass;
  };
  // Each instance starts with the host bypass set.
  const Row rows[] = {
    {"values only, empty read answers ok", 56, kResultOk, kResultOk, stored, false},
    {"values only, empty read fails", 56, kResultFalse, kResultFalse, stored, true},
    {"two values", 16, kResultOk, kResultOk, {0.1, 0.2, 0.7, 0.5, 0.5, 0.0, 1.0}, false},
    // A value the stream stops inside keeps its current value whole.
    {"thirty bytes", 30, kResultOk, kResultOk, {0.1, 0.2, 0.3, 0.5, 0.5, 0.0, 1.0}, false},
    {"values and half a word", 58, kResultOk, kResultOk, stored, true},
    {"empty stream", 0, kResultOk, kResultOk, kDefaults, false},
    {"empty stream that fails at its end", 0, kResultFalse, kResultFalse, kDefaults, true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    ASSERT_INSTANCE(plugin);
    // Starting with the bypass set tells a cleared one from one that was kept; from the unset
    // state both would look the same.
    setHostBypass(*plugin);
    auto stream = testhost::makeHostObject<MemoryStream>(
      std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(row.bytes)));
    stream->setResultAtEnd(row.endResult);
    EXPECT_EQ(plugin->controller()->setState(stream.get()), row.result);
    EXPECT_EQ(plainsOf(plugin->state()), row.restored);
    EXPECT_EQ(hostBypass(*plugin), row.bypass);
  }
}

// The blob's word is 0, so reading it would clear the bypass; finding it still set shows that the
// failed read changed nothing. Reads are counted from 0, and the values taken by the first one
// stay restored.
TEST(ControllerState, AFailedSecondReadKeepsTheValuesAndTheBypass)
{
  ASSERT_INSTANCE(plugin);
  setHostBypass(*plugin);
  const std::vector<double> stored = {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 0.0};
  auto stream = testhost::makeHostObject<MemoryStream>(blobOf(stored, 0));
  stream->failRead(1);
  EXPECT_EQ(plugin->controller()->setState(stream.get()), kResultFalse);
  EXPECT_EQ(plainsOf(plugin->state()), stored);
  EXPECT_TRUE(hostBypass(*plugin));
}

// The 12 extra bytes bring the stream to 72, and the final position shows that none past the
// sixtieth is consumed.
TEST(ControllerState, ALongStreamIsReadUpToItsSixtiethByte)
{
  ASSERT_INSTANCE(plugin);
  const std::vector<double> stored = {0.9, 0.8, 0.7, 0.6, 0.5, 0.0, 0.0};
  auto bytes = blobOf(stored, 7);
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  auto stream = testhost::makeHostObject<MemoryStream>(bytes);
  EXPECT_EQ(plugin->controller()->setState(stream.get()), kResultOk);
  EXPECT_EQ(stream->position(), 60);
  EXPECT_EQ(plainsOf(plugin->state()), stored);
  EXPECT_TRUE(hostBypass(*plugin));  // any non-zero word sets it
}

TEST(ControllerState, AMissingStreamIsRefused)
{
  ASSERT_INSTANCE(plugin);
  EXPECT_EQ(plugin->controller()->getState(nullptr), kResultFalse);
  EXPECT_EQ(plugin->controller()->setState(nullptr), kResultFalse);
  EXPECT_EQ(plainsOf(plugin->state()), kDefaults);
}

// A write that fails is not success: the host would store a blob that never
// made it into its project.
TEST(ControllerState, AFailedWriteIsNotReportedAsSuccess)
{
  // Write 0 carries the values, write 1 the bypass word. The test asks for a result other than
  // kResultOk, not for a particular error.
  for (int failedWrite : {0, 1})
  {
    SCOPED_TRACE(failedWrite);
    ASSERT_INSTANCE(plugin);
    auto stream = testhost::makeHostObject<MemoryStream>();
    stream->failWrite(failedWrite);
    EXPECT_NE(plugin->controller()->getState(stream.get()), kResultOk);
  }
}

// When the read of the values fails, the next read would take the bypass word
// from the first value's bytes.
TEST(ControllerState, AFailedFirstReadRestoresNothing)
{
  ASSERT_INSTANCE(plugin);
  auto stream = testhost::makeHostObject<MemoryStream>(blobOf({0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 0.0}, 0));
  // The stored 0.1 begins with non-zero bytes, so a bypass word taken from them would read as set
  // and fail the last check.
  stream->failRead(0);
  EXPECT_NE(plugin->controller()->setState(stream.get()), kResultOk);
  EXPECT_EQ(plainsOf(plugin->state()), kDefaults);
  EXPECT_FALSE(hostBypass(*plugin));
}

// The two state calls of a host: the controller's and the component's, which
// carry the same blob.
struct StateSide
{
  const char* name;
  tresult (*get)(Instance&, IBStream*);
  tresult (*set)(Instance&, IBStream*);
};
const StateSide kStateSides[] = {
  {"controller", [](Instance& p, IBStream* s) { return p.controller()->getState(s); },
   [](Instance& p, IBStream* s) { return p.controller()->setState(s); }},
  {"component", [](Instance& p, IBStream* s) { return p.component()->getState(s); },
   [](Instance& p, IBStream* s) { return p.component()->setState(s); }},
};

// A stream may move fewer bytes a call than asked, on every call: the state
// still goes out and comes back whole, the bypass word included.
TEST(StateStreams, StreamsThatMoveAFewBytesACallCarryTheWholeState)
{
  const std::vector<double> stored = {0.1, 0.2, 0.3, 0.4, 1.5, 1.0, 0.0};
  for (const StateSide& side : kStateSides)
  {
    for (const int32 perCall : {1, 7, 8, 13})
    {
      SCOPED_TRACE(testing::Message() << side.name << ", " << perCall << " bytes a call");
      ASSERT_INSTANCE(source);
      ASSERT_EQ(source->restore(blobOf(stored, 1)), kResultOk);
      auto saved = testhost::makeHostObject<MemoryStream>();
      saved->limitEveryWrite(perCall);
      EXPECT_EQ(side.get(*source, saved.get()), kResultOk);
      EXPECT_EQ(saved->bytes(), blobOf(stored, 1));

      // Saved without the host bypass, loaded into an instance that has it on.
      ASSERT_INSTANCE(target);
      setHostBypass(*target);
      auto loaded = testhost::makeHostObject<MemoryStream>(blobOf(stored, 0));
      loaded->limitEveryRead(perCall);
      EXPECT_EQ(side.set(*target, loaded.get()), kResultOk);
      EXPECT_EQ(plainsOf(target->state()), stored);
      EXPECT_FALSE(hostBypass(*target));
      EXPECT_EQ(loaded->position(), 60);
    }
  }
}

// A stream that ends or fails part-way keeps to the rules of a short or a
// failed stream, whatever it delivered a call.
TEST(StateStreams, PiecewiseStreamsThatEndOrFailEarly)
{
  const std::vector<double> stored = {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 0.0};
  for (const StateSide& side : kStateSides)
  {
    SCOPED_TRACE(side.name);
    {
      // Thirty bytes, seven a call: three whole values, then nothing more.
      ASSERT_INSTANCE(plugin);
      setHostBypass(*plugin);
      const auto blob = blobOf(stored, 1);
      auto stream = testhost::makeHostObject<MemoryStream>(std::vector<std::uint8_t>(blob.begin(), blob.begin() + 30));
      stream->limitEveryRead(7);
      EXPECT_EQ(side.set(*plugin, stream.get()), kResultOk);
      EXPECT_EQ(plainsOf(plugin->state()), (std::vector<double> {0.1, 0.2, 0.3, 0.5, 0.5, 0.0, 1.0}));
      EXPECT_FALSE(hostBypass(*plugin));
    }
    {
      // The values' third read fails: nothing is restored, the bypass stays.
      ASSERT_INSTANCE(plugin);
      setHostBypass(*plugin);
      auto stream = testhost::makeHostObject<MemoryStream>(blobOf(stored, 0));
      stream->limitEveryRead(7);
      stream->failRead(2);
      EXPECT_EQ(side.set(*plugin, stream.get()), kResultFalse);
      EXPECT_EQ(plainsOf(plugin->state()), kDefaults);
      EXPECT_TRUE(hostBypass(*plugin));
    }
  }
}

// A stream that keeps fewer bytes than the state has, and says so, has not
// saved it.
TEST(StateStreams, AStreamThatKeepsLessThanTheStateFailsTheSave)
{
  for (const StateSide& side : kStateSides)
  {
    for (const auto& [capacity, result] : {std::pair {30, kResultFalse}, std::pair {56, kResultFalse},
                                           std::pair {58, kResultFalse}, std::pair {60, kResultOk}})
    {
      SCOPED_TRACE(testing::Message() << side.name << ", " << capacity << " bytes kept");
      ASSERT_INSTANCE(plugin);
      auto stream = testhost::makeHostObject<MemoryStream>();
      stream->setCapacity(capacity);
      EXPECT_EQ(side.get(*plugin, stream.get()), result);
    }
  }
}

}  // namespace
}  // namespace bundle
