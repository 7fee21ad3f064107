// Host parameter list, buses, lifecycle and identity of the binding.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CommaLocale.h"
#include "Vst3TestSupport.h"
#include "framework/vst3/HostParameter.h"

using namespace vst3test;

namespace {

using PlugPtr = std::unique_ptr<TestPlug, PlugDeleter>;

// EXPECT rather than ASSERT, because a failed ASSERT returns without a value and does not compile
// in a function that returns one.
PlugPtr MakeInitialized(const PlugShape& shape = PlugShape())
{
  PlugPtr plug(new TestPlug(shape));
  EXPECT_EQ(plug->initialize(nullptr), kResultOk);
  return plug;
}

// One row of the list as the host reads it through getParameterInfo. The default is normalized,
// and a step count of 0 means continuous, while 1 means a switch with two states.
struct ExpectedHostParam
{
  ParamID id;
  const char* title;
  const char* units;
  int32 stepCount;
  double defaultValue;
  int32 flags;
};

// A failed ASSERT leaves only this helper, and the calling test goes on after it. The count is
// checked first, so the loop compares lists of equal length.
void ExpectHostList(TestPlug& plug, const std::vector<ExpectedHostParam>& expected)
{
  ASSERT_EQ(plug.getParameterCount(), static_cast<int32>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
  {
    SCOPED_TRACE(expected[i].title);
    ParameterInfo info{};
    ASSERT_EQ(plug.getParameterInfo(static_cast<int32>(i), info), kResultOk);
    EXPECT_EQ(info.id, expected[i].id);
    EXPECT_EQ(Ascii(info.title), expected[i].title);
    EXPECT_EQ(Ascii(info.units), expected[i].units);
    EXPECT_EQ(info.stepCount, expected[i].stepCount);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, expected[i].defaultValue);
    EXPECT_EQ(info.flags, expected[i].flags);
    EXPECT_EQ(info.unitId, 0);
  }
}

// The two entries the binding adds come first, then the own parameters, whose IDs equal their
// indices 0 to 6. Defaults are normalized: Speed at 0.5 in 0.01 to 1 gives 0.49 / 0.99 = 49 / 99,
// and Depth at 0.5 in 0 to 2 gives 0.25.
const std::vector<ExpectedHostParam> kNineEntries = {
  {0x70727374, "Preset", "", 1, 0.0, 0x8000},
  {0x62706173, "Bypass", "", 1, 0.0, 0x10009},
  {0, "Bass", "%", 0, 0.8, 1},
  {1, "Mid", "%", 0, 0.4, 1},
  {2, "Treble", "%", 0, 0.7, 1},
  {3, "Speed", "%", 0, 49.0 / 99.0, 1},
  {4, "Depth", "%", 0, 0.25, 1},
  {5, "Amp Bypass", "", 1, 0.0, 1},
  {6, "Tremolo Bypass", "", 1, 1.0, 1},
};

} // namespace

TEST(HostParameterList, EffectShapeGivesTheNineEntriesInOrder)
{
  PlugPtr plug = MakeInitialized();
  ExpectHostList(*plug, kNineEntries);

  // Display precision travels with the host parameter object.
  EXPECT_EQ(plug->getParameterObject(0)->getPrecision(), 2);
  EXPECT_EQ(plug->getParameterObject(5)->getPrecision(), 0);

  ParameterInfo info{};
  // The indices just outside the valid range of 0 to 8. Both are refused rather than clamped to a
  // neighbour.
  EXPECT_EQ(plug->getParameterInfo(-1, info), kResultFalse);
  EXPECT_EQ(plug->getParameterInfo(9, info), kResultFalse);
}

TEST(HostParameterList, NoPresetsMeansNoPresetParameter)
{
  PlugShape shape;
  shape.nPresets = 0;
  PlugPtr plug = MakeInitialized(shape);
  // Bypass and the seven own parameters remain. List positions move up by one, but the IDs do not:
  // parameter 0 is now at index 1 and still has ID 0.
  ASSERT_EQ(plug->getParameterCount(), 8);
  ParameterInfo info{};
  plug->getParameterInfo(0, info);
  EXPECT_EQ(info.id, 0x62706173u);
  plug->getParameterInfo(1, info);
  EXPECT_EQ(info.id, 0u);
}

TEST(HostParameterList, InstrumentHasNoBypassAndOneStereoOutputPerPair)
{
  PlugShape shape;
  // No inputs and four outputs. The outputs are split into stereo pairs, 4 / 2 = 2 buses, and
  // there is no input bus at all.
  shape.channelIO = "0-4";
  shape.isInstrument = true;
  PlugPtr plug = MakeInitialized(shape);

  ParameterInfo info{};
  plug->getParameterInfo(1, info);
  EXPECT_EQ(info.id, 0u);  // Preset, then straight to the own parameters
  EXPECT_EQ(plug->getBusCount(kAudio, kInput), 0);
  ASSERT_EQ(plug->getBusCount(kAudio, kOutput), 2);
  for (int32 i = 0; i < 2; ++i)
  {
    BusInfo bus{};
    ASSERT_EQ(plug->getBusInfo(kAudio, kOutput, i, bus), kResultOk);
    // Bus indices start at 0, while the names count from 1.
    EXPECT_EQ(Ascii(bus.name), "Output " + std::to_string(i + 1));
    EXPECT_EQ(bus.channelCount, 2);
  }
}

TEST(HostParameterList, GroupsBecomeUnitsInOrderOfFirstAppearance)
{
  PlugShape shape;
  shape.groupedParams = true;
  PlugPtr plug = MakeInitialized(shape);

  // Parameters 0 and 2 share the first group and get unit 1, parameter 1 opens the second group as
  // unit 2, and parameter 3 has no group and stays in the root unit 0.
  const UnitID expectedUnits[] = {1, 2, 1, 0};
  auto checkUnits = [&] {
    for (ParamID id = 0; id < 4; ++id)
      EXPECT_EQ(plug->getParameterObject(id)->getInfo().unitId, expectedUnits[id]) << id;
  };
  checkUnits();
  EXPECT_EQ(plug->ParamGroupCount(), 2);

  // The root unit counts too: 1 + 2 groups = 3. Index 2 is therefore the second group, and index 3
  // is the first one out of range.
  ASSERT_EQ(plug->getUnitCount(), 3);
  UnitInfo unit{};
  ASSERT_EQ(plug->getUnitInfo(2, unit), kResultOk);
  EXPECT_EQ(unit.id, 2);
  EXPECT_EQ(unit.parentUnitId, 0);
  EXPECT_EQ(unit.programListId, -1);
  EXPECT_EQ(Ascii(unit.name), "B");
  EXPECT_EQ(plug->getUnitInfo(3, unit), kResultFalse);

  // A second initialisation finds the groups already listed: same units, no duplicates.
  plug->terminate();
  // The terminate above is required: initialize on an instance that is still initialised answers
  // kResultFalse.
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  checkUnits();
  EXPECT_EQ(plug->ParamGroupCount(), 2);
}

TEST(Lifecycle, BusesAfterInitialize)
{
  PlugPtr plug = MakeInitialized();
  const struct
  {
    BusDirection dir;
    const char* name;
  } rows[] = {{kInput, "Main Input"}, {kOutput, "Output"}};
  for (const auto& row : rows)
  {
    ASSERT_EQ(plug->getBusCount(kAudio, row.dir), 1);
    BusInfo bus{};
    ASSERT_EQ(plug->getBusInfo(kAudio, row.dir, 0, bus), kResultOk);
    EXPECT_EQ(Ascii(bus.name), row.name);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    // The flag is only a hint to the host. The bus carries audio once the host has called
    // activateBus.
    EXPECT_EQ(bus.flags, static_cast<uint32>(BusInfo::kDefaultActive));
  }
  SpeakerArrangement arr = 0;
  plug->getBusArrangement(kInput, 0, arr);
  EXPECT_EQ(arr, SpeakerArr::kStereo);
}

TEST(Lifecycle, SecondInitializeIsRefusedButRestoresDefaults)
{
  RecordingHandler context;  // any FUnknown serves as host context
  // Declared after the context and so destroyed before it, because the plug holds a reference to
  // the context until it goes.
  PlugPtr plug(new TestPlug());
  ASSERT_EQ(plug->initialize(static_cast<IComponentHandler*>(&context)), kResultOk);
  plug->setParamNormalized(0, 0.1);
  plug->paramChanges.clear();

  // The refusal concerns the host side: no parameters or buses are added again. The instance's
  // values still return to their defaults, and the hook runs once for each of them.
  EXPECT_EQ(plug->initialize(static_cast<IComponentHandler*>(&context)), kResultFalse);
  ExpectHostList(*plug, kNineEntries);
  EXPECT_EQ(plug->getBusCount(kAudio, kInput), 1);
  EXPECT_DOUBLE_EQ(plug->Plain(0), 0.8);
  EXPECT_EQ(plug->paramChanges, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(Lifecycle, SecondInitializeAfterANullContextBuildsNothingTwice)
{
  PlugPtr plug(new TestPlug());
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  plug->setParamNormalized(0, 0.1);
  // The SDK keeps no context to refuse by; the component is still built once.
  EXPECT_EQ(plug->initialize(nullptr), kResultFalse);
  // The same nine entries and one bus in each direction: a second build would have appended to
  // these lists.
  ExpectHostList(*plug, kNineEntries);
  EXPECT_EQ(plug->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(plug->getBusCount(kAudio, kOutput), 1);
  EXPECT_DOUBLE_EQ(plug->Plain(0), 0.8);
}

TEST(Lifecycle, TerminateDropsHostSideAndInitializeRebuildsIt)
{
  PlugPtr plug = MakeInitialized();
  RecordingHandler handler;
  plug->setComponentHandler(&handler);
  // Normalized 1.0 is 2.0 plain for this parameter, far from its default of 0.5, so the two checks
  // on it below can tell a kept value from a reset one.
  plug->setParamNormalized(4, 1.0);

  ASSERT_EQ(plug->terminate(), kResultOk);
  EXPECT_EQ(plug->getParameterCount(), 0);
  EXPECT_EQ(plug->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(plug->beginEdit(0), kResultFalse);  // handler gone
  // Back to the one count the handler started with: terminate has released the plug's reference.
  EXPECT_EQ(handler.refs, 1);
  EXPECT_DOUBLE_EQ(plug->Plain(4), 2.0);        // instance values stay

  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  ExpectHostList(*plug, kNineEntries);
  // The values survive terminate, but the next initialize sets them to their defaults. A host that
  // wants them back must restore the state afterwards.
  EXPECT_DOUBLE_EQ(plug->Plain(4), 0.5);
}

TEST(Identity, EveryInterfaceButConnectionPointAnswersOnOneCount)
{
  bool destroyed = false;
  // A raw pointer, because the test releases the last reference itself; an owning pointer would do
  // so a second time.
  auto* plug = new TestPlug(PlugShape(), &destroyed);
  const struct
  {
    const TUID& iid;
    bool answers;
  } rows[] = {
    {IComponent::iid, true},        {IAudioProcessor::iid, true}, {IUnitInfo::iid, true},
    {IEditController::iid, true},   {IEditController2::iid, true}, {IPluginBase::iid, true},
    {FUnknown::iid, true},          {IDependent::iid, true},      {FObject::iid, true},
    {IConnectionPoint::iid, false}, {IPlugView::iid, false},
  };
  for (const auto& row : rows)
  {
    // A junk value that is not null, so the check for null in the refused rows proves that
    // queryInterface clears the pointer itself.
    void* obj = reinterpret_cast<void*>(1);
    const tresult r = plug->queryInterface(row.iid, &obj);
    if (row.answers)
    {
      EXPECT_EQ(r, kResultOk);
      ASSERT_NE(obj, nullptr);
      // Gives back the reference that a successful query adds, so the count is 1 again after the
      // loop. Every interface starts with the FUnknown methods, which is why release works through
      // this cast.
      static_cast<FUnknown*>(obj)->release();
    }
    else
    {
      EXPECT_EQ(r, kNoInterface);
      EXPECT_EQ(obj, nullptr);
    }
  }

  // The interface views share the object's one count.
  IAudioProcessor* processor = nullptr;
  plug->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
  IEditController* controller = nullptr;
  plug->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
  // One reference from construction and two from the queries make 3, so addRef answers 4. The
  // release through the other interface then answers 3, which it could not with a count of its
  // own.
  EXPECT_EQ(processor->addRef(), 4u);
  EXPECT_EQ(controller->release(), 3u);
  processor->release();
  controller->release();
  EXPECT_FALSE(destroyed);
  // The two releases before this take the count from 3 to 1. This last one reaches 0 and destroys
  // the object, which sets the flag.
  EXPECT_EQ(static_cast<IComponent*>(plug)->release(), 0u);
  EXPECT_TRUE(destroyed);
}

namespace {

// The leading number counts, as atof reads it in the "C" locale.
void ExpectLeadingNumbersRead(TestPlug& plug)
{
  // The text is a plain value and the result is normalized and clamped: "50 %" at index 0 is 50
  // and gives 1.0, and "1.5dB" at index 4 is 1.5 / 2 = 0.75. Text without a number reads as 0, and
  // so does NaN. A comma ends the number, so "0,8" is 0.
  const struct
  {
    int param;
    const char* text;
    double normalized;
  } rows[] = {
    {0, "0.8", 0.8}, {0, "50 %", 1.0}, {0, "abc", 0.0}, {0, "", 0.0},
    {3, "abc", 0.0}, {4, "0.5", 0.25}, {4, "  1.5dB", 0.75},
    {0, "nan", 0.0}, {3, "NaN %", 0.0}, {4, "inf", 1.0},
    {0, "0,8", 0.0}, {0, "+0.5", 0.5}, {0, "0x1p-2", 0.25},
  };
  for (const auto& row : rows)
  {
    // Built outside the plug's own list, so the test holds its only reference and releases it at
    // the end of the loop.
    auto* hp = new HostParameter(plug.ParamAt(row.param), static_cast<ParamID>(row.param), 0);
    String128 text{};
    UString(text, 128).fromAscii(row.text);
    double normalized = -1.0;
    // The answer is true even for "abc" and the empty text: unreadable input counts as the number
    // 0 and is not refused.
    EXPECT_TRUE(hp->fromString(text, normalized)) << row.text;
    EXPECT_DOUBLE_EQ(normalized, row.normalized) << row.text;
    hp->release();
  }
}

} // namespace

TEST(HostParameterObject, FromStringReadsTheLeadingNumberClamped)
{
  // Never initialised: the parameters exist from construction on, so a HostParameter can be built
  // on them without a host.
  TestPlug plug;
  ExpectLeadingNumbersRead(plug);

  auto* depth = new HostParameter(plug.ParamAt(4), 4, 0);
  // The range is 0 to 2, so 0.25 * 2 = 0.5. The second call leaves that range with 1.5 * 2 = 3.0,
  // so callers must bring a value within 0 to 1 themselves.
  EXPECT_DOUBLE_EQ(depth->toPlain(0.25), 0.5);
  EXPECT_DOUBLE_EQ(depth->toPlain(1.5), 3.0);  // not clamped
  depth->release();
}

// A host may set its user's locale for the whole process; texts still read with a point.
TEST(HostParameterObject, FromStringReadsAPointInACommaLocale)
{
  // Entered before the plug is built and kept for the whole test. Reading by the locale would turn
  // "0,8" into 0.8 and cut "0.8" down to 0, and the shared rows catch both.
  ENTER_COMMA_LOCALE(locale);
  TestPlug plug;
  ExpectLeadingNumbersRead(plug);
}

// Each mask has one bit for each channel: 0x103 has three bits set and 0x37 has five. Counts
// outside 1 to 6 have no arrangement and give 0.
TEST(SpeakerArrangements, ChannelCountsMapToTheirMasks)
{
  const struct
  {
    int channels;
    SpeakerArrangement arr;
  } rows[] = {{1, 0x80000}, {2, 0x3}, {3, 0x103}, {4, 0x33}, {5, 0x37},
              {6, 0x3F},    {0, 0},   {-1, 0},    {7, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(Vst3Plugin::getSpeakerArrForChans(row.channels), row.arr) << row.channels;
}

TEST(Units, EffectShapeHasOnlyTheRootUnit)
{
  PlugPtr plug = MakeInitialized();
  EXPECT_EQ(plug->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(plug->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, 0);
  EXPECT_EQ(unit.parentUnitId, -1);
  EXPECT_EQ(unit.programListId, -1);
  EXPECT_EQ(Ascii(unit.name), "Root Unit");

  // The marker ID shows that a refused index leaves the host's struct unwritten.
  UnitInfo untouched{};
  untouched.id = 77;
  EXPECT_EQ(plug->getUnitInfo(1, untouched), kResultFalse);
  EXPECT_EQ(plug->getUnitInfo(-1, untouched), kResultFalse);
  EXPECT_EQ(untouched.id, 77);

  // The presets are offered through the Preset parameter alone, not as a program list, which
  // agrees with the -1 in the root unit.
  EXPECT_EQ(plug->getProgramListCount(), 0);
  EXPECT_EQ(plug->getSelectedUnit(), 0);
  EXPECT_EQ(plug->selectUnit(1), kNotImplemented);
  UnitID byBus = 55;
  EXPECT_EQ(plug->getUnitByBus(kAudio, kInput, 0, 0, byBus), kNotImplemented);
  EXPECT_EQ(byBus, 55);
}

TEST(ComponentState, ComponentStateCallsCarryTheControllerBlob)
{
  PlugPtr plug = MakeInitialized();
  plug->SetHostBypass(true);
  TestStream fromComponent, fromController;
  // IComponent and IEditController both declare getState. The typed pointers decide which of the
  // two is called, and both must give the same bytes.
  IComponent* component = plug.get();
  IEditController* controller = plug.get();
  EXPECT_EQ(component->getState(&fromComponent), kResultOk);
  EXPECT_EQ(controller->getState(&fromController), kResultOk);
  EXPECT_EQ(fromComponent.writeSizes, (std::vector<int32>{56, 4}));
  EXPECT_EQ(fromComponent.bytes, fromController.bytes);

  PlugPtr other = MakeInitialized();
  // State saved through either interface can be loaded through the other, host bypass included.
  EXPECT_EQ(static_cast<IComponent*>(other.get())->setState(&fromComponent), kResultOk);
  EXPECT_TRUE(other->IsHostBypassed());
}
