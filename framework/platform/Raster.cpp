#include "framework/platform/Raster.h"

#include <climits>
#include <cstddef>
#include <exception>

bool Raster::Resize(int w, int h)
{
  // Let go of the old pixels first so a large resize does not need both at once.
  std::vector<uint32_t>().swap(mPixels);
  mWidth = mHeight = mRowSpan = 0;
  if (w < 0 || h < 0)
    return false;
  if (w == 0 || h == 0)
    return true;  // empty raster: no pixels, Bits() is null

  const long long align = mRowAlignment;
  const long long span = (static_cast<long long>(w) + align - 1) / align * align;
  if (span > INT_MAX)
    return false;
  const unsigned long long count = static_cast<unsigned long long>(span) * static_cast<unsigned long long>(h);
  if (count > mPixels.max_size())
    return false;
  try
  {
    mPixels.assign(static_cast<size_t>(count), 0u);
  }
  catch (const std::exception&)
  {
    std::vector<uint32_t>().swap(mPixels);
    return false;
  }
  mWidth = w;
  mHeight = h;
  mRowSpan = static_cast<int>(span);
  return true;
}

MemRaster::MemRaster(int w, int h, int rowAlignment) : Raster(rowAlignment)
{
  Resize(w, h);
}
