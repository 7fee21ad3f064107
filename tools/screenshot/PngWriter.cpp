/*
 * Writes a raster as an 8-bit RGB PNG with libpng, one converted row at a time, and removes the
 * file again when a step after opening it fails.
 */
#include "PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/platform/Raster.h"

namespace screenshot {

bool WritePng(const Raster& raster, const std::string& path, std::string& error)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
  {
    error = "cannot write " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(raster.W()) * 3);
  bool ok = png && info;
  // libpng reports errors by jumping back here with a nonzero value, which leads to the else
  // branch. `row` is built before this point, so the jump skips no destructor.
  if (ok && setjmp(png_jmpbuf(png)) == 0)
  {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.W()), static_cast<png_uint_32>(raster.H()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < raster.H(); ++y)
    {
      const uint32_t* pixels = raster.Row(y);
      for (int x = 0; x < raster.W(); ++x)
      {
        // A pixel of 0xFF3366CC gives the bytes 33, 66 and CC; the top byte is dropped.
        row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(pixels[x] >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(pixels[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  else
  {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing flushes buffered data, so a full disk may only show up here.
  if (std::fclose(file) != 0) ok = false;
  if (!ok)
  {
    std::remove(path.c_str());
    error = "cannot write the PNG file " + path + ".";
  }
  return ok;
}

}  // namespace screenshot
