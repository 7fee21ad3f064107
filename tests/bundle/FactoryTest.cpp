// The bundle as a host first meets it: the factory, instance identity,
// initialize and terminate, and the buses.
#include <cstring>

#include "BundleFixture.h"
#include "ComponentHandler.h"
#include "pluginterfaces/base/iupdatehandler.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A fixed-width text field holds the text, then zeros to its full width.
template <typename Char, size_t N>
::testing::AssertionResult fieldIs(const Char (&field)[N], const char* expected)
{
  const size_t length = std::strlen(expected);
  // One position at least must remain for the closing zero.
  if (length >= N)
    return ::testing::AssertionFailure() << "expected text does not fit";
  // Runs over the whole field, not just the text, so old bytes behind the zero are found. An empty
  // expected text demands a field of zeros only.
  for (size_t i = 0; i < N; ++i)
  {
    // The step through unsigned char keeps a byte above 127 from being sign-extended when the
    // field has 16-bit characters.
    const auto want = i < length ? static_cast<Char>(static_cast<unsigned char>(expected[i])) : Char(0);
    if (field[i] != want)
      return ::testing::AssertionFailure() << "position " << i << " of \"" << expected << "\" differs";
  }
  return ::testing::AssertionSuccess();
}

// For fields whose exact text the tests leave open: there must be some text, a zero within the
// field, and zeros from there to the end.
template <size_t N>
::testing::AssertionResult isTerminatedText(const char8 (&field)[N])
{
  // strnlen gives N when it meets no zero, so a length of N means unterminated.
  const size_t length = strnlen(field, N);
  if (length == 0 || length == N)
    return ::testing::AssertionFailure() << "empty or unterminated";
  for (size_t i = length; i < N; ++i)
    if (field[i] != 0)
      return ::testing::AssertionFailure() << "not zero-filled after the text";
  return ::testing::AssertionSuccess();
}

TEST(Factory, DescribesTheVendorAndExactlyOneClass)
{
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  PFactoryInfo info;
  // The structure is filled with non-zero bytes first, so that the zeros checked behind each text
  // must come from the factory. The cast tells the compiler that overwriting a type with
  // constructors is intended.
  std::memset(static_cast<void*>(&info), 0x55, sizeof info);
  ASSERT_TRUE(loaded->factoryInfo(info));
  EXPECT_TRUE(fieldIs(info.vendor, "Brindlewood"));
  EXPECT_TRUE(isTerminatedText(info.url));
  EXPECT_TRUE(isTerminatedText(info.email));
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  EXPECT_EQ(loaded->classCount(), 1);

  PClassInfo plain;
  ASSERT_TRUE(loaded->classInfo(0, plain));
  // A TUID is an array of 16 bytes, so it is compared by content; == would compare addresses.
  EXPECT_EQ(std::memcmp(plain.cid, kCorvaluneClassId, sizeof(TUID)), 0);
  EXPECT_EQ(plain.cardinality, PClassInfo::kManyInstances);
  EXPECT_TRUE(fieldIs(plain.category, "Audio Module Class"));
  EXPECT_TRUE(fieldIs(plain.name, "Corvalune"));

  PClassInfo2 second;
  ASSERT_TRUE(loaded->classInfo2(0, second));
  EXPECT_EQ(std::memcmp(second.cid, kCorvaluneClassId, sizeof(TUID)), 0);
  // The same number as PClassInfo::kManyInstances above.
  EXPECT_EQ(second.cardinality, 0x7FFFFFFF);
  EXPECT_TRUE(fieldIs(second.category, "Audio Module Class"));
  EXPECT_TRUE(fieldIs(second.name, "Corvalune"));
  EXPECT_EQ(second.classFlags, 2u);
  EXPECT_TRUE(fieldIs(second.subCategories, "Fx|Distortion"));
  // Empty on the class; the vendor's name stands in the factory info alone.
  EXPECT_TRUE(fieldIs(second.vendor, ""));
  EXPECT_TRUE(fieldIs(second.version, "1.0.0"));
  EXPECT_TRUE(fieldIs(second.sdkVersion, "VST 3.6.12"));

  // In this form the name, vendor and version texts have 16-bit characters, while the category
  // texts stay 8-bit. fieldIs takes its character type from the field and serves both.
  PClassInfoW wide;
  ASSERT_TRUE(loaded->classInfoW(0, wide));
  EXPECT_EQ(std::memcmp(wide.cid, kCorvaluneClassId, sizeof(TUID)), 0);
  EXPECT_EQ(wide.cardinality, 0x7FFFFFFF);
  EXPECT_TRUE(fieldIs(wide.category, "Audio Module Class"));
  EXPECT_TRUE(fieldIs(wide.name, "Corvalune"));
  EXPECT_EQ(wide.classFlags, 2u);
  EXPECT_TRUE(fieldIs(wide.subCategories, "Fx|Distortion"));
  EXPECT_TRUE(fieldIs(wide.vendor, ""));
  EXPECT_TRUE(fieldIs(wide.version, "1.0.0"));
  EXPECT_TRUE(fieldIs(wide.sdkVersion, "VST 3.6.12"));

  // There is one class, so 1 is the first index past the end.
  for (int32 index : {1, -1})
  {
    EXPECT_FALSE(loaded->classInfo(index, plain)) << index;
    EXPECT_FALSE(loaded->classInfo2(index, second)) << index;
    EXPECT_FALSE(loaded->classInfoW(index, wide)) << index;
  }
}

TEST(Factory, TheClassIdSpellsItsFourWords)
{
  // Written out byte by byte, because the other tests compare with kCorvaluneClassId and would not
  // notice a change made to both that constant and the bundle. Hosts store this ID in saved
  // projects, so its byte order matters as much as its digits.
  const unsigned char expected[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                      'B',  'r',  'w',  'd',  'C',  'r',  'v',  '1'};
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  PClassInfo info;
  ASSERT_TRUE(loaded->classInfo(0, info));
  EXPECT_EQ(std::memcmp(info.cid, expected, 16), 0);
}

TEST(Factory, GetPluginFactoryHandsOutTheSameFactoryWithAReference)
{
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  // The first pair of parentheses fetches the exported function, the second calls it.
  IPluginFactory* again = loaded->factoryFunction()();
  ASSERT_EQ(again, loaded->factory());
  // An addRef and release pair reads the count without changing it. The check is relative, as the
  // number of references held elsewhere is not fixed.
  const uint32 count = again->addRef();
  EXPECT_EQ(again->release(), count - 1);
  again->release();  // the reference GetPluginFactory added
}

TEST(Factory, UnknownClassesAndRefusedInterfacesGiveNullAndNoInterface)
{
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  TUID otherClass;
  std::memcpy(otherClass, kCorvaluneClassId, sizeof otherClass);
  // Only the last byte differs from the real ID, so a comparison that stopped early would take it
  // for the known class.
  otherClass[15] = '2';
  struct Row
  {
    const char* name;
    // The 16 raw bytes, not a text: the fifth byte is zero, so string functions would cut the ID
    // short.
    const char* classId;
    const char* interfaceId;
  };
  const Row rows[] = {
    {"unknown class", otherClass, IComponent::iid},
    {"refused interface", kCorvaluneClassId, IConnectionPoint::iid},
    {"interface it does not have", kCorvaluneClassId, IPlugView::iid},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // A marker that is not null, so the null found afterwards must have been written by the
    // failing call.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(loaded->factory()->createInstance(row.classId, row.interfaceId, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
  }
}

TEST(Factory, CreatedInstancesAreIndependent)
{
  ASSERT_INSTANCE(first);
  ASSERT_INSTANCE(second);
  EXPECT_NE(first->component(), second->component());
  // The first instance is changed through its controller, the second further down through its
  // processor. After each change the other instance is read, so a value shared by both would show.
  ASSERT_EQ(first->controller()->setParamNormalized(kBass, 0.25), kResultOk);
  EXPECT_EQ(first->normalized(kBass), 0.25);
  EXPECT_EQ(second->normalized(kBass), 0.8);

  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kDepth, 1.0).add(kBypassId, 1.0);
  ASSERT_EQ(second->processor().prepare(2, kSample32, 64, 48000.0), kResultOk);
  ASSERT_EQ(second->processor().flush(changes.get()), kResultOk);
  EXPECT_EQ(second->normalized(kDepth), 1.0);
  // Still Depth's default: plain 0.5 of a maximum of 2.
  EXPECT_EQ(first->normalized(kDepth), 0.25);
  EXPECT_EQ(first->normalized(kBypassId), 0.0);
}

TEST(Identity, EveryInterfaceButTheConnectionPointIsTheSameObject)
{
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  // Created but not initialised: the interfaces must be on offer from the start.
  IPtr<IAudioProcessor> processor = loaded->create<IAudioProcessor>(kCorvaluneClassId);
  ASSERT_TRUE(processor);

  // Asking any interface of an object for FUnknown must give one and the same pointer, which makes
  // that pointer the object's identity. The query adds a reference, which the last line of the
  // test gives back.
  FUnknown* identity = nullptr;
  ASSERT_EQ(processor->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)), kResultOk);
  ASSERT_NE(identity, nullptr);

  struct Row
  {
    const char* name;
    // A reference, because a TUID is an array and cannot be copied into the row.
    const TUID& iid;
  };
  const Row offered[] = {
    {"IComponent", IComponent::iid},   {"IAudioProcessor", IAudioProcessor::iid}, {"IUnitInfo", IUnitInfo::iid},
    {"IEditController", IEditController::iid}, {"IEditController2", IEditController2::iid},
    {"IPluginBase", IPluginBase::iid}, {"FUnknown", FUnknown::iid}, {"IDependent", IDependent::iid},
  };
  for (const Row& row : offered)
  {
    SCOPED_TRACE(row.name);
    FUnknown* object = nullptr;
    ASSERT_EQ(processor->queryInterface(row.iid, reinterpret_cast<void**>(&object)), kResultOk);
    ASSERT_NE(object, nullptr);
    // Each interface leads back to the same identity.
    FUnknown* back = nullptr;
    ASSERT_EQ(object->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&back)), kResultOk);
    EXPECT_EQ(back, identity);
    // Both successful queries added a reference, and raw pointers do not give theirs back by
    // themselves.
    back->release();
    object->release();
  }

  const Row refused[] = {
    {"IConnectionPoint", IConnectionPoint::iid}, {"IPlugView", IPlugView::iid}, {"IBStream", IBStream::iid},
    {"IPluginFactory", IPluginFactory::iid},
  };
  for (const Row& row : refused)
  {
    SCOPED_TRACE(row.name);
    void* object = reinterpret_cast<void*>(0x1);
    // A refused query must overwrite the marker with null, as a refused createInstance does.
    EXPECT_EQ(processor->queryInterface(row.iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
  }

  // One reference count, whichever interface it is counted through.
  FUnknownPtr<IEditController> controller(identity);
  ASSERT_TRUE(controller);
  // Two references are added and two released, each time through different interfaces: base, base
  // + 1, base, base - 1. Separate counts per interface would break the sequence.
  const uint32 base = processor->addRef();
  EXPECT_EQ(controller->addRef(), base + 1);
  EXPECT_EQ(identity->release(), base);
  EXPECT_EQ(processor->release(), base - 1);
  identity->release();
}

TEST(Lifecycle, InitializeTwiceIsRefusedButRestoresTheDefaults)
{
  ASSERT_INSTANCE(plugin);
  // Moves Mid away from its default of 0.4; otherwise the reset checked at the end could not be
  // seen.
  ASSERT_EQ(plugin->controller()->setParamNormalized(kMid, 0.9), kResultOk);
  auto context = testhost::makeHostObject<testhost::HostContext>();
  // makeInstance has already initialised the plug-in, so this is the second call.
  EXPECT_EQ(plugin->component()->initialize(context.get()), kResultFalse);
  // Still nine, and one bus each way below: a refused call must not append its entries a second
  // time.
  EXPECT_EQ(plugin->controller()->getParameterCount(), 9);
  EXPECT_EQ(plugin->component()->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(plugin->component()->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(plugin->normalized(kMid), 0.4);
}

TEST(Lifecycle, TerminateThenInitializeBuildsTheSameListAgain)
{
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  // Created directly and not with makeInstance, since the test needs to see the component before
  // initialize.
  IPtr<IComponent> component = loaded->create<IComponent>(kCorvaluneClassId);
  ASSERT_TRUE(component);
  FUnknownPtr<IEditController> controller(component.get());
  ASSERT_TRUE(controller);

  EXPECT_EQ(controller->getParameterCount(), 0);  // nothing before initialize
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);

  auto context = testhost::makeHostObject<testhost::HostContext>();
  // Reads the current count on every call, so it can describe the list at any stage. It checks
  // with EXPECT because the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  auto listOf = [&] {
    std::vector<std::tuple<ParamID, int32, int32>> list;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
      ParameterInfo info {};
      EXPECT_EQ(controller->getParameterInfo(i, info), kResultOk);
      list.emplace_back(info.id, info.unitId, info.stepCount);
    }
    return list;
  };
  ASSERT_EQ(component->initialize(context.get()), kResultOk);
  const auto first = listOf();
  EXPECT_EQ(first.size(), 9u);
  auto handler = testhost::makeHostObject<testhost::ComponentHandler>();
  EXPECT_EQ(controller->setComponentHandler(handler.get()), kResultOk);
  EXPECT_EQ(component->terminate(), kResultOk);
  // One reference is the test's own, so the controller holds none any more.
  EXPECT_EQ(handler->refCount(), 1u) << "terminate drops the component handler";
  EXPECT_TRUE(handler->edits().empty());
  EXPECT_EQ(controller->getParameterCount(), 0);
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 0);
  EXPECT_EQ(context->refCount(), 1u) << "terminate gives the host context back";

  // The second round has to work on the same object after terminate, and it must give the same
  // entries in the same order.
  ASSERT_EQ(component->initialize(nullptr), kResultOk);  // a null context is accepted
  EXPECT_EQ(listOf(), first);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->terminate(), kResultOk);
}

TEST(Buses, OneStereoMainInputAndOutputActiveByDefault)
{
  ASSERT_INSTANCE(plugin);
  IComponent* component = plugin->component();
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);

  struct Row
  {
    BusDirection direction;
    const char* name;
  };
  for (const Row row : {Row {kInput, "Main Input"}, Row {kOutput, "Output"}})
  {
    SCOPED_TRACE(row.name);
    // Cleared for each direction, so the output cannot pass with what was read for the input.
    BusInfo info {};
    ASSERT_EQ(component->getBusInfo(kAudio, row.direction, 0, info), kResultOk);
    EXPECT_EQ(toUtf8(info.name), row.name);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    EXPECT_EQ(info.mediaType, kAudio);
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(plugin->audioProcessor()->getBusArrangement(row.direction, 0, arrangement), kResultOk);
    // An arrangement has one bit per speaker; two bits agree with the channel count of 2 above.
    EXPECT_EQ(arrangement, SpeakerArrangement {0x3});
    EXPECT_NE(component->getBusInfo(kAudio, row.direction, 1, info), kResultOk);
    EXPECT_NE(component->getBusInfo(kAudio, row.direction, -1, info), kResultOk);
  }
}

TEST(Buses, ArrangementRequests)
{
  // One, two and five bits set, so one, two and five channels.
  constexpr SpeakerArrangement mono = 0x80000, stereo = 0x3, surround = 0x37;
  struct Row
  {
    const char* name;
    std::vector<SpeakerArrangement> inputs, outputs;
    tresult result;
    // The name shows whether the bus was changed: the initial stereo input is "Main Input", and a
    // switch to mono makes it "Input". The output is called "Output" either way.
    const char* inputName;
    SpeakerArrangement input, output;
  };
  // A false answer alone does not say what became of the buses. Most refused requests leave them
  // in stereo, but the row with two mono inputs answers false and still ends in mono, so each row
  // states both the result and the arrangements expected afterwards.
  const Row rows[] = {
    {"stereo to stereo keeps the names", {stereo}, {stereo}, kResultOk, "Main Input", stereo, stereo},
    {"mono to mono", {mono}, {mono}, kResultOk, "Input", mono, mono},
    {"stereo to mono is refused", {stereo}, {mono}, kResultFalse, "Main Input", stereo, stereo},
    {"mono to stereo is refused", {mono}, {stereo}, kResultFalse, "Main Input", stereo, stereo},
    {"surround is refused", {surround}, {surround}, kResultFalse, "Main Input", stereo, stereo},
    {"no input arrangement is refused", {}, {stereo}, kResultFalse, "Main Input", stereo, stereo},
    {"two inputs: buses follow the first pair, answer false", {mono, mono}, {mono}, kResultFalse, "Input", mono,
     mono},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // A new instance for each row, so that every request starts from the stereo default and not
    // from what the row before left behind.
    ASSERT_INSTANCE(plugin);
    EXPECT_EQ(plugin->processor().setBusArrangements(row.inputs, row.outputs), row.result);
    BusInfo info {};
    ASSERT_EQ(plugin->component()->getBusInfo(kAudio, kInput, 0, info), kResultOk);
    EXPECT_EQ(toUtf8(info.name), row.inputName);
    ASSERT_EQ(plugin->component()->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
    EXPECT_EQ(toUtf8(info.name), "Output");
    // Zero is none of the expected arrangements, so a call that wrote nothing would be noticed.
    SpeakerArrangement input = 0, output = 0;
    ASSERT_EQ(plugin->audioProcessor()->getBusArrangement(kInput, 0, input), kResultOk);
    ASSERT_EQ(plugin->audioProcessor()->getBusArrangement(kOutput, 0, output), kResultOk);
    EXPECT_EQ(input, row.input);
    EXPECT_EQ(output, row.output);
  }
}

TEST(Buses, ArrangementsBeforeInitializeAreRefused)
{
  testhost::PluginModule* loaded = module();
  ASSERT_TRUE(loaded);
  IPtr<IAudioProcessor> processor = loaded->create<IAudioProcessor>(kCorvaluneClassId);
  ASSERT_TRUE(processor);
  SpeakerArrangement stereo = 0x3;
  // Stereo to stereo is accepted once the plug-in is initialised, so the refusal here comes from
  // the missing initialize and not from the arrangement.
  EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
}

}  // namespace
}  // namespace bundle
