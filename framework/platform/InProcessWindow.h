// The in-process window system: a window with a content view (the parent a
// host hands a plug-in's editor), a backing store of pixels, a manual run
// loop and event dispatch. Tests and tools create one, pump its run loop,
// inject events and read back what the views presented.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/platform/RunLoop.h"
#include "framework/platform/View.h"

class Raster;

namespace platform {

class InProcessWindow : public Window, public RunLoopObserver
{
public:
  InProcessWindow(int width, int height, ManualRunLoop* loop);
  ~InProcessWindow() override;
  InProcessWindow(const InProcessWindow&) = delete;
  InProcessWindow& operator=(const InProcessWindow&) = delete;

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Window
  View* ContentView() const override { return mContent; }
  bool MakeFirstResponder(View* view) override;
  View* FirstResponder() const override { return mFirstResponder; }
  void SetAcceptsMouseMovedEvents(bool accepts) override { mAcceptsMouseMoved = accepts; }
  GraphicsContext* CurrentContext() override { return mCurrentContext; }
  RunLoop* GetRunLoop() override { return mLoop; }
  void KeyNotHandled(const Event&) override { ++mUnhandledKeys; }
  void ViewWillLeave(View* view) override;

  // Draws every invalidated region, a superview before its subviews.
  void Display();
  void RunLoopDidRun() override { Display(); }

  // Routes an event as a window system does: a mouse-down to the front-most
  // view under the point, drags and ups to the view that took the down, wheel
  // to the view under the point, keys to the first responder.
  void SendEvent(const Event& event);

  bool AcceptsMouseMovedEvents() const { return mAcceptsMouseMoved; }
  int UnhandledKeyCount() const { return mUnhandledKeys; }

  // The backing store: opaque 32-bit pixels, rows top to bottom.
  uint32_t PixelAt(int x, int yFromTop) const;
  const std::vector<uint32_t>& Pixels() const { return mPixels; }
  // Copies the backing store into a raster of the window's size.
  bool CopyPixelsTo(Raster* raster) const;

private:
  void DisplayTree(View* view);
  View* HitTest(View* view, Point windowPoint);

  int mWidth;
  int mHeight;
  ManualRunLoop* mLoop;
  View* mContent;
  View* mFirstResponder = nullptr;
  View* mMouseView = nullptr;
  GraphicsContext* mCurrentContext = nullptr;
  bool mAcceptsMouseMoved = false;
  int mUnhandledKeys = 0;
  std::vector<uint32_t> mPixels;
};

} // namespace platform
