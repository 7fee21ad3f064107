// The arithmetic between the Cocoa view and the editor core, kept free of
// Cocoa so it can be checked anywhere: the view is not flipped (origin bottom
// left, y up), the editor's origin is top left with y down.
#pragma once

#include <cmath>
#include <cstdint>
#include <climits>

#include "framework/editor/EditorTypes.h"

namespace ViewGeometry
{

struct Point
{
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A region in view coordinates, as setNeedsDisplayInRect: and drawRect: see it.
struct Region
{
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  bool operator==(const Region&) const = default;
};

// Truncation toward zero that stays defined for any double the window system
// might hand over (NaN gives 0, out-of-range values saturate).
inline int TruncToInt(double v)
{
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// A mouse location in view coordinates to the editor pixel it addresses. The
// offsets are 2 and 3 (not 0 and 1): that is where clicks have always landed.
// The sum of ints, saturated to the int range.
inline int SaturatedInt(long long v)
{
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

inline Point ViewToEditorPoint(double viewX, double viewY, int editorHeight)
{
  return Point{SaturatedInt(static_cast<long long>(TruncToInt(viewX)) - 2),
               SaturatedInt(static_cast<long long>(editorHeight) - 3 - TruncToInt(viewY))};
}

// A dirty editor rectangle to the view region to invalidate, grown by one
// pixel to the right and one below (in editor terms).
inline Region DirtyRectToViewRegion(const Rect& r, int editorHeight)
{
  return Region{static_cast<double>(r.L), static_cast<double>(editorHeight - 1 - r.B),
                static_cast<double>(r.R - r.L + 1), static_cast<double>(r.B - r.T + 1)};
}

// A drawRect: region to the editor rectangle to redraw; each of x, y, w, h is
// truncated on its own before the sums.
inline Rect ViewRegionToEditorRect(const Region& region, int editorHeight)
{
  const int x = TruncToInt(region.x);
  const int y = TruncToInt(region.y);
  const int w = TruncToInt(region.w);
  const int h = TruncToInt(region.h);
  const long long height = editorHeight;
  return Rect{x, SaturatedInt(height - y - h), SaturatedInt(static_cast<long long>(x) + w),
              SaturatedInt(height - y)};
}

// The wheel step handed to the editor: the vertical delta truncated toward zero.
inline int WheelStep(double deltaY) { return TruncToInt(deltaY); }

// Seconds between redraw checks.
inline double TimerInterval(int framesPerSecond) { return 1.0 / framesPerSecond; }

// Cocoa's modifier-flag bits (NSEventModifierFlags).
inline constexpr uint64_t kFlagShift = 1u << 17;
inline constexpr uint64_t kFlagControl = 1u << 18;
inline constexpr uint64_t kFlagOption = 1u << 19;
inline constexpr uint64_t kFlagCommand = 1u << 20;

// Left-button, mouse-moved and wheel events: Command stands in for the right button.
inline MouseMod LeftFormMod(uint64_t flags)
{
  MouseMod mod;
  mod.L = true;
  mod.R = (flags & kFlagCommand) != 0;
  mod.S = (flags & kFlagShift) != 0;
  mod.C = (flags & kFlagControl) != 0;
  mod.A = (flags & kFlagOption) != 0;
  return mod;
}

// Right-button events; Command is ignored.
inline MouseMod RightFormMod(uint64_t flags)
{
  MouseMod mod;
  mod.L = false;
  mod.R = true;
  mod.S = (flags & kFlagShift) != 0;
  mod.C = (flags & kFlagControl) != 0;
  mod.A = (flags & kFlagOption) != 0;
  return mod;
}

// Editor key codes handed to Editor::OnKeyDown.
enum EditorKey
{
  kKeySpace = 0,
  kKeyUp = 1,
  kKeyDown = 2,
  kKeyLeft = 3,
  kKeyRight = 4,
  kKeyDigit0 = 5,   // to 14 for 9
  kKeyLetterA = 15, // to 40 for Z
  kKeyNone = -1,
};

// The editor key code of an event: the hardware key code first (so the space
// bar and arrows are known whatever character they carry), then the character.
inline int EditorKeyCode(unsigned hardwareKeyCode, uint32_t character)
{
  switch (hardwareKeyCode)
  {
    case 49: return kKeySpace;
    case 126: return kKeyUp;
    case 125: return kKeyDown;
    case 123: return kKeyLeft;
    case 124: return kKeyRight;
    default: break;
  }
  if (character >= 48 && character <= 57) return static_cast<int>(character) - 43;
  if (character >= 65 && character <= 90) return static_cast<int>(character) - 50;
  if (character >= 97 && character <= 122) return static_cast<int>(character) - 82;
  return kKeyNone;
}

// Where keyDown: sends an event.
enum class KeyRoute
{
  kDrop,           // text not exactly one character: neither handled nor passed on
  kNextResponder,  // unrecognised key, or no editor attached
  kEditor,         // Editor::OnKeyDown; its false result passes the event on
};

struct KeyDecision
{
  KeyRoute route = KeyRoute::kDrop;
  int code = kKeyNone;
  bool operator==(const KeyDecision&) const = default;
};

inline KeyDecision DecideKey(int textLength, unsigned hardwareKeyCode, uint32_t character,
                             bool editorAttached)
{
  if (textLength != 1) return KeyDecision{KeyRoute::kDrop, kKeyNone};
  const int code = EditorKeyCode(hardwareKeyCode, character);
  if (code == kKeyNone || !editorAttached) return KeyDecision{KeyRoute::kNextResponder, code};
  return KeyDecision{KeyRoute::kEditor, code};
}

}  // namespace ViewGeometry
