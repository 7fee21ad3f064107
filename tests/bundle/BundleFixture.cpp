/*
 * Loads the plug-in binary once for the whole test run and builds plug-in instances from it, with
 * helpers that convert saved state and text. The first request for an instance triggers the load
 * through a shared holder, and its result, good or bad, serves later requests. A step that fails
 * while an instance is built is recorded as a test failure and leaves that instance empty, so
 * makeInstance's callers must check for null.
 */
#include "BundleFixture.h"

#include <cstdlib>
#include <cstring>

#include "MemoryStream.h"

namespace bundle {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Bytes above 0x7F need the cast: in braces they would be a narrowing error where char is signed.
const TUID kCorvaluneClassId = {static_cast<char>(0xF2), static_cast<char>(0xAE), static_cast<char>(0xE7), 0x0D,
                                0x00, static_cast<char>(0xDE), 0x4F, 0x4E, 'B', 'r', 'w', 'd', 'C', 'r', 'v', '1'};

std::string bundlePath()
{
  // A variable that is set but empty counts as unset.
  if (const char* path = std::getenv("CORVALUNE_BUNDLE"); path && *path)
    return path;
#ifdef CORVALUNE_BUNDLE_PATH
  return CORVALUNE_BUNDLE_PATH;
#else
  return "Corvalune.vst3/Contents/x86_64-linux/Corvalune.so";
#endif
}

namespace {

// Lives until the program ends, after every test released its instances.
class ModuleHolder : public ::testing::Environment
{
public:
  testhost::PluginModule* get()
  {
    if (!mTried)
    {
      // Set before the load, so a failure is not retried and the first error text stays available.
      mTried = true;
      mModule = testhost::PluginModule::load(bundlePath(), mError);
    }
    return mModule.get();
  }
  const std::string& error() const { return mError; }
  void TearDown() override { mModule.reset(); }

private:
  bool mTried = false;
  std::unique_ptr<testhost::PluginModule> mModule;
  std::string mError;
};

ModuleHolder* holder()
{
  // Google Test takes ownership of the environment and deletes it, so nothing here may.
  static ModuleHolder* instance =
    static_cast<ModuleHolder*>(::testing::AddGlobalTestEnvironment(new ModuleHolder()));
  return instance;
}

// Registered before the tests run, so the module is closed after the last one.
[[maybe_unused]] ModuleHolder* const registered = holder();

}  // namespace

testhost::PluginModule* module()
{
  testhost::PluginModule* loaded = holder()->get();
  if (!loaded)
    ADD_FAILURE() << "bundle not loaded: " << holder()->error();
  return loaded;
}

Instance::Instance()
{
  testhost::PluginModule* loaded = module();
  if (!loaded)
    return;
  mContext = testhost::makeHostObject<testhost::HostContext>();
  std::string error;
  mInstance = testhost::PluginInstance::create(*loaded, kCorvaluneClassId, mContext.get(), error);
  if (!mInstance)
  {
    ADD_FAILURE() << "no instance: " << error;
    return;
  }
  if (!mInstance->controller())
  {
    ADD_FAILURE() << "the component is not its own edit controller";
    mInstance.reset();
    return;
  }
  mProcessor = std::make_unique<testhost::Processor>(mInstance->component());
}

Instance::~Instance()
{
  // The processor was built on the component, so it goes before the instance that supplies it.
  mProcessor.reset();
  if (mInstance && mInstance->component())
    mInstance->component()->setActive(false);
  mInstance.reset();
}

std::vector<std::uint8_t> Instance::state() const
{
  auto stream = testhost::makeHostObject<testhost::MemoryStream>();
  EXPECT_EQ(controller()->getState(stream.get()), kResultOk);
  return stream->bytes();
}

tresult Instance::restore(const std::vector<std::uint8_t>& blob) const
{
  auto stream = testhost::makeHostObject<testhost::MemoryStream>(blob);
  return controller()->setState(stream.get());
}

std::unique_ptr<Instance> makeInstance()
{
  auto instance = std::make_unique<Instance>();
  if (!instance->ok())
    return nullptr;
  return instance;
}

std::vector<std::uint8_t> blobOf(const std::vector<double>& plains, std::int32_t bypassWord)
{
  // Eight bytes per value, then the four-byte word: three values give 28 bytes, with the word at
  // offset 24.
  std::vector<std::uint8_t> blob(plains.size() * 8 + 4);
  for (size_t i = 0; i < plains.size(); ++i)
    std::memcpy(blob.data() + 8 * i, &plains[i], 8);  // x86-64: native order is little-endian
  std::memcpy(blob.data() + 8 * plains.size(), &bypassWord, 4);
  return blob;
}

std::vector<double> plainsOf(const std::vector<std::uint8_t>& blob)
{
  // Integer division drops the trailing word: 28 bytes give 3 values.
  std::vector<double> plains(blob.size() / 8);
  for (size_t i = 0; i < plains.size(); ++i)
    std::memcpy(&plains[i], blob.data() + 8 * i, 8);
  return plains;
}

std::string toUtf8(const TChar* text)
{
  std::string result;
  // Null text gives an empty string, and a surrogate pair becomes two question marks.
  for (; text && *text; ++text)
    result += *text < 0x80 ? static_cast<char>(*text) : '?';
  return result;
}

std::u16string toUtf16(const std::string& text)
{
  return std::u16string(text.begin(), text.end());
}

}  // namespace bundle
