// PNG decoding over libpng 1.6 into the raster format of Raster.h.
//
// libpng reports errors by longjmp. Everything between the setjmp and the end
// of decoding is plain C data (no object with a destructor lives there), and
// every resource is created before the setjmp, so one cleanup path frees all of
// it whether decoding finished or jumped out.
#include "framework/platform/Raster.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>

namespace
{
// Anything larger is treated as a damaged or hostile file and refused before
// any pixel memory is allocated (256 MiB of pixels at most).
constexpr png_uint_32 kMaxPngSide = 32768;
constexpr unsigned long long kMaxPngPixels = 1ull << 26;

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
  // Warnings (unknown chunks, bad ancillary CRCs) do not stop the decode.
}

// Rewrites each pixel's R, G, B, A bytes in place as one ARGB word.
void BytesToArgbWords(Raster& raster)
{
  for (int y = 0; y < raster.H(); ++y)
  {
    uint32_t* row = raster.Row(y);
    for (int x = 0; x < raster.W(); ++x)
    {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(row + x);
      const uint32_t r = bytes[0], g = bytes[1], b = bytes[2], a = bytes[3];
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

// Decodes into raster (resized here); false on any failure. Only C-style data
// from here to the end of the setjmp region.
bool Decode(png_structp png, png_infop info, FILE* file, Raster* raster)
{
  if (setjmp(png_jmpbuf(png)))
    return false;

  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide ||
      static_cast<unsigned long long>(width) * height > kMaxPngPixels)
    return false;

  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  if (bitDepth == 16)
    png_set_scale_16(png);  // rounds to the nearest 8-bit value
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Opaque images (and palettes without tRNS) get alpha 255; a no-op when alpha exists.
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
      png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    return false;
  if (!raster->Resize(static_cast<int>(width), static_cast<int>(height)))
    return false;

  // Rows are read straight into the raster; interlaced passes fill in the same
  // rows, so the byte order is fixed only after the last pass.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(raster->Row(static_cast<int>(y))), nullptr);
  // Reads up to IEND, so a file cut short after its image data is refused too.
  png_read_end(png, nullptr);
  return true;
}

// Copies src's pixels into dst (resized to src's size, its own row span kept).
bool CopyInto(Raster& dst, const Raster& src)
{
  if (!dst.Resize(src.W(), src.H()))
    return false;
  for (int y = 0; y < src.H(); ++y)
  {
    const uint32_t* from = src.Row(y);
    uint32_t* to = dst.Row(y);
    for (int x = 0; x < src.W(); ++x)
      to[x] = from[x];
  }
  return true;
}
}  // namespace

Raster* LoadPng(const char* path, Raster* fill)
{
  if (!path)
    return nullptr;
  FILE* file = std::fopen(path, "rb");
  if (!file)
    return nullptr;

  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
  {
    std::fclose(file);
    return nullptr;
  }

  // Decoded into a raster of our own, so a failed decode leaves fill untouched.
  MemRaster* decoded = new (std::nothrow) MemRaster();
  png_structp png = decoded ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning)
                            : nullptr;
  png_infop info = png ? png_create_info_struct(png) : nullptr;

  const bool ok = info && Decode(png, info, file, decoded);

  if (png)
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(file);

  if (!ok)
  {
    delete decoded;
    return nullptr;
  }
  BytesToArgbWords(*decoded);
  if (!fill)
    return decoded;
  const bool copied = CopyInto(*fill, *decoded);
  delete decoded;
  return copied ? fill : nullptr;
}
