/*
 * Ties a window's backing store to a manual run loop, which it observes from construction to
 * destruction, and copies its pixels out to a raster on request.
 */
#include "framework/platform/InProcessWindow.h"

#include <algorithm>

#include "framework/platform/Raster.h"

namespace platform {

InProcessWindow::InProcessWindow(int width, int height, ManualRunLoop* loop)
  : BackedWindow(width, height, 0u), mLoop(loop)
{
  if (mLoop) mLoop->AddObserver(this);
}

InProcessWindow::~InProcessWindow()
{
  DetachViews();
  if (mLoop) mLoop->RemoveObserver(this);
}

bool InProcessWindow::CopyPixelsTo(Raster* raster) const
{
  if (!raster || !raster->Resize(mWidth, mHeight)) return false;
  // Copied row by row, since the raster's row span may exceed its width.
  for (int y = 0; y < mHeight; ++y)
    std::copy(mPixels.begin() + static_cast<std::ptrdiff_t>(y) * mWidth,
              mPixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * mWidth, raster->Row(y));
  return true;
}

} // namespace platform
