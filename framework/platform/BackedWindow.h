// What the window systems of this layer share: a content view, a backing
// store of opaque 32-bit pixels (rows top to bottom), the first responder and
// the view that took the mouse, event routing, and the display of invalidated
// regions. The in-process backend and the X11 backend derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/platform/View.h"

namespace platform {

class BackedWindow : public Window
{
public:
  BackedWindow(const BackedWindow&) = delete;
  BackedWindow& operator=(const BackedWindow&) = delete;

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Window
  View* ContentView() const override { return mContent; }
  bool MakeFirstResponder(View* view) override;
  View* FirstResponder() const override { return mFirstResponder; }
  void SetAcceptsMouseMovedEvents(bool accepts) override { mAcceptsMouseMoved = accepts; }
  GraphicsContext* CurrentContext() override { return mCurrentContext; }
  void KeyNotHandled(const Event&) override { ++mUnhandledKeys; }
  void ViewWillLeave(View* view) override;

  // Routes an event as a window system does: a mouse-down to the front-most
  // view under the point, drags and ups to the view that took the down, moves
  // (when accepted) and wheel to the view under the point, keys to the first
  // responder. Safe when a handler closes the window.
  void SendEvent(const Event& event);

  bool AcceptsMouseMovedEvents() const { return mAcceptsMouseMoved; }
  int UnhandledKeyCount() const { return mUnhandledKeys; }
  uint32_t PixelAt(int x, int yFromTop) const;
  const std::vector<uint32_t>& Pixels() const { return mPixels; }

protected:
  BackedWindow(int width, int height, uint32_t initialPixel);
  ~BackedWindow() override;

  // Views still in the window leave it (an editor's view then closes its
  // side); then the content view goes. Derived windows call it first in their
  // destructors, while what serves the views still exists.
  void DetachViews();
  // Draws every invalidated region, a superview before its subviews, and
  // unites what was drawn (window coordinates) into drawn.
  void DisplayTree(View* view, ViewRect* drawn);

  int mWidth;
  int mHeight;
  View* mContent;
  std::vector<uint32_t> mPixels;
  // Cleared when the window goes: a dispatch in progress stops at once.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);

private:
  View* HitTest(View* view, Point windowPoint);

  View* mFirstResponder = nullptr;
  View* mMouseView = nullptr;
  GraphicsContext* mCurrentContext = nullptr;
  bool mAcceptsMouseMoved = false;
  int mUnhandledKeys = 0;
};

} // namespace platform
