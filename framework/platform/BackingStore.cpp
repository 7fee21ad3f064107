/*
 * Copies a view's image into the window's pixel store, turning bottom-left view coordinates into
 * rows counted from the top. Pixels outside the store or the clip are skipped, and alpha is forced
 * to opaque.
 */
#include "framework/platform/BackingStore.h"

#include <algorithm>

namespace platform {

BackingStoreContext::BackingStoreContext(std::vector<uint32_t>& pixels, int width, int height, const View* view,
                                         ViewRect clip)
  : mPixels(pixels), mWidth(width), mHeight(height), mOrigin(view->OriginInWindow()), mClip(clip)
{
}

void BackingStoreContext::DrawImage(const uint32_t* pixels, int width, int height, int rowSpan, ViewRect dest)
{
  if (!pixels || width <= 0 || height <= 0 || rowSpan < width) return;
  if (mPixels.size() < static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight)) return;
  // Window coordinates have their origin at the bottom left; the store's rows
  // run from the top.
  const int left = static_cast<int>(mOrigin.x + dest.x);
  // With a store 100 high, a view origin at y 10 and dest y 5, height 20, top is 100 - 35 = 65, so
  // the image fills rows 65 to 84.
  const int top = mHeight - static_cast<int>(mOrigin.y + dest.y + dest.height);
  // Nothing is scaled: the smaller of image and dest counts, taken from the image's top left.
  const int rows = std::min(height, static_cast<int>(dest.height));
  const int cols = std::min(width, static_cast<int>(dest.width));
  const int clipLeft = static_cast<int>(mOrigin.x + mClip.x);
  const int clipRight = static_cast<int>(mOrigin.x + mClip.x + mClip.width);
  // The flip swaps the edges: the clip's upper edge gives the first row, its lower edge the
  // exclusive end.
  const int clipTop = mHeight - static_cast<int>(mOrigin.y + mClip.y + mClip.height);
  const int clipBottom = mHeight - static_cast<int>(mOrigin.y + mClip.y);
  for (int row = 0; row < rows; ++row)
  {
    const int wy = top + row;
    if (wy < 0 || wy >= mHeight || wy < clipTop || wy >= clipBottom) continue;
    const uint32_t* src = pixels + static_cast<size_t>(row) * static_cast<size_t>(rowSpan);
    uint32_t* dst = mPixels.data() + static_cast<size_t>(wy) * static_cast<size_t>(mWidth);
    for (int col = 0; col < cols; ++col)
    {
      const int wx = left + col;
      if (wx < 0 || wx >= mWidth || wx < clipLeft || wx >= clipRight) continue;
      dst[wx] = 0xFF000000u | (src[col] & 0x00FFFFFFu);  // the window shows opaque colour
    }
  }
}

} // namespace platform
