// The plug-in as the fuzzers link it in: the bundle's entry points, reached as
// a host reaches them, and the one class its factory offers.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
extern "C" bool ModuleEntry(void* sharedLibraryHandle);

namespace fuzz {

// F2AEE70D 00DE4F4E 'Brwd' 'Crv1', most significant byte first.
inline const Steinberg::TUID kClassId = {static_cast<char>(0xF2), static_cast<char>(0xAE), static_cast<char>(0xE7),
                                         0x0D, 0x00, static_cast<char>(0xDE), 0x4F, 0x4E, 'B', 'r', 'w', 'd', 'C',
                                         'r', 'v', '1'};

}  // namespace fuzz
