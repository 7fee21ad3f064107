// The view layer: views with a frame, a parent and subviews, invalidation and
// a draw callback, mouse, wheel and key events, and the graphics context that
// presents rasters. Coordinates follow the platform's convention: the origin
// is at the bottom left, y grows upwards, one unit a pixel.
//
// A host's window and a plug-in's view may come from different modules, each
// with its own copy of this code, so every operation one side calls on the
// other side's object is virtual.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/RunLoop.h"

namespace platform {

struct Point
{
  double x = 0.0;
  double y = 0.0;
};

struct ViewRect
{
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  bool IsEmpty() const { return width <= 0.0 || height <= 0.0; }
  bool Contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  ViewRect Union(const ViewRect& other) const;
  ViewRect Intersection(const ViewRect& other) const;
};

// Modifier flags of an event (the bit values of the platform's own flags).
enum ModifierFlag : unsigned
{
  kModShift = 1u << 17,
  kModControl = 1u << 18,
  kModOption = 1u << 19,
  kModCommand = 1u << 20,
};

enum class EventType
{
  MouseDown, MouseUp, MouseDragged,
  RightMouseDown, RightMouseUp, RightMouseDragged,
  MouseMoved, ScrollWheel, KeyDown,
};

// Hardware key codes of the keys the editor recognises by code.
enum KeyCode
{
  kKeySpace = 49,
  kKeyLeftArrow = 123,
  kKeyRightArrow = 124,
  kKeyDownArrow = 125,
  kKeyUpArrow = 126,
};

struct Event
{
  EventType type = EventType::MouseDown;
  Point locationInWindow;          // window coordinates, origin bottom left
  unsigned modifierFlags = 0;      // ModifierFlag bits
  int clickCount = 1;
  int keyCode = 0;                 // hardware key code
  std::string charactersIgnoringModifiers;
  double deltaY = 0.0;             // wheel
};

// The graphics context of a draw in progress.
class GraphicsContext
{
public:
  // Draws 32-bit pixels (alpha ignored) so that the image's top row shows at
  // the top of dest, given in the drawing view's coordinates; clipped to the
  // region being drawn.
  virtual void DrawImage(const uint32_t* pixels, int width, int height, int rowSpan, ViewRect dest) = 0;

protected:
  virtual ~GraphicsContext() = default;
};

class View;

// A window of a window system: hosts a tree of views.
class Window
{
public:
  virtual View* ContentView() const = 0;
  virtual bool MakeFirstResponder(View* view) = 0;
  virtual View* FirstResponder() const = 0;
  virtual void SetAcceptsMouseMovedEvents(bool accepts) = 0;
  // The context of the draw in progress, or null outside a draw.
  virtual GraphicsContext* CurrentContext() = 0;
  // The run loop that serves this window's views.
  virtual RunLoop* GetRunLoop() = 0;
  // A key that no view took.
  virtual void KeyNotHandled(const Event& event) = 0;
  // A view of this window is leaving it.
  virtual void ViewWillLeave(View* view) = 0;

protected:
  virtual ~Window() = default;
};

class View : public TimerTarget
{
public:
  explicit View(ViewRect frame);

  // Adds a subview, which this view retains until it leaves.
  virtual void AddSubview(View* subview);
  // Leaves the superview, which releases its reference.
  virtual void RemoveFromSuperview();

  virtual View* Superview() const { return mSuperview; }
  virtual std::vector<View*> Subviews() const { return mSubviews; }
  virtual Window* GetWindow() const { return mWindow; }
  virtual ViewRect Frame() const { return mFrame; }
  ViewRect Bounds() const { return {0.0, 0.0, Frame().width, Frame().height}; }

  // Marks a region (in this view's coordinates) to be drawn at the next display.
  virtual void SetNeedsDisplayInRect(ViewRect rect);
  // The region waiting to be drawn; the display takes it.
  virtual ViewRect NeedsDisplayRect() const { return mDirty; }
  virtual ViewRect TakeNeedsDisplayRect();

  // This view's origin in window coordinates.
  virtual Point OriginInWindow() const;
  // Converts a point in window coordinates into this view's coordinates.
  Point ConvertPointFromWindow(Point windowPoint) const;

  virtual void DrawRect(ViewRect) {}
  virtual bool IsOpaque() const { return false; }
  virtual bool AcceptsFirstResponder() const { return false; }
  virtual bool AcceptsFirstMouse(const Event&) const { return false; }
  virtual void ViewDidMoveToWindow() {}
  virtual void RemoveAllToolTips() {}

  virtual void MouseDown(const Event&) {}
  virtual void MouseUp(const Event&) {}
  virtual void MouseDragged(const Event&) {}
  virtual void RightMouseDown(const Event&) {}
  virtual void RightMouseUp(const Event&) {}
  virtual void RightMouseDragged(const Event&) {}
  virtual void MouseMoved(const Event&) {}
  virtual void ScrollWheel(const Event&) {}
  // Keys a view does not take go on to its next responder.
  virtual void KeyDown(const Event& event) { PassKeyToNextResponder(event); }

  // Called by the window system when the view enters or leaves a window.
  virtual void MovedToWindow(Window* window);

  // The context of the draw in progress in this view's window, or null.
  GraphicsContext* CurrentContext() const;

protected:
  ~View() override;
  void PassKeyToNextResponder(const Event& event);
  // Sets the superview pointer only; used by a superview of another module.
  virtual void SetSuperview(View* superview) { mSuperview = superview; }
  virtual void RemoveSubviewEntry(View* subview);

private:
  ViewRect mFrame;
  ViewRect mDirty;
  View* mSuperview = nullptr;
  Window* mWindow = nullptr;
  std::vector<View*> mSubviews;
};

} // namespace platform
