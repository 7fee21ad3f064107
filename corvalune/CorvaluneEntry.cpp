// The bundle's face toward the host: the module hooks, the exported factory
// function and the create function for the one class it offers.
#include <cstring>
#include <new>

#include "corvalune/Corvalune.h"
#include "framework/core/PluginTypes.h"
#include "framework/platform/RecursiveMutex.h"
#include "framework/vst3/ModuleEntry.h"
#include "framework/vst3/PluginFactory.h"

using namespace Steinberg;

// The component's class ID, each word written most significant byte first.
// The last two are the maker ID and unique ID the plug-in class is built with.
const uint32 GUID_DATA1 = 0xF2AEE70D;
const uint32 GUID_DATA2 = 0x00DE4F4E;
const uint32 GUID_DATA3 = static_cast<uint32>(FourCC("Brwd"));
const uint32 GUID_DATA4 = static_cast<uint32>(FourCC("Crv1"));

bool InitModule()
{
  return true;
}

bool DeinitModule()
{
  return true;
}

namespace {

// Zero-fills the whole field and copies at most all but its last byte.
template <size_t N>
void setText(char8 (&field)[N], const char* text)
{
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

void putWord(char8* bytes, uint32 word)
{
  bytes[0] = static_cast<char8>((word >> 24) & 0xFF);
  bytes[1] = static_cast<char8>((word >> 16) & 0xFF);
  bytes[2] = static_cast<char8>((word >> 8) & 0xFF);
  bytes[3] = static_cast<char8>(word & 0xFF);
}

PFactoryInfo makeFactoryInfo()
{
  PFactoryInfo info{};
  setText(info.vendor, "Brindlewood");
  setText(info.url, "https://brindlewood.example/corvalune");
  setText(info.email, "support@brindlewood.example");
  info.flags = PFactoryInfo::kUnicode;
  return info;
}

PClassInfo2 makeComponentClass()
{
  PClassInfo2 info{};
  putWord(info.cid + 0, GUID_DATA1);
  putWord(info.cid + 4, GUID_DATA2);
  putWord(info.cid + 8, GUID_DATA3);
  putWord(info.cid + 12, GUID_DATA4);
  info.cardinality = PClassInfo::kManyInstances;
  setText(info.category, "Audio Module Class");
  setText(info.name, "Corvalune");
  info.classFlags = 2; // simple mode supported, not distributable
  setText(info.subCategories, "Fx|Distortion");
  setText(info.vendor, "");
  setText(info.version, "1.0.0");
  setText(info.sdkVersion, "VST 3.6.12");
  return info;
}

Corvalune* CreatePlugin()
{
  // Instances are built one at a time, whichever thread asks.
  static RecursiveMutex sMutex;
  ScopedLock lock(sMutex);
  try
  {
    return new Corvalune(InstanceInfo{});
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

// The instance's one reference goes to the caller.
FUnknown* createInstance(void* /*context*/)
{
  try
  {
    Corvalune* plugin = CreatePlugin();
    if (!plugin)
      return nullptr;
    return static_cast<Vst::IAudioProcessor*>(plugin);
  }
  catch (...)
  {
    return nullptr;
  }
}

} // namespace

// Callers do not call this from two threads at once: the check and creation of
// the factory object take no lock.
extern "C" CORVALUNE_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
  try
  {
    if (gPluginFactory)
    {
      gPluginFactory->addRef();
      return gPluginFactory;
    }

    static const PFactoryInfo factoryInfo = makeFactoryInfo();
    CPluginFactory* factory = new (std::nothrow) CPluginFactory(factoryInfo);
    if (!factory)
      return nullptr;
    gPluginFactory = factory;

    static const PClassInfo2 componentClass = makeComponentClass();
    if (!factory->registerClass(&componentClass, createInstance, nullptr))
    {
      factory->release(); // resets gPluginFactory
      return nullptr;
    }
    return factory;
  }
  catch (...)
  {
    return nullptr;
  }
}
