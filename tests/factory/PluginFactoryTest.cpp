/*
 * Exercises CPluginFactory directly, without loading a bundle. The fixture registers two classes,
 * one whose create function makes a Dummy and one whose create function returns null, and the
 * tests then read the records back, create instances and count references. Globals written by
 * Dummy and createDummy show how many instances are alive and which context arrived. The lifetime
 * test at the end works on gPluginFactory without the fixture.
 */
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/source/fobject.h"
#include "framework/vst3/PluginFactory.h"
#include "pluginterfaces/base/ipluginbase.h"

using namespace Steinberg;

namespace {

int liveDummies = 0;
// Written by createDummy, so a test can see which context pointer the factory passed on.
void* lastContext = nullptr;

// A registered class: counts its live instances so leaks and double frees show.
class Dummy : public FObject, public IPluginBase
{
public:
  Dummy() { ++liveDummies; }
  ~Dummy() override { --liveDummies; }
  tresult PLUGIN_API initialize(FUnknown*) SMTG_OVERRIDE { return kResultOk; }
  tresult PLUGIN_API terminate() SMTG_OVERRIDE { return kResultOk; }
  OBJ_METHODS(Dummy, FObject)
  FUNKNOWN_METHODS(IPluginBase, FObject)
};

FUnknown* createDummy(void* context)
{
  lastContext = context;
  // Dummy inherits FUnknown through both FObject and IPluginBase, so the cast picks one of them; a
  // plain conversion would be ambiguous. The new object's first reference goes to the caller.
  return static_cast<IPluginBase*>(new Dummy);
}
FUnknown* createNothing(void*) { return nullptr; }
FUnknown* createThrowing(void*) { throw std::runtime_error("out of resources"); }

PFactoryInfo makeFactoryInfo()
{
  PFactoryInfo info{};
  std::strcpy(info.vendor, "Vendor");
  std::strcpy(info.url, "https://vendor.example");
  std::strcpy(info.email, "mail@vendor.example");
  info.flags = PFactoryInfo::kUnicode;
  return info;
}

// Bytes 0 to 14 of the ID are 0xA0 to 0xAE for every class made here, and byte 15 is then replaced
// by lastIdByte. Lookups must therefore compare all 16 bytes to tell the classes apart.
PClassInfo2 makeClass(unsigned char lastIdByte, const char* name)
{
  // Zeroing the record first gives the unused tail of each text field a known value, which the
  // whole-record memcmp in the listing test relies on.
  PClassInfo2 info{};
  for (int i = 0; i < 16; ++i)
    info.cid[i] = static_cast<char8>(0xA0 + i);
  info.cid[15] = static_cast<char8>(lastIdByte);
  info.cardinality = PClassInfo::kManyInstances;
  std::strcpy(info.category, "Audio Module Class");
  std::strcpy(info.name, name);
  info.classFlags = 2;
  std::strcpy(info.subCategories, "Fx|Distortion");
  std::strcpy(info.vendor, "");
  std::strcpy(info.version, "1.0.0");
  std::strcpy(info.sdkVersion, "VST 3.6.12");
  return info;
}

// True only if both texts end at the same place. If wide is shorter, its terminator already
// differs from the narrow character in the loop; if it is longer, the final test fails.
bool sameText(const char16* wide, const char* narrow)
{
  size_t i = 0;
  for (; narrow[i]; ++i)
    if (wide[i] != static_cast<char16>(narrow[i]))
      return false;
  return wide[i] == 0;
}

class PluginFactoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    liveDummies = 0;
    // The reference from new belongs to the fixture and is given back in TearDown, so tests must
    // leave the count at one.
    factory = new CPluginFactory(makeFactoryInfo());
    // Registration order sets the index: first is class 0 and second is class 1. Only first passes
    // a context.
    ASSERT_TRUE(factory->registerClass(&first, createDummy, &contextTag));
    ASSERT_TRUE(factory->registerClass(&second, createNothing));
  }
  void TearDown() override
  {
    if (factory)
      factory->release();
    // Checked after the factory has been released, so an instance leaked by any test using this
    // fixture shows up here.
    EXPECT_EQ(liveDummies, 0);
  }

  int contextTag = 0;
  PClassInfo2 first = makeClass(0x01, "First");
  PClassInfo2 second = makeClass(0x02, "Second");
  CPluginFactory* factory = nullptr;
};

TEST_F(PluginFactoryTest, ListsRegisteredClassesInAllThreeForms)
{
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Vendor");
  EXPECT_EQ(info.flags, 16);

  ASSERT_EQ(factory->countClasses(), 2);

  PClassInfo plain{};
  ASSERT_EQ(factory->getClassInfo(1, &plain), kResultOk);
  EXPECT_EQ(std::memcmp(plain.cid, second.cid, sizeof(TUID)), 0);
  EXPECT_EQ(plain.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(plain.category, "Audio Module Class");
  EXPECT_STREQ(plain.name, "Second");

  PClassInfo2 info2{};
  ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
  // Compares every byte, including the zeros behind each text, so the record must come back
  // exactly as registered.
  EXPECT_EQ(std::memcmp(&info2, &first, sizeof(PClassInfo2)), 0);

  PClassInfoW wide{};
  ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(std::memcmp(wide.cid, first.cid, sizeof(TUID)), 0);
  EXPECT_EQ(wide.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(wide.category, "Audio Module Class");
  EXPECT_TRUE(sameText(wide.name, "First"));
  EXPECT_EQ(wide.classFlags, 2u);
  EXPECT_STREQ(wide.subCategories, "Fx|Distortion");
  EXPECT_TRUE(sameText(wide.vendor, ""));
  EXPECT_TRUE(sameText(wide.version, "1.0.0"));
  EXPECT_TRUE(sameText(wide.sdkVersion, "VST 3.6.12"));
}

TEST_F(PluginFactoryTest, RefusesBadIndexAndNullRecords)
{
  PClassInfo plain{};
  PClassInfo2 info2{};
  PClassInfoW wide{};
  // With two classes registered, 2 is the first index past the end, and -1 checks that negative
  // values are refused as well.
  for (int32 index : {-1, 2, 1000})
  {
    EXPECT_EQ(factory->getClassInfo(index, &plain), kInvalidArgument) << index;
    EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument) << index;
    EXPECT_EQ(factory->getClassInfoUnicode(index, &wide), kInvalidArgument) << index;
  }
  EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfoUnicode(0, nullptr), kInvalidArgument);
  EXPECT_FALSE(factory->registerClass(nullptr, createDummy));
  EXPECT_FALSE(factory->registerClass(&first, nullptr));
  // The refused registrations must not have added an entry.
  EXPECT_EQ(factory->countClasses(), 2);
}

// A name that fills its whole field has no terminator; its UTF-16 form must
// still end inside the field and leave the fields after it alone.
TEST_F(PluginFactoryTest, UnicodeFormOfFullWidthTextStaysInsideItsField)
{
  PClassInfo2 full = makeClass(0x03, "");
  // No byte is left for a terminator in either field, so a conversion that looks only for a zero
  // would run on into the next one.
  std::memset(full.name, 'n', sizeof(full.name));
  std::memset(full.sdkVersion, 'v', sizeof(full.sdkVersion));
  ASSERT_TRUE(factory->registerClass(&full, createDummy));

  PClassInfoW wide{};
  ASSERT_EQ(factory->getClassInfoUnicode(2, &wide), kResultOk);
  // Width is counted in characters, not bytes. The last one becomes the terminator, so a
  // 64-character name keeps 63 characters.
  const size_t nameWidth = sizeof(wide.name) / sizeof(wide.name[0]);
  EXPECT_EQ(wide.name[nameWidth - 2], u'n');
  EXPECT_EQ(wide.name[nameWidth - 1], 0);
  // classFlags directly follows name in the record, so it would be the first thing damaged by
  // writing too far.
  EXPECT_EQ(wide.classFlags, 2u);
  const size_t versionWidth = sizeof(wide.sdkVersion) / sizeof(wide.sdkVersion[0]);
  EXPECT_EQ(wide.sdkVersion[versionWidth - 1], 0);
}

TEST_F(PluginFactoryTest, CreateInstanceHandsTheCallerTheOnlyReference)
{
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(first.cid, IPluginBase::iid, &obj), kResultOk);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(lastContext, &contextTag);
  EXPECT_EQ(liveDummies, 1);
  // A result of 0 shows that the factory kept no reference of its own to the instance.
  EXPECT_EQ(static_cast<IPluginBase*>(obj)->release(), 0u);
  EXPECT_EQ(liveDummies, 0);
}

TEST_F(PluginFactoryTest, CreateInstanceFailuresGiveNullAndNoInterface)
{
  const PClassInfo2 throwing = makeClass(0x04, "Throws");
  ASSERT_TRUE(factory->registerClass(&throwing, createThrowing));
  TUID unknown;
  std::memcpy(unknown, first.cid, sizeof(TUID));
  unknown[15] = 0x7F; // differs only in the last byte

  // Each case reaches the same result by another route: no matching class, no object, an
  // exception, and an object that refuses the interface.
  struct Case
  {
    const char* what;
    const char8* cid;
    const TUID& iid;
  };
  const Case cases[] = {
    {"unknown class ID", unknown, IPluginBase::iid},
    {"create function gives null", second.cid, IPluginBase::iid},
    {"create function throws", throwing.cid, IPluginBase::iid},
    {"interface refused", first.cid, IPluginFactory::iid},
  };
  for (const Case& c : cases)
  {
    // The non-null start value makes sure the null result is really written on each failure path.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(c.cid, c.iid, &obj), kNoInterface) << c.what;
    EXPECT_EQ(obj, nullptr) << c.what;
    EXPECT_EQ(liveDummies, 0) << c.what; // a refused instance is not leaked
  }
  // With nowhere to put the result, the call reports a bad argument, even though the class and
  // interface are both valid.
  EXPECT_EQ(factory->createInstance(first.cid, IPluginBase::iid, nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryTest, AnswersEveryFactoryInterfaceOnOneCount)
{
  for (const TUID* iid : {&FUnknown::iid.toTUID(), &IPluginFactory::iid.toTUID(),
                          &IPluginFactory2::iid.toTUID(), &IPluginFactory3::iid.toTUID()})
  {
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(*iid, &obj), kResultOk);
    // All four queries must give the same address, since the interfaces form a single inheritance
    // chain.
    EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
  }
  // The count is 5 before this release. It leaves 4, and the three releases in the loop leave the
  // one that TearDown gives back.
  EXPECT_EQ(factory->release(), 4u); // one reference from new, four from the queries
  for (int i = 0; i < 3; ++i)
    factory->release();

  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->queryInterface(IPluginBase::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(factory->setHostContext(nullptr), kResultOk);
}

TEST(PluginFactoryLifetime, LastReleaseDeletesAndClearsTheGlobal)
{
  auto* factory = new CPluginFactory(makeFactoryInfo());
  // The test sets the global itself, so that the last release has something to clear.
  gPluginFactory = factory;
  EXPECT_EQ(factory->addRef(), 2u);
  EXPECT_EQ(factory->release(), 1u);
  EXPECT_EQ(gPluginFactory, factory);
  EXPECT_EQ(factory->release(), 0u);
  EXPECT_EQ(gPluginFactory, nullptr);

  // A factory that is not the global one leaves the global alone.
  auto* live = new CPluginFactory(makeFactoryInfo());
  gPluginFactory = live;
  (new CPluginFactory(makeFactoryInfo()))->release();
  // The temporary factory reached 0 and was deleted, yet the global still points to live, so the
  // global is cleared only by the factory it names.
  EXPECT_EQ(gPluginFactory, live);
  live->release();
  EXPECT_EQ(gPluginFactory, nullptr);
}

} // namespace
