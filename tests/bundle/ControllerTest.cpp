// The edit controller as the host sees it: the nine host parameters, the
// parameter calls for own and foreign IDs, their texts, and the units.
#include <cmath>
#include <cstring>

#include "BundleFixture.h"
#include "ChainModel.h"
#include "CommaLocale.h"
#include "MemoryStream.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A row's position is the index the host passes to getParameterInfo, and its id is what the other
// calls take. The two host-level entries come first, so own parameter 0 sits at index 2. The loop
// reads each row both ways, by index for the info and by ID for the current value.
TEST(HostParameters, TheNineEntriesInOrder)
{
  struct Row
  {
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    // Normalised, not plain: Depth's plain default of 0.5 in the range 0 to 2 becomes 0.25. The
    // comparison below is exact, so Speed's default is written as its arithmetic, (0.5 - 0.01) /
    // 0.99, and not as a rounded decimal.
    double defaultValue;
    int32 flags;
  };
  const Row rows[] = {
    {kPresetId, "Preset", "", 1, 0.0, 0x8000},
    {kBypassId, "Bypass", "", 1, 0.0, 0x10009},
    {0, "Bass", "%", 0, 0.8, 1},
    {1, "Mid", "%", 0, 0.4, 1},
    {2, "Treble", "%", 0, 0.7, 1},
    {3, "Speed", "%", 0, std::pow((0.5 - 0.01) / (1.0 - 0.01), 1.0 / 1.0), 1},
    {4, "Depth", "%", 0, 0.25, 1},
    {5, "Amp Bypass", "", 1, 0.0, 1},
    {6, "Tremolo Bypass", "", 1, 1.0, 1},
  };
  ASSERT_INSTANCE(plugin);
  IEditController* controller = plugin->controller();
  ASSERT_EQ(controller->getParameterCount(), 9);
  for (int32 i = 0; i < 9; ++i)
  {
    const Row& row = rows[i];
    SCOPED_TRACE(row.title);
    // Cleared for every row, so that a field left unwritten cannot pass with the previous row's
    // value.
    ParameterInfo info {};
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
    EXPECT_EQ(info.id, row.id);
    EXPECT_EQ(toUtf8(info.title), row.title);
    EXPECT_EQ(toUtf8(info.units), row.units);
    EXPECT_EQ(toUtf8(info.shortTitle), "");
    EXPECT_EQ(info.stepCount, row.stepCount);
    EXPECT_EQ(info.defaultNormalizedValue, row.defaultValue);
    EXPECT_EQ(info.flags, row.flags);
    EXPECT_EQ(info.unitId, 0);
    // The current value starts at the default.
    EXPECT_EQ(controller->getParamNormalized(row.id), row.id == kPresetId ? 0.0 : row.defaultValue);
  }
  ParameterInfo info {};
  // One past the end and one before the start. Any result but kResultOk will do here.
  EXPECT_NE(controller->getParameterInfo(9, info), kResultOk);
  EXPECT_NE(controller->getParameterInfo(-1, info), kResultOk);
}

// The call table for IDs that are not own parameters.
TEST(ParameterCalls, ForeignIdsAreAnsweredWithoutEffect)
{
  ASSERT_INSTANCE(plugin);
  IEditController* controller = plugin->controller();
  // Taken before the calls and compared at the end, to catch a call that reports failure but still
  // changes a value.
  const auto before = plugin->state();
  // 7 is the first ID after the own ones, 0 to 6. 0xFFFFFFFF turns into -1 as a signed index,
  // which a check of the upper bound alone would let through.
  for (const ParamID id : {kPresetId, kBypassId, ParamID {7}, ParamID {0xFFFFFFFF}, ParamID {0x12345678}})
  {
    SCOPED_TRACE(id);
    // Setting the bypass would succeed, make the read below give 1.0 and change the state that is
    // compared at the end.
    if (id != kBypassId)  // which the controller sets
    {
      EXPECT_EQ(controller->setParamNormalized(id, 1.0), kResultFalse);
    }
    EXPECT_EQ(controller->getParamNormalized(id), 0.0);
    // The value comes back as it went in. An own parameter would be scaled: for Depth, 0.7 would
    // give 0.35.
    EXPECT_EQ(controller->plainParamToNormalized(id, 0.7), 0.7);
    String128 text;
    // The marks show whether a refused call wrote to the host's buffer; the first and the last
    // position are checked.
    std::fill(std::begin(text), std::end(text), TChar('#'));
    EXPECT_EQ(controller->getParamStringByValue(id, 1.0, text), kResultFalse);
    EXPECT_EQ(text[0], TChar('#'));
    EXPECT_EQ(text[127], TChar('#'));
  }
  // The bypass ID is left out because it does read texts, "on" and "off".
  for (const ParamID id : {ParamID {7}, ParamID {0xFFFFFFFF}})
  {
    EXPECT_EQ(controller->normalizedParamToPlain(id, 0.3), 0.3);
    ParamValue value = -1.0;
    const std::u16string text = u"0.5";
    EXPECT_EQ(controller->getParamValueByString(id, const_cast<TChar*>(text.c_str()), value), kResultFalse);
  }
  EXPECT_EQ(plugin->state(), before);
}

TEST(ParameterCalls, OwnIdsReadAndWriteTheStoredValue)
{
  ASSERT_INSTANCE(plugin);
  IEditController* controller = plugin->controller();
  EXPECT_EQ(controller->setParamNormalized(kBass, 0.25), kResultOk);
  EXPECT_EQ(controller->getParamNormalized(kBass), 0.25);
  EXPECT_EQ(controller->setParamNormalized(kDepth, 0.333), kResultOk);
  // The blob stores plain values, so a normalised 0.333 appears as 0.666. The expected value
  // repeats the range arithmetic to match exactly.
  EXPECT_EQ(plainsOf(plugin->state())[kDepth], 2.0 * std::pow(0.333, 1.0) + 0.0);  // not rounded to the step
  EXPECT_EQ(controller->setParamNormalized(kAmpBypass, 0.7), kResultOk);
  // The range is 0 to 1, so 0.7 is rounded as floor(0.7 + 0.5) = 1.
  EXPECT_EQ(plainsOf(plugin->state())[kAmpBypass], 1.0);  // an integer rounds to its step

  // Used in both directions: the first loop feeds the plain value and expects the normalised one,
  // the second does the reverse.
  struct Row
  {
    ParamID id;
    double plain;
    double normalized;
  };
  // Plain values are clamped to the range before scaling: Speed 0.0 lies below its minimum of 0.01
  // and gives 0, Depth 5.0 is cut to 2.0 and gives 1. The opposite direction takes Depth 1.5 to
  // 3.0, beyond the maximum.
  for (const Row row : {Row {kSpeed, 0.0, 0.0}, Row {kDepth, 1.0, 0.5}, Row {kDepth, 5.0, 1.0}, Row {kBass, -1.0, 0.0},
                        Row {kTremoloBypass, 1.0, 1.0}})
    EXPECT_EQ(controller->plainParamToNormalized(row.id, row.plain), row.normalized) << row.id << " " << row.plain;

  // Not clamped on the way back.
  for (const Row row : {Row {kDepth, 0.5, 0.25}, Row {kDepth, 3.0, 1.5}, Row {kSpeed, 1.0, 1.0}})
    EXPECT_EQ(controller->normalizedParamToPlain(row.id, row.normalized), row.plain) << row.id;
}

TEST(ParameterCalls, TheBypassParameterFollowsTheHostBypass)
{
  ASSERT_INSTANCE(plugin);
  ASSERT_EQ(plugin->processor().prepare(2, kSample64, 64, 48000.0), kResultOk);
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  // Read back as 1.0 and not 0.75, since the bypass is kept as a switch.
  changes->add(kBypassId, 0.75);
  ASSERT_EQ(plugin->processor().flush(changes.get()), kResultOk);
  EXPECT_EQ(plugin->normalized(kBypassId), 1.0);
  // The controller side sets it as automation does, above one half.
  for (const auto& [value, bypassed] : {std::pair {0.5, false}, std::pair {0.51, true}, std::pair {0.0, false}})
  {
    // The flush left the bypass on, so the first value, 0.5, has to switch it off and not merely
    // leave it alone. 0.51 then switches it on and 0.0 off again.
    SCOPED_TRACE(value);
    EXPECT_EQ(plugin->controller()->setParamNormalized(kBypassId, value), kResultOk);
    EXPECT_EQ(plugin->normalized(kBypassId), bypassed ? 1.0 : 0.0);
    // The word follows the seven plain values of eight bytes each: 7 * 8 = 56.
    EXPECT_EQ(plugin->state()[56], bypassed ? 1 : 0);  // the word's low byte
  }
  EXPECT_EQ(plugin->controller()->normalizedParamToPlain(kBypassId, 1.0), 1.0);
  EXPECT_EQ(plugin->controller()->normalizedParamToPlain(kBypassId, 0.0), 0.0);
}

// Shared by the ordinary test and the comma-locale test. A fatal assertion in here leaves only
// this helper, and the calling test goes on.
void ExpectValuesToText(Instance& plugin)
{
  struct Row
  {
    ParamID id;
    double normalized;
    const char* text;
  };
  // The text shows the plain value, with two decimals for a continuous parameter: Speed 0.0 prints
  // its minimum, 0.01. Nothing is clamped, so Depth 1.5 prints 3.00. A switch is not rounded here:
  // Amp Bypass at 0.7 prints 0, although setting 0.7 stores 1.
  const Row rows[] = {
    {kBass, 0.8, "0.80"},      {kBass, 0.0, "0.00"},   {kDepth, 0.5, "1.00"}, {kSpeed, 0.0, "0.01"},
    {kSpeed, 1.0, "1.00"},     {kMid, 0.333, "0.33"},  {kAmpBypass, 1.0, "1"}, {kAmpBypass, 0.7, "0"},
    {kTremoloBypass, 0.0, "0"}, {kDepth, 1.5, "3.00"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(row.normalized));
    String128 text;
    std::fill(std::begin(text), std::end(text), TChar('#'));
    ASSERT_EQ(plugin.controller()->getParamStringByValue(row.id, row.normalized, text), kResultOk);
    EXPECT_EQ(toUtf8(text), row.text);
    // The buffer was filled with marks, so a zero in the last position was written by the call.
    EXPECT_EQ(text[127], 0);
  }
}

void ExpectTextToValues(Instance& plugin)
{
  struct Row
  {
    ParamID id;
    const char16_t* text;
    tresult result;
    // Compared only when the call succeeds; the -1 in the refused row is never looked at.
    double normalized;
  };
  // Texts are read as plain values, then clamped and normalised. "50 %" is therefore 50, cut to
  // 1.0, not one half. A text without a number counts as 0, which for Speed is below the minimum
  // and also gives 0. For "1,5" a reader that followed a comma locale would find 1.5 and give 0.75
  // instead of 0.5.
  const Row rows[] = {
    {kBass, u"0.8", kResultOk, 0.8},     {kBass, u"50 %", kResultOk, 1.0},  {kBass, u"abc", kResultOk, 0.0},
    {kBass, u"", kResultOk, 0.0},        {kBass, u"  0.25", kResultOk, 0.25}, {kSpeed, u"abc", kResultOk, 0.0},
    {kDepth, u"0.5", kResultOk, 0.25},   {kDepth, u"-3", kResultOk, 0.0},   {kAmpBypass, u"1", kResultOk, 1.0},
    {kBypassId, u"on", kResultOk, 1.0},  {kBypassId, u"off", kResultOk, 0.0}, {kBypassId, u"maybe", kResultFalse, -1},
    {kDepth, u"1,5", kResultOk, 0.5},    // the number ends at the comma
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.id) + " " + std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
    // A copy, because the interface takes a pointer to writable text.
    std::u16string text = row.text;
    ParamValue value = -1.0;
    ASSERT_EQ(plugin.controller()->getParamValueByString(row.id, text.data(), value), row.result);
    if (row.result == kResultOk)
    {
      EXPECT_EQ(value, row.normalized);
    }
  }
}

TEST(ParameterTexts, ValuesToText)
{
  ASSERT_INSTANCE(plugin);
  ExpectValuesToText(*plugin);
}

TEST(ParameterTexts, TextToValues)
{
  ASSERT_INSTANCE(plugin);
  ExpectTextToValues(*plugin);
}

// A host may set its user's locale for the whole process: the texts it shows
// and reads still have a point.
TEST(ParameterTexts, KeepThePointInACommaLocale)
{
  // Entered before the instance is made, so that its creation and initialisation run under the
  // comma locale too.
  ENTER_COMMA_LOCALE(locale);
  ASSERT_INSTANCE(plugin);
  ExpectValuesToText(*plugin);
  ExpectTextToValues(*plugin);
}

// The Preset parameter reads a text as its normalised value: a text with no
// finite number is refused and leaves the host's value alone; a number
// outside 0..1 counts as the nearer end.
TEST(ParameterTexts, PresetTextsGiveAFiniteValueInsideTheRange)
{
  const struct
  {
    const char16_t* text;
    tresult result;
    double normalized;
  } rows[] = {
    {u"inf", kResultFalse, -1.0}, {u"-inf", kResultFalse, -1.0}, {u"nan", kResultFalse, -1.0},
    {u"1e400", kResultFalse, -1.0}, {u"abc", kResultFalse, -1.0}, {u"12,5", kResultOk, 1.0},
    {u"-7", kResultOk, 0.0},        {u"1", kResultOk, 1.0},        {u"0", kResultOk, 0.0},
  };
  ASSERT_INSTANCE(plugin);
  for (const auto& row : rows)
  {
    std::u16string text = row.text;
    SCOPED_TRACE(toUtf8(reinterpret_cast<const TChar*>(text.c_str())));
    ParamValue value = -1.0;
    EXPECT_EQ(plugin->controller()->getParamValueByString(kPresetId, reinterpret_cast<TChar*>(text.data()), value),
              row.result);
    EXPECT_EQ(value, row.normalized);
  }
}

TEST(Units, OneRootUnitAndNoProgramLists)
{
  ASSERT_INSTANCE(plugin);
  IUnitInfo* units = plugin->unitInfo();
  // Fatal, since every call below goes through this pointer.
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->getUnitCount(), 1);
  UnitInfo info {};
  ASSERT_EQ(units->getUnitInfo(0, info), kResultOk);
  EXPECT_EQ(info.id, 0);
  EXPECT_EQ(info.parentUnitId, -1);
  EXPECT_EQ(toUtf8(info.name), "Root Unit");
  EXPECT_EQ(info.programListId, -1);

  for (int32 index : {1, -1})
  {
    UnitInfo untouched;
    // A recognisable pattern: a refused index must leave the caller's structure exactly as it was.
    std::memset(&untouched, 0x5A, sizeof untouched);
    UnitInfo probe = untouched;
    EXPECT_EQ(units->getUnitInfo(index, probe), kResultFalse) << index;
    EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0) << index;
  }
  EXPECT_EQ(units->getProgramListCount(), 0);
  EXPECT_EQ(units->getSelectedUnit(), 0);
  // Refused even for unit 0, the one reported as selected.
  EXPECT_EQ(units->selectUnit(0), kNotImplemented);

  UnitID unit = 77;
  EXPECT_EQ(units->getUnitByBus(kAudio, kInput, 0, 0, unit), kNotImplemented);
  EXPECT_EQ(unit, 77);
  ProgramListID list = 0;
  String128 text {};
  EXPECT_EQ(units->getProgramInfo(list, 0, "x", text), kNotImplemented);
  EXPECT_EQ(units->hasProgramPitchNames(list, 0), kNotImplemented);
  EXPECT_EQ(units->getProgramPitchName(list, 0, 60, text), kNotImplemented);
  EXPECT_EQ(units->setUnitProgramData(list, 0, nullptr), kNotImplemented);
}

// The component state carries the controller state's blob, with the same
// rules, so hosts that restore only the component state (or read parameter
// values only after it) get every setting; the controller's own call to take
// the component state stays unimplemented.
TEST(ComponentState, CarriesTheControllerBlob)
{
  ASSERT_INSTANCE(source);
  for (const auto& [id, value] : {std::pair {kBass, 0.1}, std::pair {kDepth, 0.9}, std::pair {kAmpBypass, 1.0}})
    ASSERT_EQ(source->controller()->setParamNormalized(id, value), kResultOk);
  ASSERT_EQ(source->controller()->setParamNormalized(kBypassId, 1.0), kResultOk);
  auto saved = testhost::makeHostObject<testhost::MemoryStream>();
  ASSERT_EQ(source->component()->getState(saved.get()), kResultOk);
  EXPECT_EQ(saved->bytes(), source->state());

  ASSERT_INSTANCE(restored);
  // Reading has to start at the first byte, not where getState stopped writing.
  saved->rewind();
  ASSERT_EQ(restored->component()->setState(saved.get()), kResultOk);
  EXPECT_EQ(restored->state(), source->state());
  EXPECT_EQ(restored->normalized(kBypassId), 1.0);

  // A stream that ends inside a value keeps it whole, as for the controller.
  ASSERT_INSTANCE(partial);
  // Twelve bytes hold the first value, Bass, and half of the second. Bass is taken over as 0.1,
  // Mid keeps its default of 0.4, and so do the rest: Depth stays at 0.5 although the source saved
  // 1.8.
  auto shortStream = testhost::makeHostObject<testhost::MemoryStream>(
    std::vector<std::uint8_t>(saved->bytes().begin(), saved->bytes().begin() + 12));
  EXPECT_EQ(partial->component()->setState(shortStream.get()), kResultOk);
  EXPECT_EQ(plainsOf(partial->state()), (std::vector<double> {0.1, 0.4, 0.7, 0.5, 0.5, 0.0, 1.0}));

  auto untouched = testhost::makeHostObject<testhost::MemoryStream>(saved->bytes());
  EXPECT_EQ(partial->controller()->setComponentState(untouched.get()), kNotImplemented);
  // The answer has to come without a single call on the stream.
  EXPECT_TRUE(untouched->calls().empty());
}

// Projects saved before the component had a state of its own may hold an
// empty component chunk: it changes nothing, the host bypass included. The
// controller's empty stream keeps its own rule and clears the bypass.
TEST(ComponentState, AnEmptyStreamChangesNothing)
{
  for (const bool viaComponent : {true, false})
  {
    SCOPED_TRACE(viaComponent ? "component" : "controller");
    ASSERT_INSTANCE(plugin);
    ASSERT_EQ(plugin->controller()->setParamNormalized(kBass, 0.1), kResultOk);
    ASSERT_EQ(plugin->controller()->setParamNormalized(kBypassId, 1.0), kResultOk);
    const auto before = plugin->state();
    auto empty = testhost::makeHostObject<testhost::MemoryStream>();
    EXPECT_EQ(viaComponent ? plugin->component()->setState(empty.get()) : plugin->controller()->setState(empty.get()),
              kResultOk);
    EXPECT_EQ(plainsOf(plugin->state()), plainsOf(before));
    EXPECT_EQ(plugin->normalized(kBypassId), viaComponent ? 1.0 : 0.0);
  }
}

}  // namespace
}  // namespace bundle
