// The colour space in which a view's pixels are presented. The desktop here
// offers no display profile, so every space is device RGB.
#pragma once

namespace platform {

class ColorSpace
{
public:
  enum Kind { kDeviceRGB, kDisplayProfile };
  explicit ColorSpace(Kind kind) : mKind(kind) {}
  Kind GetKind() const { return mKind; }

private:
  Kind mKind;
};

// The display's colour space when its profile is known, else device RGB.
// The caller owns the result.
inline ColorSpace* CreateDisplayColorSpace() { return new ColorSpace(ColorSpace::kDeviceRGB); }

} // namespace platform
