// Bundles and their resources. A bundle is a folder Name.vst3 with Contents/,
// whose Contents/Info.plist names its identifier (CFBundleIdentifier) and whose
// Contents/Resources/ holds its resources. The module entry records the bundle
// that contains the loaded module; resources are then found by the bundle's
// identifier and a resource name and type.
#pragma once

#include <string>

namespace platform {

// The path of the shared object (or executable) that contains address.
std::string ModulePathContaining(const void* address);

// Records the bundle that contains the module at modulePath
// (…/Contents/<arch>/Name.so). False when it is not inside a bundle with an
// identifier.
bool RegisterBundleOfModule(const std::string& modulePath);

// Records a bundle folder under an identifier (tests, tools).
void RegisterBundle(const std::string& identifier, const std::string& bundleRoot);

// The root folder of the loaded bundle with that identifier, or "". The loaded
// bundles are those recorded, and the one that carries this code.
std::string BundleRootForIdentifier(const std::string& identifier);

// The path of resource name.type in the bundle's Contents/Resources/, or ""
// when there is no such bundle or file.
std::string BundleResourcePath(const std::string& identifier, const std::string& name,
                               const std::string& type);

// The CFBundleIdentifier of a bundle's Contents/Info.plist, or "".
std::string ReadBundleIdentifier(const std::string& bundleRoot);

} // namespace platform
