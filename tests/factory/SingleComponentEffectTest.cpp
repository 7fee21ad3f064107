/*
 * Tests SingleComponentEffect, which is component, audio processor and edit controller in one
 * object. RoutedEffect gives the editor-state calls recognisable answers and reports its own
 * destruction. The fixture owns one reference to a new effect, and the tests go through its
 * different interfaces to check state routing, identity, reference counting, bus lists,
 * initialisation and process setup. A test that takes more references has to return them, because
 * TearDown expects its single release to destroy the effect.
 */
#include <string>

#include <gtest/gtest.h>

#include "framework/vst3/SingleComponentEffect.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Set by the destructor, so destruction can be checked without touching the deleted object.
bool effectDestroyed = false;

// Copies up to the terminator, so s must be zero-terminated.
std::u16string text(const TChar* s)
{
  std::u16string out;
  while (*s)
    out += static_cast<char16_t>(*s++);
  return out;
}

// Tells the two state routes apart by their answers.
class RoutedEffect : public SingleComponentEffect
{
public:
  ~RoutedEffect() override { effectDestroyed = true; }
  // 10 and 11 are arbitrary answers, chosen apart from each other and from kNotImplemented, so the
  // caller can tell which method ran.
  tresult PLUGIN_API setEditorState(IBStream*) override { return 10; }
  tresult PLUGIN_API getEditorState(IBStream*) override { return 11; }
};

class SingleComponentEffectTest : public ::testing::Test
{
protected:
  void SetUp() override { effectDestroyed = false; }
  void TearDown() override
  {
    effect->release();
    EXPECT_TRUE(effectDestroyed);
  }

  RoutedEffect* effect = new RoutedEffect;
};

TEST_F(SingleComponentEffectTest, StateCallsReachTheirOwnRoute)
{
  // IComponent and IEditController both declare setState and getState with the same signatures.
  // Calls through the controller must reach the editor-state overrides, while calls through the
  // component get the base class's answer.
  IComponent* component = effect;
  IEditController* controller = effect;
  EXPECT_EQ(component->setState(nullptr), kNotImplemented);
  EXPECT_EQ(component->getState(nullptr), kNotImplemented);
  EXPECT_EQ(controller->setState(nullptr), 10);
  EXPECT_EQ(controller->getState(nullptr), 11);
}

TEST_F(SingleComponentEffectTest, AnswersEachInterfaceOnOneReferenceCount)
{
  struct Case
  {
    const char* name;
    const TUID& iid;
    void* expected;
  };
  // With multiple inheritance each interface can sit at its own address inside the object, so
  // every answer is compared with the matching cast. FUnknown is a base many times over, and the
  // one reached through FObject is the expected identity.
  const Case cases[] = {
    {"IComponent", IComponent::iid, static_cast<IComponent*>(effect)},
    {"IAudioProcessor", IAudioProcessor::iid, static_cast<IAudioProcessor*>(effect)},
    {"IEditController", IEditController::iid, static_cast<IEditController*>(effect)},
    {"IEditController2", IEditController2::iid, static_cast<IEditController2*>(effect)},
    {"IUnitInfo", IUnitInfo::iid, static_cast<IUnitInfo*>(effect)},
    {"IConnectionPoint", IConnectionPoint::iid, static_cast<IConnectionPoint*>(effect)},
    {"FUnknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<FObject*>(effect))},
    {"IDependent", IDependent::iid, static_cast<IDependent*>(effect)},
    {"FObject", FObject::iid, static_cast<FObject*>(effect)},
  };
  uint32 references = 1;
  for (const Case& c : cases)
  {
    void* obj = nullptr;
    ASSERT_EQ(effect->queryInterface(c.iid, &obj), kResultOk) << c.name;
    EXPECT_EQ(obj, c.expected) << c.name;
    ++references;
  }
  void* obj = nullptr;
  // IPluginBase is a base of both IComponent and IEditController. Either address would be valid,
  // so the test asks only for a non-null one.
  ASSERT_EQ(effect->queryInterface(IPluginBase::iid, &obj), kResultOk);
  ASSERT_NE(obj, nullptr);
  ++references;

  obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(effect->queryInterface(IPluginFactory::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  // Releases through other interfaces count down the same number.
  EXPECT_EQ(static_cast<IAudioProcessor*>(effect)->release(), references - 1);
  EXPECT_EQ(static_cast<IEditController*>(effect)->addRef(), references);
  for (uint32 i = 0; i < references - 1; ++i)
    static_cast<IComponent*>(effect)->release();
  EXPECT_FALSE(effectDestroyed);
}

TEST_F(SingleComponentEffectTest, BusListsAnswerByTypeAndDirection)
{
  ASSERT_NE(effect->addAudioInput(STR16("Main Input"), SpeakerArr::kStereo), nullptr);
  // Passing 0 as the flags turns off the default-active flag for both outputs. The first gets
  // index 0 and Aux gets index 1.
  ASSERT_NE(effect->addAudioOutput(STR16("Output"), SpeakerArr::kMono, kMain, 0), nullptr);
  ASSERT_NE(effect->addAudioOutput(STR16("Aux"), SpeakerArr::kStereo, kAux, 0), nullptr);
  ASSERT_NE(effect->addEventInput(STR16("MIDI Input"), 1), nullptr);

  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 2);
  EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);
  // 7 is no known media type, and the answer is an empty count instead of an error.
  EXPECT_EQ(effect->getBusCount(7, kInput), 0);

  BusInfo info{};
  ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 1, info), kResultTrue);
  EXPECT_EQ(info.mediaType, kAudio);
  EXPECT_EQ(info.direction, kOutput);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kAux);
  EXPECT_EQ(info.flags, 0u);
  EXPECT_EQ(text(info.name), u"Aux");
  ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
  EXPECT_EQ(info.channelCount, 1);
  // addEventInput was called without flags, so this is the value it falls back to.
  EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));

  SpeakerArrangement arr = 0;
  EXPECT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kMono);

  EXPECT_EQ(effect->getAudioInput(0)->isActive(), false); // new buses start inactive
  EXPECT_EQ(effect->activateBus(kAudio, kInput, 0, true), kResultTrue);
  EXPECT_TRUE(effect->getAudioInput(0)->isActive());
}

TEST_F(SingleComponentEffectTest, BadBusIndexIsRefusedNotRead)
{
  effect->addAudioInput(STR16("In"), SpeakerArr::kStereo);
  effect->addAudioOutput(STR16("Out"), SpeakerArr::kStereo);
  BusInfo info{};
  SpeakerArrangement arr = 0;
  // There is one bus in each direction, so 1 is the first index past the end.
  for (int32 index : {-1, 1, 1 << 30})
  {
    EXPECT_EQ(effect->getBusInfo(kAudio, kInput, index, info), kInvalidArgument) << index;
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, index, true), kInvalidArgument) << index;
    EXPECT_EQ(effect->getBusArrangement(kOutput, index, arr), kInvalidArgument) << index;
    EXPECT_EQ(effect->getAudioInput(index), nullptr) << index;
    EXPECT_EQ(effect->getAudioOutput(index), nullptr) << index;
  }
  // Index 0 is refused too when the list is empty, as no event bus was added.
  EXPECT_EQ(effect->activateBus(kEvent, kInput, 0, true), kInvalidArgument);
  // 5 is neither kInput nor kOutput, so no list matches.
  EXPECT_EQ(effect->getBusInfo(kAudio, 5, 0, info), kInvalidArgument);
}

TEST_F(SingleComponentEffectTest, TerminateDropsBusesAndAllowsInitializeAgain)
{
  // owned takes over the reference from new without adding another. A plain FObject is enough here
  // because the context only has to be an FUnknown.
  IPtr<FObject> context = owned(new FObject);
  ASSERT_EQ(effect->initialize(context), kResultOk);
  effect->addAudioInput(STR16("In"), SpeakerArr::kStereo);
  effect->addEventOutput(STR16("Events"));
  EXPECT_EQ(effect->initialize(context), kResultFalse); // a context is already kept
  // The refused second initialize leaves the existing buses in place.
  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);

  EXPECT_EQ(effect->terminate(), kResultOk);
  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);
  // This succeeds only because terminate also let go of the context; otherwise it would answer
  // kResultFalse as above.
  EXPECT_EQ(effect->initialize(context), kResultOk);
  EXPECT_EQ(effect->terminate(), kResultOk);
}

TEST_F(SingleComponentEffectTest, ProcessSetupIsStoredAndDefaultsTo32Bit)
{
  EXPECT_EQ(effect->getProcessSetup().symbolicSampleSize, kSample32);
  EXPECT_EQ(effect->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);

  // setupProcessing keeps the record as given, including the 64-bit sample size that
  // canProcessSampleSize has just declined.
  ProcessSetup setup{kOffline, kSample64, 512, 96000.0};
  EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
  EXPECT_EQ(effect->getProcessSetup().processMode, kOffline);
  EXPECT_EQ(effect->getProcessSetup().symbolicSampleSize, kSample64);
  EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);
  EXPECT_EQ(effect->getProcessSetup().sampleRate, 96000.0);
}

} // namespace
