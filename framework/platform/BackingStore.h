// The pixels a window system keeps for a window, and the graphics context a
// view's draw writes into them: opaque 32-bit pixels, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/platform/View.h"

namespace platform {

class BackingStoreContext : public GraphicsContext
{
public:
  // The context of view's draw of clip (in the view's coordinates) into a
  // width x height store whose rows run top to bottom.
  BackingStoreContext(std::vector<uint32_t>& pixels, int width, int height, const View* view, ViewRect clip);

  void DrawImage(const uint32_t* pixels, int width, int height, int rowSpan, ViewRect dest) override;

private:
  std::vector<uint32_t>& mPixels;
  int mWidth;
  int mHeight;
  Point mOrigin;
  ViewRect mClip;
};

} // namespace platform
