// Plain value types of the editor: rectangles, colours, text style, blend,
// mouse modifiers and the bitmap handle that controls draw from.
#pragma once

#include <cstdint>

class Raster;

// Integer rectangle in editor pixels (origin top left, y downwards). Hit tests
// take left and top as inclusive, right and bottom as exclusive; all zero is empty.
struct Rect
{
  int L = 0;
  int T = 0;
  int R = 0;
  int B = 0;

  bool IsEmpty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  int W() const { return R - L; }
  int H() const { return B - T; }

  // This rectangle's right and bottom edges count as inside, other's do not.
  bool Meets(const Rect& other) const
  {
    return !IsEmpty() && !other.IsEmpty() && R >= other.L && L < other.R && B >= other.T &&
           T < other.B;
  }

  // The overlap with other when this rectangle meets it, else the empty rectangle.
  Rect Intersect(const Rect& other) const
  {
    if (!Meets(other)) return Rect{};
    return Rect{L > other.L ? L : other.L, T > other.T ? T : other.T, R < other.R ? R : other.R,
                B < other.B ? B : other.B};
  }

  // The smallest rectangle holding both; an empty side gives the other unchanged.
  Rect Union(const Rect& other) const
  {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return Rect{L < other.L ? L : other.L, T < other.T ? T : other.T, R > other.R ? R : other.R,
                B > other.B ? B : other.B};
  }

  bool Contains(int x, int y) const { return !IsEmpty() && x >= L && x < R && y >= T && y < B; }

  bool operator==(const Rect&) const = default;
};

// Colour channels 0 to 255.
struct Color
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  bool operator==(const Color&) const = default;
};

inline constexpr Color kDefaultTextColor{255, 0, 0, 0};
inline constexpr Color kDefaultTextEntryBgColor{255, 255, 255, 255};
inline constexpr Color kDefaultTextEntryFgColor{255, 0, 0, 0};

// Carried by every control; the controls in use draw no text.
struct TextStyle
{
  enum Style { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
  enum Align { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
  enum Quality { kQualityDefault = 0, kQualityNonAntiAliased = 1, kQualityAntiAliased = 2 };

  char mFont[32] = "Monaco";
  int mSize = 10;
  Color mColor = kDefaultTextColor;
  Color mTextEntryBgColor = kDefaultTextEntryBgColor;
  Color mTextEntryFgColor = kDefaultTextEntryFgColor;
  int mStyle = kStyleNormal;
  int mAlign = kAlignCenter;
  int mOrientation = 0;
  int mQuality = kQualityDefault;
  void* mCachedFont = nullptr;
};

// How a control's bitmap is put on the draw surface.
struct Blend
{
  enum Method : int32_t { kBlendNone = 0, kBlendClobber = 1, kBlendAdd = 2, kBlendColorDodge = 3 };

  int32_t mMethod = kBlendNone;
  float mWeight = 1.0f;
};

// Buttons and keys held during a mouse event; R is also set by a Command click.
struct MouseMod
{
  bool L = false;  // left button
  bool R = false;  // right button
  bool S = false;  // shift
  bool C = false;  // control
  bool A = false;  // option
};

// A cached raster with its frame layout. The raster belongs to the bitmap
// cache; a failed load leaves it null with width and height 0.
struct Bitmap
{
  Raster* mRaster = nullptr;
  int W = 0;  // whole image, all frames
  int H = 0;
  int N = 1;  // frame count
  bool mFramesAreHorizontal = false;  // side by side; otherwise stacked top to bottom
};
