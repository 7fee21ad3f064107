#include "framework/vst3/ModuleEntry.h"

#include "framework/platform/Bundle.h"

namespace {

// Hosts may enter the module more than once; the handle stays recorded until
// every entry has been balanced by an exit.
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
  ++moduleEntryCount;
  if (sharedLibraryHandle && !moduleHandle)
  {
    moduleHandle = sharedLibraryHandle;
    // Record the bundle that carries this module, so its resources can be
    // found by the bundle's identifier.
    try
    {
      platform::RegisterBundleOfModule(
        platform::ModulePathContaining(reinterpret_cast<const void*>(&ModuleEntry)));
    }
    catch (...)
    {
      // The editor looks for its own bundle again when it needs an image.
    }
  }
  return InitModule();
}

CORVALUNE_EXPORT bool ModuleExit()
{
  if (!DeinitModule())
    return false;
  if (moduleEntryCount > 0 && --moduleEntryCount == 0)
    moduleHandle = nullptr;
  return true;
}

} // extern "C"
