/*
 * Keeps a window's pixels in memory and moves events and drawing through its tree of views.
 * SendEvent chooses a target by hit test, by the last mouse-down or by first responder, then calls
 * that view's handler. DisplayTree walks from a view down through its subviews and lends each
 * invalidated one a BackingStoreContext over the shared pixels while it draws. The responder and
 * mouse view are plain pointers, so ViewWillLeave has to clear them before a view goes.
 */
#include "framework/platform/BackedWindow.h"

#include "framework/platform/BackingStore.h"

namespace platform {

// Negative sizes become 0 before the view frame and pixel count are computed from them, which
// relies on the members' declaration order.
BackedWindow::BackedWindow(int width, int height, uint32_t initialPixel)
  : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0),
    mContent(new View({0.0, 0.0, static_cast<double>(mWidth), static_cast<double>(mHeight)})),
    mPixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), initialPixel)
{
  mContent->MovedToWindow(this);
}

BackedWindow::~BackedWindow() { DetachViews(); }

void BackedWindow::DetachViews()
{
  *mAlive = false;
  // A null content view marks a window already detached, so a derived destructor and the base one
  // can both call this.
  if (!mContent) return;
  for (View* subview : mContent->Subviews())
    if (subview->Superview() == mContent) subview->RemoveFromSuperview();
  mContent->MovedToWindow(nullptr);
  mContent->Release();
  mContent = nullptr;
}

void BackedWindow::ViewWillLeave(View* view)
{
  if (mFirstResponder == view) mFirstResponder = nullptr;
  if (mMouseView == view) mMouseView = nullptr;
}

bool BackedWindow::MakeFirstResponder(View* view)
{
  // Null passes and clears the responder; a refused view leaves the current one in place.
  if (view && (!view->AcceptsFirstResponder() || view->GetWindow() != this)) return false;
  mFirstResponder = view;
  return true;
}

void BackedWindow::DisplayTree(View* view, ViewRect* drawn)
{
  view->Retain();
  const ViewRect dirty = view->TakeNeedsDisplayRect();
  if (!dirty.IsEmpty())
  {
    BackingStoreContext context(mPixels, mWidth, mHeight, view, dirty);
    // Restoring the earlier context lets a display started inside a draw return to the outer one,
    // and leaves null outside drawing.
    GraphicsContext* previous = mCurrentContext;
    mCurrentContext = &context;
    view->DrawRect(dirty);
    mCurrentContext = previous;
    const Point origin = view->OriginInWindow();
    // The region is relative to the view: origin (10, 20) and dirty (5, 5, 30, 40) add (15, 25,
    // 30, 40).
    if (drawn) *drawn = drawn->Union({origin.x + dirty.x, origin.y + dirty.y, dirty.width, dirty.height});
  }
  for (View* subview : view->Subviews())
    if (subview->Superview() == view) DisplayTree(subview, drawn);
  view->Release();
}

View* BackedWindow::HitTest(View* view, Point windowPoint)
{
  const std::vector<View*> subviews = view->Subviews();
  // Later subviews lie in front, so the search runs backwards and the first hit wins, without
  // trying siblings behind it. With no hit the view itself is the answer.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
  {
    View* subview = *it;
    const Point origin = subview->OriginInWindow();
    const ViewRect inWindow{origin.x, origin.y, subview->Frame().width, subview->Frame().height};
    if (inWindow.Contains(windowPoint)) return HitTest(subview, windowPoint);
  }
  return view;
}

void BackedWindow::SendEvent(const Event& event)
{
  if (!mContent) return;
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
      // A drag that leaves the view still reaches the one that took the press.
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
      if (!mFirstResponder)
      {
        KeyNotHandled(event);
        return;
      }
      target = mFirstResponder;
      break;
  }
  // A handler may destroy this window. The local copy of the flag outlives it, so the last line
  // touches members only if the window still exists.
  const std::shared_ptr<bool> alive = mAlive;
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
  if (*alive && (event.type == EventType::MouseUp || event.type == EventType::RightMouseUp)) mMouseView = nullptr;
}

uint32_t BackedWindow::PixelAt(int x, int yFromTop) const
{
  if (x < 0 || yFromTop < 0 || x >= mWidth || yFromTop >= mHeight) return 0;
  return mPixels[static_cast<size_t>(yFromTop) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

} // namespace platform
