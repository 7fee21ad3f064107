// Module entry of the bundle on Linux. The host calls ModuleEntry when it loads
// the shared object and ModuleExit before it unloads it; the effect supplies
// the two hooks they call.
#pragma once

// Marks the bundle's few exported functions; everything else stays hidden.
#define CORVALUNE_EXPORT __attribute__((visibility("default")))

// Defined by the effect. InitModule runs on every ModuleEntry; DeinitModule
// first on every ModuleExit, whose result it decides on failure.
bool InitModule();
bool DeinitModule();

// The handle the host passed on the first ModuleEntry; null once the last
// ModuleExit has balanced it, or before any entry.
void* GetModuleLibraryHandle();

extern "C" {
CORVALUNE_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
CORVALUNE_EXPORT bool ModuleExit();
}
