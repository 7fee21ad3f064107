// The raster kit: 32-bit ARGB images (alpha in the top eight bits, then red,
// green, blue; colours not multiplied by alpha), rows top to bottom, PNG
// loading and rectangle blits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Raster
{
public:
  virtual ~Raster() = default;

  int W() const { return mWidth; }
  int H() const { return mHeight; }
  // Pixels from one row to the next (at least W()).
  int RowSpan() const { return mRowSpan; }
  uint32_t* Bits() { return mPixels.empty() ? nullptr : mPixels.data(); }
  const uint32_t* Bits() const { return mPixels.empty() ? nullptr : mPixels.data(); }
  uint32_t* Row(int y) { return Bits() + static_cast<size_t>(y) * static_cast<size_t>(mRowSpan); }
  const uint32_t* Row(int y) const { return Bits() + static_cast<size_t>(y) * static_cast<size_t>(mRowSpan); }

  // Resizes to w x h pixels, all zero; false (raster emptied) when memory runs out
  // or a size is negative. A zero width or height gives an empty raster.
  bool Resize(int w, int h);

protected:
  Raster() = default;
  explicit Raster(int rowAlignment) : mRowAlignment(rowAlignment > 0 ? rowAlignment : 1) {}

private:
  int mWidth = 0;
  int mHeight = 0;
  int mRowSpan = 0;
  int mRowAlignment = 1;  // row span rounded up to a multiple of this many pixels
  std::vector<uint32_t> mPixels;
};

// A raster in memory.
class MemRaster : public Raster
{
public:
  MemRaster() = default;
  MemRaster(int w, int h, int rowAlignment = 1);
};

// The editor's draw surface: a memory raster that the view presents.
class SysRaster : public MemRaster
{
public:
  SysRaster(int w, int h) : MemRaster(w, h) {}
};

// Blit modes.
enum BlitMode
{
  kBlitCopy = 0,                // plain copy, alpha included
  kBlitSourceAlpha = 0x10000,   // copy with the source's alpha
  kBlitAdd = 0x10001,           // add, weighted by the source's alpha
  kBlitColorDodge = 0x10002,    // colour dodge, weighted by the source's alpha
};

// Decodes the PNG at path. With fill null, returns a new MemRaster (caller owns)
// or null on any failure; with fill given, decodes into it and returns it, or
// null on failure. A damaged file never aborts the process.
Raster* LoadPng(const char* path, Raster* fill = nullptr);

// Combines w x h pixels of src at (sx, sy) into dst at (dx, dy). Returns at once
// when either raster is missing or weight is 0; clips to both rasters.
void Blit(Raster* dst, const Raster* src, int dx, int dy, int sx, int sy, int w, int h,
          float weight, int mode);
