// Controls drawn from multi-frame bitmaps: the value picks the frame.
#pragma once

#include <cstdint>

#include "framework/editor/Control.h"

// The frame (1 to nFrames) that value selects: the nearest of nFrames evenly
// spaced steps over 0..1; values outside 0..1 give the end frames.
int FrameForValue(int nFrames, double value);

// One frame of bitmap placed at (x, y).
Rect FrameRect(int x, int y, const Bitmap& bitmap);

// Draws one frame chosen by its value; the background and the base of the switch.
class BitmapControl : public Control
{
public:
  BitmapControl(PluginBase* plug, int x, int y, int paramIdx, Bitmap* bitmap,
                Blend::Method blendMethod = Blend::kBlendNone);
  ~BitmapControl() override;

  bool Draw(Editor* graphics) override;

  const Bitmap& GetBitmap() const { return mBitmap; }

protected:
  Bitmap mBitmap;
};

// Steps its value through the bitmap's frames on each click, wrapping to 0.
class SwitchControl : public BitmapControl
{
public:
  SwitchControl(PluginBase* plug, int x, int y, int paramIdx, Bitmap* bitmap,
                Blend::Method blendMethod = Blend::kBlendNone);
  ~SwitchControl() override;

  void OnMouseDown(int x, int y, MouseMod* mod) override;
  // The second click of a double-click steps once more.
  void OnMouseDblClick(int x, int y, MouseMod* mod) override;
};

// A knob's response to drags and wheel steps; drawn by a subclass.
class KnobControl : public Control
{
public:
  enum Direction : int32_t { kVertical = 0, kHorizontal = 1 };

  ~KnobControl() override;

  // Moving up (vertical) or right (horizontal) raises the value; one control
  // height (or width) moves it by 1 / gearing, a tenth of that with shift or control.
  void OnMouseDrag(int x, int y, int dX, int dY, MouseMod* mod) override;
  // 0.01 a step, 0.001 with shift or control.
  void OnMouseWheel(int x, int y, MouseMod* mod, int d) override;

  int32_t GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }

protected:
  KnobControl(PluginBase* plug, Rect rect, int paramIdx, Direction direction, double gearing);

  int32_t mDirection;  // 0 vertical, anything else horizontal
  double mGearing;
};

// A knob drawn as one frame of a strip of knob images.
class FilmStripKnobControl : public KnobControl
{
public:
  FilmStripKnobControl(PluginBase* plug, int x, int y, int paramIdx, Bitmap* bitmap,
                       Direction direction = kVertical, double gearing = 4.0);
  ~FilmStripKnobControl() override;

  bool Draw(Editor* graphics) override;

  const Bitmap& GetBitmap() const { return mBitmap; }

protected:
  Bitmap mBitmap;
};
