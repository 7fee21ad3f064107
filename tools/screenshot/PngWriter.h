// Writes a raster as an 8-bit RGB PNG.
#pragma once

#include <string>

class Raster;

namespace screenshot {

// False with a sentence in `error` when the file cannot be written.
bool WritePng(const Raster& raster, const std::string& path, std::string& error);

}  // namespace screenshot
