/*
 * Turns a control's value into a frame of a multi-frame bitmap, and mouse input back into a value.
 * Drawing maps the value to a 1-based frame and hands it to the editor with the control's
 * rectangle and blend. The input handlers change mValue freely and then call SetDirty(true), which
 * clamps it, marks the control for redraw and passes it to the bound parameter, if there is one.
 * That call must therefore come last.
 */
#include "framework/editor/BitmapControls.h"

#include <cmath>

#include "framework/editor/Editor.h"

int FrameForValue(int nFrames, double value)
{
  // Adding 0.5 makes the truncation round to the nearest step: with 5 frames, 0.5 gives 2.5 and so
  // frame 3, while 0.1 gives 0.9 and stays on frame 1.
  const double c = static_cast<double>(nFrames - 1) * value + 0.5;
  // Compared before truncating, so a value far outside 0..1 (or NaN) from a
  // host cannot overflow the conversion; in range this is (int)c + 1.
  if (!(c >= 1.0)) return 1;
  if (c >= static_cast<double>(nFrames)) return nFrames;
  return static_cast<int>(c) + 1;
}

Rect FrameRect(int x, int y, const Bitmap& bitmap)
{
  // A frame count of zero or less counts as one, which avoids dividing by zero. The division drops
  // any remainder: 100 pixels in 3 frames gives 33 each.
  const int n = bitmap.N > 0 ? bitmap.N : 1;
  if (bitmap.mFramesAreHorizontal) return Rect{x, y, x + bitmap.W / n, y + bitmap.H};
  return Rect{x, y, x + bitmap.W, y + bitmap.H / n};
}

// The bitmap is copied, so the caller's may be a local variable.
BitmapControl::BitmapControl(PluginBase* plug, int x, int y, int paramIdx, Bitmap* bitmap,
                             Blend::Method blendMethod)
  : Control(plug, FrameRect(x, y, *bitmap), paramIdx, blendMethod), mBitmap(*bitmap)
{
}

BitmapControl::~BitmapControl() = default;

bool BitmapControl::Draw(Editor* graphics)
{
  const int frame = mBitmap.N < 2 ? 1 : FrameForValue(mBitmap.N, mValue);
  return graphics->DrawBitmap(&mBitmap, &mRect, frame, &mBlend);
}

SwitchControl::SwitchControl(PluginBase* plug, int x, int y, int paramIdx, Bitmap* bitmap,
                             Blend::Method blendMethod)
  : BitmapControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
}

SwitchControl::~SwitchControl() = default;

void SwitchControl::OnMouseDown(int, int, MouseMod*)
{
  // Three frames give steps of 0.5: 0, 0.5, 1, then back to 0. A single frame still toggles
  // between 0 and 1.
  const double step = mBitmap.N > 1 ? 1.0 / static_cast<double>(mBitmap.N - 1) : 1.0;
  mValue += step;
  // A little above 1 so that rounding of the steps still reaches the last frame.
  if (mValue > 1.001) mValue = 0.0;
  SetDirty(true);
}

void SwitchControl::OnMouseDblClick(int x, int y, MouseMod* mod) { OnMouseDown(x, y, mod); }

KnobControl::KnobControl(PluginBase* plug, Rect rect, int paramIdx, Direction direction,
                         double gearing)
  : Control(plug, rect, paramIdx, Blend::kBlendNone), mDirection(direction), mGearing(gearing)
{
}

KnobControl::~KnobControl() = default;

void KnobControl::OnMouseDrag(int, int, int dX, int dY, MouseMod* mod)
{
  double gearing = mGearing;
  if (mod->C || mod->S) gearing = mGearing * 10.0;
  // T - B is negative, so an upward drag, with negative dY, raises the value: 12 pixels up on a
  // 48-pixel knob with gearing 4 adds 0.0625.
  if (mDirection == kVertical)
    mValue = mValue + static_cast<double>(dY) / static_cast<double>(mRect.T - mRect.B) / gearing;
  else
    mValue = mValue + static_cast<double>(dX) / static_cast<double>(mRect.R - mRect.L) / gearing;
  SetDirty(true);
}

void KnobControl::OnMouseWheel(int, int, MouseMod* mod, int d)
{
  if (mod->C || mod->S)
    mValue = mValue + static_cast<double>(d) * 0.001;
  else
    mValue = mValue + static_cast<double>(d) * 0.01;
  SetDirty(true);
}

FilmStripKnobControl::FilmStripKnobControl(PluginBase* plug, int x, int y, int paramIdx,
                                           Bitmap* bitmap, Direction direction, double gearing)
  : KnobControl(plug, FrameRect(x, y, *bitmap), paramIdx, direction, gearing), mBitmap(*bitmap)
{
}

FilmStripKnobControl::~FilmStripKnobControl() = default;

bool FilmStripKnobControl::Draw(Editor* graphics)
{
  return graphics->DrawBitmap(&mBitmap, &mRect, FrameForValue(mBitmap.N, mValue), &mBlend);
}
