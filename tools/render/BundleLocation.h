// Finds the shared object to load: from --bundle, or the Corvalune bundle
// beside the tool (installed, or in the build tree).
#pragma once

#include <string>

namespace render {

// `requested` is a bundle folder (Name.vst3) or a shared object; empty asks
// for the default bundle. False with a sentence in `error` when there is none.
bool locateBundleBinary(const std::string& requested, std::string& binary, std::string& error);

}  // namespace render
