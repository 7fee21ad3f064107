// The built bundle's factory as a host meets it: loaded with dlopen, entered
// through ModuleEntry, asked through GetPluginFactory.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

using namespace Steinberg;

namespace {

using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();

// The library is loaded once for the whole suite and shared through the static members. Each test
// asks for its own factory reference and must give back all it took, since the tests expect their
// last release to return 0.
class BundleFactoryTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call. RTLD_LOCAL
    // keeps the bundle's symbols out of the global scope, so the entry points have to be fetched
    // with dlsym.
    handle = dlopen(CORVALUNE_BUNDLE_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "ModuleEntry"));
    getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(getFactory, nullptr);
    ASSERT_TRUE(entry(handle));
  }
  static void TearDownTestSuite()
  {
    // A failed dlopen leaves the handle null, and then there is nothing to exit or close.
    if (!handle)
      return;
    // ModuleExit is looked up through the handle and called before dlclose, because its code may
    // be unmapped afterwards.
    if (auto exit = reinterpret_cast<ExitProc>(dlsym(handle, "ModuleExit")))
    {
      EXPECT_TRUE(exit());
    }
    dlclose(handle);
    handle = nullptr;
  }

  static inline void* handle = nullptr;
  static inline GetFactoryProc getFactory = nullptr;
};

// N is deduced from the array, so the whole field is checked and not just its text. For "1.0.0"
// the loop starts at index 5, the terminator, and runs to the last byte.
template <size_t N>
void expectText(const char8 (&field)[N], const char* text)
{
  EXPECT_STREQ(field, text);
  for (size_t i = std::strlen(text); i < N; ++i)
    ASSERT_EQ(field[i], 0) << "not zero-filled at " << i << " after \"" << text << "\"";
}

// Stops at the first zero or at N, so a field without a terminator is compared at full width and
// not read past its end. Widening the expected text character by character suits ASCII only.
template <size_t N>
void expectText(const char16 (&field)[N], const char* text)
{
  std::u16string actual;
  for (size_t i = 0; i < N && field[i]; ++i)
    actual += static_cast<char16_t>(field[i]);
  EXPECT_EQ(actual, std::u16string(text, text + std::strlen(text)));
}

TEST_F(BundleFactoryTest, DescribesTheOneClass)
{
  IPluginFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);

  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  expectText(info.vendor, "Brindlewood");
  EXPECT_EQ(std::strncmp(info.url, "https://", 8), 0) << info.url;
  EXPECT_NE(std::strchr(info.email, '@'), nullptr) << info.email;
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

  ASSERT_EQ(factory->countClasses(), 1);
  IPluginFactory3* factory3 = nullptr;
  // A successful query adds a reference to the same factory, which is why factory3 is released
  // before the final release is expected to reach 0.
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)),
            kResultOk);

  PClassInfo2 info2{};
  ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
  // The ID is spelled out in the test, so a change to the built class's ID fails here.
  const unsigned char expectedId[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                        'B',  'r',  'w',  'd',  'C',  'r',  'v',  '1'};
  EXPECT_EQ(std::memcmp(info2.cid, expectedId, 16), 0);
  EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
  expectText(info2.category, "Audio Module Class");
  expectText(info2.name, "Corvalune");
  EXPECT_EQ(info2.classFlags, 2u);
  expectText(info2.subCategories, "Fx|Distortion");
  expectText(info2.vendor, "");
  expectText(info2.version, "1.0.0");
  expectText(info2.sdkVersion, "VST 3.6.12");

  PClassInfoW wide{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(std::memcmp(wide.cid, expectedId, 16), 0);
  expectText(wide.name, "Corvalune");
  expectText(wide.version, "1.0.0");
  expectText(wide.sdkVersion, "VST 3.6.12");
  EXPECT_STREQ(wide.subCategories, "Fx|Distortion");

  factory3->release();
  EXPECT_EQ(factory->release(), 0u);
}

TEST_F(BundleFactoryTest, OneFactoryWhileReferencedThenAFreshOne)
{
  // Both calls give the same object and each adds a reference: the count is 2, then 1, then 0
  // after the two releases.
  IPluginFactory* first = getFactory();
  IPluginFactory* again = getFactory();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->release(), 1u);
  EXPECT_EQ(first->release(), 0u);

  IPluginFactory* fresh = getFactory();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->countClasses(), 1); // registered once again, not twice
  PClassInfo info{};
  ASSERT_EQ(fresh->getClassInfo(0, &info), kResultOk);
  EXPECT_STREQ(info.name, "Corvalune");
  EXPECT_EQ(fresh->release(), 0u);
}

TEST_F(BundleFactoryTest, CreatesInstancesOnlyOfItsClass)
{
  IPluginFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);
  PClassInfo info{};
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(info.cid, Vst::IComponent::iid, &obj), kResultOk);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(static_cast<Vst::IComponent*>(obj)->release(), 0u); // the caller held the only one

  TUID other;
  // Flipping the lowest bit of the last byte gives an ID that differs in one bit, so a comparison
  // that skipped the final byte would be caught.
  std::memcpy(other, info.cid, sizeof(TUID));
  other[15] ^= 1;
  // Starting from a non-null value proves that the null seen afterwards was written by
  // createInstance.
  obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->createInstance(other, Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  obj = reinterpret_cast<void*>(0x1);
  // Here the class is known but the instance does not offer the requested interface.
  EXPECT_EQ(factory->createInstance(info.cid, IPluginFactory::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  EXPECT_EQ(factory->release(), 0u);
}

} // namespace
