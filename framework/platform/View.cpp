/*
 * Keeps the view tree: a parent holds one reference on each subview, while a subview points back
 * without one. Window changes travel down the tree, and unhandled keys travel up it to the window.
 * Invalidated regions gather in each view until the display takes them.
 */
#include "framework/platform/View.h"

#include <algorithm>

namespace platform {

ViewRect ViewRect::Union(const ViewRect& other) const
{
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  const double left = std::min(x, other.x);
  const double bottom = std::min(y, other.y);
  const double right = std::max(x + width, other.x + other.width);
  const double top = std::max(y + height, other.y + other.height);
  return {left, bottom, right - left, top - bottom};
}

ViewRect ViewRect::Intersection(const ViewRect& other) const
{
  const double left = std::max(x, other.x);
  const double bottom = std::max(y, other.y);
  const double right = std::min(x + width, other.x + other.width);
  const double top = std::min(y + height, other.y + other.height);
  // Rectangles that merely touch share no area and give the empty rectangle.
  if (right <= left || top <= bottom) return {};
  return {left, bottom, right - left, top - bottom};
}

View::View(ViewRect frame) : mFrame(frame) {}

View::~View()
{
  // Subviews still attached lose their parent's reference with it.
  const std::vector<View*> subviews = mSubviews;
  mSubviews.clear();
  for (View* subview : subviews)
  {
    subview->SetSuperview(nullptr);
    subview->MovedToWindow(nullptr);
    subview->Release();
  }
}

void View::AddSubview(View* subview)
{
  if (!subview || subview == this) return;
  // Taken before the old parent lets go, as its reference may be the last; this one then becomes
  // the new parent's.
  subview->Retain();
  if (subview->Superview()) subview->RemoveFromSuperview();
  mSubviews.push_back(subview);
  subview->SetSuperview(this);
  subview->MovedToWindow(GetWindow());
}

void View::RemoveSubviewEntry(View* subview)
{
  auto it = std::find(mSubviews.begin(), mSubviews.end(), subview);
  if (it != mSubviews.end()) mSubviews.erase(it);
}

void View::RemoveFromSuperview()
{
  View* parent = mSuperview;
  if (!parent) return;
  parent->RemoveSubviewEntry(this);
  mSuperview = nullptr;
  MovedToWindow(nullptr);
  Release();  // the parent's reference; may destroy this view
}

void View::MovedToWindow(Window* window)
{
  if (mWindow == window) return;
  // The old window is told while mWindow still points to it. Subviews move next, so their
  // ViewDidMoveToWindow runs before their parent's.
  if (mWindow) mWindow->ViewWillLeave(this);
  mWindow = window;
  for (View* subview : mSubviews) subview->MovedToWindow(window);
  ViewDidMoveToWindow();
}

void View::SetNeedsDisplayInRect(ViewRect rect)
{
  // A single bounding rectangle is kept: 10 x 10 regions at (0, 0) and (90, 90) of a 100 x 100
  // view mark all of it.
  mDirty = mDirty.Union(rect.Intersection(Bounds()));
}

ViewRect View::TakeNeedsDisplayRect()
{
  const ViewRect dirty = mDirty;
  mDirty = {};
  return dirty;
}

Point View::OriginInWindow() const
{
  const View* parent = Superview();
  // The topmost view counts as the window's origin whatever its frame says. A view at (20, 30)
  // inside it, holding one at (5, 5), puts the inner one at (25, 35).
  if (!parent) return {};
  const Point parentOrigin = parent->OriginInWindow();
  return {parentOrigin.x + mFrame.x, parentOrigin.y + mFrame.y};
}

Point View::ConvertPointFromWindow(Point windowPoint) const
{
  const Point origin = OriginInWindow();
  return {windowPoint.x - origin.x, windowPoint.y - origin.y};
}

void View::PassKeyToNextResponder(const Event& event)
{
  if (View* parent = Superview())
    parent->KeyDown(event);
  else if (Window* window = GetWindow())
    window->KeyNotHandled(event);
}

GraphicsContext* View::CurrentContext() const
{
  Window* window = GetWindow();
  return window ? window->CurrentContext() : nullptr;
}

} // namespace platform
