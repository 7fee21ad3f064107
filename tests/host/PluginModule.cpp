/*
 * Opens a shared object, enters it and keeps its factory, through which the remaining methods ask
 * about classes and create objects. load fills the members step by step, and the destructor undoes
 * just the steps that succeeded, so a failed load cleans up by returning. The query methods use
 * the factory without a check, relying on load to return only modules that have one.
 */
#include "PluginModule.h"

#include <dlfcn.h>

#include <cstring>

namespace testhost {

using namespace Steinberg;

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error)
{
  std::unique_ptr<PluginModule> module(new PluginModule());
  module->mPath = path;
  // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps the
  // module's symbols from resolving those of libraries loaded later.
  module->mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->mLibrary)
  {
    // dlerror may return null, which must not be added to a string.
    const char* reason = dlerror();
    error = "cannot open " + path + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }

  auto entry = reinterpret_cast<EntryFunction>(dlsym(module->mLibrary, "ModuleEntry"));
  module->mExit = reinterpret_cast<ExitFunction>(dlsym(module->mLibrary, "ModuleExit"));
  module->mGetFactory = reinterpret_cast<FactoryFunction>(dlsym(module->mLibrary, "GetPluginFactory"));
  // Checked before the entry call, so a module that could not be exited is never entered.
  if (!entry || !module->mExit || !module->mGetFactory)
  {
    error = path + " does not export ModuleEntry, ModuleExit and GetPluginFactory";
    return nullptr;
  }
  if (!entry(module->mLibrary))
  {
    error = "ModuleEntry of " + path + " failed";
    return nullptr;
  }
  // Set only on success, so ModuleExit is not called for a module whose entry failed.
  module->mEntered = true;

  module->mFactory = module->mGetFactory();
  if (!module->mFactory)
  {
    error = "GetPluginFactory of " + path + " returned no factory";
    return nullptr;
  }
  return module;
}

PluginModule::~PluginModule()
{
  // The factory's code and ModuleExit both live in the library, so closing it has to come last.
  if (mFactory)
    mFactory->release();
  if (mEntered && mExit)
    mExit();
  if (mLibrary)
    dlclose(mLibrary);
}

IPtr<IPluginFactory2> PluginModule::factory2() const
{
  return FUnknownPtr<IPluginFactory2>(mFactory);
}

IPtr<IPluginFactory3> PluginModule::factory3() const
{
  return FUnknownPtr<IPluginFactory3>(mFactory);
}

bool PluginModule::factoryInfo(PFactoryInfo& info) const
{
  return mFactory->getFactoryInfo(&info) == kResultOk;
}

int32 PluginModule::classCount() const
{
  return mFactory->countClasses();
}

bool PluginModule::classInfo(int32 index, PClassInfo& info) const
{
  return mFactory->getClassInfo(index, &info) == kResultOk;
}

bool PluginModule::classInfo2(int32 index, PClassInfo2& info) const
{
  auto factory = factory2();
  return factory && factory->getClassInfo2(index, &info) == kResultOk;
}

bool PluginModule::classInfoW(int32 index, PClassInfoW& info) const
{
  auto factory = factory3();
  return factory && factory->getClassInfoUnicode(index, &info) == kResultOk;
}

int32 PluginModule::findClass(const char* category) const
{
  const int32 count = classCount();
  for (int32 i = 0; i < count; ++i)
  {
    PClassInfo info;
    // The bounded compare stays inside the fixed-size field even if a name fills it without a
    // terminator. An entry the factory cannot describe is passed over.
    if (classInfo(i, info) && std::strncmp(info.category, category, PClassInfo::kCategorySize) == 0)
      return i;
  }
  return -1;
}

tresult PluginModule::createInstance(const TUID classId, const TUID interfaceId, void** object) const
{
  // The IDs are 16 raw bytes that may contain zeros; the cast only suits the parameter type and
  // does not make them strings.
  return mFactory->createInstance(reinterpret_cast<FIDString>(classId),
                                  reinterpret_cast<FIDString>(interfaceId), object);
}

}  // namespace testhost
