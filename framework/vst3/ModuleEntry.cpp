#include "framework/vst3/ModuleEntry.h"

#include "framework/platform/Bundle.h"

namespace {

// Hosts may enter the module more than once; the handle stays recorded until
// every entry that brought one has been balanced by an exit.
void* moduleHandle = nullptr;
int moduleEntryCount = 0;

} // namespace

void* GetModuleLibraryHandle()
{
  return moduleHandle;
}

extern "C" {

CORVALUNE_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
  if (sharedLibraryHandle)
  {
    if (++moduleEntryCount == 1)
    {
      moduleHandle = sharedLibraryHandle;
      // Record the bundle that carries this module, so its resources can be
      // found by the bundle's identifier.
      platform::RegisterBundleOfModule(
        platform::ModulePathContaining(reinterpret_cast<const void*>(&ModuleEntry)));
    }
  }
  return InitModule();
}

CORVALUNE_EXPORT bool ModuleExit()
{
  if (!DeinitModule())
    return false;
  if (moduleHandle && --moduleEntryCount == 0)
    moduleHandle = nullptr;
  return true;
}

} // extern "C"
