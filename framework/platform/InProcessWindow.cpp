#include "framework/platform/InProcessWindow.h"

#include <algorithm>

#include "framework/platform/BackingStore.h"
#include "framework/platform/Raster.h"

namespace platform {

// The content view's own Release must not destroy the window; it is a plain view.
InProcessWindow::InProcessWindow(int width, int height, ManualRunLoop* loop)
  : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mLoop(loop),
    mContent(new View({0.0, 0.0, static_cast<double>(mWidth), static_cast<double>(mHeight)})),
    mPixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0u)
{
  mContent->MovedToWindow(this);
  if (mLoop) mLoop->AddObserver(this);
}

InProcessWindow::~InProcessWindow()
{
  if (mLoop) mLoop->RemoveObserver(this);
  // Views still held elsewhere forget this window first.
  mContent->MovedToWindow(nullptr);
  mContent->Release();
}

void InProcessWindow::ViewWillLeave(View* view)
{
  if (mFirstResponder == view) mFirstResponder = nullptr;
  if (mMouseView == view) mMouseView = nullptr;
}

bool InProcessWindow::MakeFirstResponder(View* view)
{
  if (view && (!view->AcceptsFirstResponder() || view->GetWindow() != this)) return false;
  mFirstResponder = view;
  return true;
}

void InProcessWindow::Display() { DisplayTree(mContent); }

void InProcessWindow::DisplayTree(View* view)
{
  view->Retain();
  const ViewRect dirty = view->TakeNeedsDisplayRect();
  if (!dirty.IsEmpty())
  {
    BackingStoreContext context(mPixels, mWidth, mHeight, view, dirty);
    GraphicsContext* previous = mCurrentContext;
    mCurrentContext = &context;
    view->DrawRect(dirty);
    mCurrentContext = previous;
  }
  for (View* subview : view->Subviews())
    if (subview->Superview() == view) DisplayTree(subview);
  view->Release();
}

View* InProcessWindow::HitTest(View* view, Point windowPoint)
{
  const std::vector<View*> subviews = view->Subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
  {
    View* subview = *it;
    const Point origin = subview->OriginInWindow();
    const ViewRect inWindow{origin.x, origin.y, subview->Frame().width, subview->Frame().height};
    if (inWindow.Contains(windowPoint)) return HitTest(subview, windowPoint);
  }
  return view;
}

void InProcessWindow::SendEvent(const Event& event)
{
  View* target = nullptr;
  switch (event.type)
  {
    case EventType::MouseDown:
    case EventType::RightMouseDown:
      target = HitTest(mContent, event.locationInWindow);
      mMouseView = target;
      if (target->AcceptsFirstResponder()) MakeFirstResponder(target);
      break;
    case EventType::MouseDragged:
    case EventType::RightMouseDragged:
    case EventType::MouseUp:
    case EventType::RightMouseUp:
      target = mMouseView ? mMouseView : HitTest(mContent, event.locationInWindow);
      break;
    case EventType::MouseMoved:
      if (!mAcceptsMouseMoved) return;
      target = HitTest(mContent, event.locationInWindow);
      break;
    case EventType::ScrollWheel:
      target = HitTest(mContent, event.locationInWindow);
      break;
    case EventType::KeyDown:
      if (!mFirstResponder) { KeyNotHandled(event); return; }
      target = mFirstResponder;
      break;
  }
  target->Retain();
  switch (event.type)
  {
    case EventType::MouseDown: target->MouseDown(event); break;
    case EventType::RightMouseDown: target->RightMouseDown(event); break;
    case EventType::MouseDragged: target->MouseDragged(event); break;
    case EventType::RightMouseDragged: target->RightMouseDragged(event); break;
    case EventType::MouseUp: target->MouseUp(event); break;
    case EventType::RightMouseUp: target->RightMouseUp(event); break;
    case EventType::MouseMoved: target->MouseMoved(event); break;
    case EventType::ScrollWheel: target->ScrollWheel(event); break;
    case EventType::KeyDown: target->KeyDown(event); break;
  }
  target->Release();
  if (event.type == EventType::MouseUp || event.type == EventType::RightMouseUp) mMouseView = nullptr;
}

uint32_t InProcessWindow::PixelAt(int x, int yFromTop) const
{
  if (x < 0 || yFromTop < 0 || x >= mWidth || yFromTop >= mHeight) return 0;
  return mPixels[static_cast<size_t>(yFromTop) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

bool InProcessWindow::CopyPixelsTo(Raster* raster) const
{
  if (!raster || !raster->Resize(mWidth, mHeight)) return false;
  for (int y = 0; y < mHeight; ++y)
    std::copy(mPixels.begin() + static_cast<std::ptrdiff_t>(y) * mWidth,
              mPixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * mWidth, raster->Row(y));
  return true;
}

} // namespace platform
