// Bitmap controls: frame rectangles, the frame a value shows (read back from
// the draw surface), knob drag and wheel arithmetic, switch stepping.
#include <gtest/gtest.h>

#include <cmath>

#include "EditorTestSupport.h"

namespace
{

constexpr uint32_t kBackground = 0xFF101010;

// A strip of n frames, each w x frameH, frame k (1-based) filled with the
// opaque colour 0xFF0000kk, stacked or side by side.
MemRaster* StripRaster(int w, int frameH, int n, bool horizontal = false)
{
  // The caller owns the returned raster; the tests hold it in a unique_ptr that must outlive its
  // use by any Bitmap made from it.
  MemRaster* raster = horizontal ? new MemRaster(w * n, frameH) : new MemRaster(w, frameH * n);
  for (int y = 0; y < raster->H(); ++y)
    for (int x = 0; x < raster->W(); ++x)
    {
      // Integer division gives the zero-based frame: with w = 60, x = 59 is still frame 1 and x =
      // 60 starts frame 2.
      const int frame = (horizontal ? x / w : y / frameH) + 1;
      raster->Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(frame);
    }
  return raster;
}

// Draws control onto a freshly cleared surface and returns the frame number
// visible at its top-left pixel.
int DrawnFrame(TestEditor& editor, Control& control)
{
  // The editor must have had PrepareSurface called, since the surface is written to directly here.
  SysRaster* surface = editor.DrawSurface();
  for (int y = 0; y < surface->H(); ++y)
    for (int x = 0; x < surface->W(); ++x) surface->Row(y)[x] = kBackground;
  Rect all{0, 0, editor.Width(), editor.Height()};
  editor.Draw(&all);
  const Rect& r = control.GetRect();
  // StripRaster put the frame number in the low byte, so masking the pixel gives it back.
  return static_cast<int>(surface->Row(r.T)[r.L] & 0xFFu);
}

// The strip is 60 x 930 with 31 frames, so one frame is 60 x 30 and the rectangle ends at 113 + 60
// = 173 and 69 + 30 = 99. Side by side, the width is divided instead: 300 / 3 = 100. The target
// rectangle starts out the same as the drawn one.
TEST(BitmapControlsTest, RectangleIsOneFrameAtThePosition)
{
  RecordingPlug plug;
  std::unique_ptr<MemRaster> knobStrip(StripRaster(60, 30, 31));
  Bitmap knob = BitmapOf(knobStrip.get(), 31);
  FilmStripKnobControl bass(&plug, 113, 69, 0, &knob);
  EXPECT_EQ(bass.GetRect(), (Rect{113, 69, 173, 99}));
  EXPECT_EQ(bass.GetTargetRect(), bass.GetRect());
  EXPECT_EQ(bass.GetDirection(), KnobControl::kVertical);
  EXPECT_EQ(bass.GetGearing(), 4.0);

  std::unique_ptr<MemRaster> row(StripRaster(100, 40, 3, true));
  Bitmap sideBySide = BitmapOf(row.get(), 3, true);
  SwitchControl toggle(&plug, 5, 6, 1, &sideBySide);
  EXPECT_EQ(toggle.GetRect(), (Rect{5, 6, 105, 46}));

  // A frame count that does not divide the size truncates.
  std::unique_ptr<MemRaster> odd(new MemRaster(10, 100));
  Bitmap oddBitmap = BitmapOf(odd.get(), 3);
  BitmapControl oddControl(&plug, 0, 0, -1, &oddBitmap);
  EXPECT_EQ(oddControl.GetRect(), (Rect{0, 0, 10, 33}));
}

// With no raster the control keeps its position but has no area, so even its own top-left corner
// is not a hit.
TEST(BitmapControlsTest, MissingBitmapGivesAZeroSizeControlThatIsNeverHit)
{
  RecordingPlug plug;
  Bitmap missing = BitmapOf(nullptr, 31);
  FilmStripKnobControl knob(&plug, 113, 69, 0, &missing);
  EXPECT_EQ(knob.GetRect(), (Rect{113, 69, 113, 69}));
  EXPECT_FALSE(knob.IsHit(113, 69));
}

// One expectation: a strip of nFrames at the given value shows the 1-based frame.
struct FrameCase
{
  int nFrames;
  double value;
  int frame;
};

// The frame is 1 plus value * (nFrames - 1), rounded to the nearest. With 31 frames, 0.016 * 30 =
// 0.48 stays on frame 1, while 0.017 * 30 = 0.51 moves to frame 2. A half rounds up, so two frames
// switch at exactly 0.5.
TEST(BitmapControlsTest, ValueSelectsTheNearestFrame)
{
  const FrameCase cases[] = {
    {31, 0.0, 1},   {31, 0.016, 1}, {31, 0.017, 2}, {31, 0.5, 16}, {31, 1.0, 31},
    {2, 0.0, 1},    {2, 0.49, 1},   {2, 0.5, 2},    {2, 1.0, 2},
    {3, 0.5, 2},
  };
  for (const FrameCase& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.nFrames << " frames at " << c.value);
    RecordingPlug plug;
    TestEditor editor(&plug, 100, 600);
    editor.PrepareSurface();
    std::unique_ptr<MemRaster> strip(StripRaster(10, 15, c.nFrames));
    Bitmap bitmap = BitmapOf(strip.get(), c.nFrames);
    auto* knob = new FilmStripKnobControl(&plug, 4, 4, 0, &bitmap);
    // Knob and switch share one strip and must agree on the frame. They stand side by side without
    // overlapping, so each top-left pixel shows its own control.
    auto* toggle = new SwitchControl(&plug, 40, 4, 1, &bitmap);
    editor.AttachControl(knob);
    editor.AttachControl(toggle);
    knob->SetValue(c.value);
    toggle->SetValue(c.value);
    EXPECT_EQ(DrawnFrame(editor, *knob), c.frame);
    EXPECT_EQ(DrawnFrame(editor, *toggle), c.frame);
  }
}

TEST(BitmapControlsTest, ValuesOutsideTheRangeShowTheEndFrames)
{
  const struct
  {
    double value;
    int frame;
  } cases[] = {{-0.2, 1}, {1.5, 31}, {1e300, 31}, {-1e300, 1}};
  // Values as large as 1e300 cannot be converted to int, so the limits have to apply before the
  // conversion.
  for (const auto& c : cases) EXPECT_EQ(FrameForValue(31, c.value), c.frame) << c.value;
  EXPECT_EQ(FrameForValue(31, std::nan("")), 1);
  EXPECT_EQ(FrameForValue(1, 0.9), 1);
}

// With a single frame the value is scaled by 0, so 0.9 still selects frame 1.
TEST(BitmapControlsTest, OneFrameBitmapControlAlwaysDrawsItsOnlyFrame)
{
  RecordingPlug plug;
  TestEditor editor(&plug, 50, 50);
  editor.PrepareSurface();
  std::unique_ptr<MemRaster> picture(StripRaster(20, 20, 1));
  Bitmap bitmap = BitmapOf(picture.get(), 1);
  auto* background = new BitmapControl(&plug, 0, 0, -1, &bitmap, Blend::kBlendClobber);
  editor.AttachControl(background);
  background->SetValue(0.9);
  EXPECT_EQ(DrawnFrame(editor, *background), 1);
}

class KnobTest : public ::testing::Test
{
protected:
  // The bitmap is built from strip.get(), so strip must stay declared before bitmap: members are
  // initialised in declaration order.
  KnobTest() : strip(StripRaster(60, 50, 31)), bitmap(BitmapOf(strip.get(), 31)) {}

  RecordingPlug plug;
  std::unique_ptr<MemRaster> strip;
  Bitmap bitmap;
};

// The change is the motion divided by the frame's size along the drag axis and then by the
// gearing: 10 / 50 / 4 = 0.05, with upward motion counting as positive. Shift or control makes it
// ten times finer, 0.005. Horizontally the width counts, 12 / 60 / 4 = 0.05. Motion across the
// axis adds nothing, yet in each case exactly one value is pushed.
TEST_F(KnobTest, DragMovesByPixelsOverHeightOverGearing)
{
  const struct
  {
    int direction;
    int dX, dY;
    bool shift, control;
    double expected;
  } cases[] = {
    {KnobControl::kVertical, 0, -10, false, false, 0.55},
    {KnobControl::kVertical, 0, 10, false, false, 0.45},
    {KnobControl::kVertical, 0, -10, true, false, 0.505},
    {KnobControl::kVertical, 0, -10, false, true, 0.505},
    {KnobControl::kVertical, 10, 0, false, false, 0.5},
    // Horizontal: the frame is 60 wide, moving right raises the value.
    {KnobControl::kHorizontal, 12, 0, false, false, 0.55},
    {KnobControl::kHorizontal, 0, -12, false, false, 0.5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "d=(" << c.dX << "," << c.dY << ") dir " << c.direction);
    plug.ClearLog();
    FilmStripKnobControl knob(&plug, 0, 0, 2, &bitmap,
                              static_cast<KnobControl::Direction>(c.direction), 4.0);
    knob.SetValue(0.5);
    MouseMod mod = LeftButton(c.shift, c.control);
    knob.OnMouseDrag(0, 0, c.dX, c.dY, &mod);
    EXPECT_DOUBLE_EQ(knob.GetValue(), c.expected);
    EXPECT_EQ(plug.Log(), "V2");
    EXPECT_DOUBLE_EQ(plug.mValues.back(), c.expected);
  }
}

// The value is clamped after each drag event. Were the overshoot kept, 100 pixels up would leave
// 1.5 and the next pixel down would still show 1.0; instead it answers at once with 1 - 1 / 50 / 4
// = 0.995.
TEST_F(KnobTest, DragPastTheEndStoresNoExcessMotion)
{
  FilmStripKnobControl knob(&plug, 0, 0, 0, &bitmap);
  knob.SetValue(1.0);
  MouseMod mod = LeftButton();
  knob.OnMouseDrag(0, 0, 0, -100, &mod);
  EXPECT_EQ(knob.GetValue(), 1.0);
  knob.OnMouseDrag(0, 0, 0, 1, &mod);
  EXPECT_DOUBLE_EQ(knob.GetValue(), 0.995);
}

// A wheel step is worth 0.01, or 0.001 with shift or control held: 3 steps give 0.53 or 0.503, and
// -2 fine steps give 0.498.
TEST_F(KnobTest, WheelSteps)
{
  const struct
  {
    int d;
    bool shift, control;
    double expected;
  } cases[] = {
    {3, false, false, 0.53}, {3, false, true, 0.503}, {-2, true, false, 0.498}, {0, false, false, 0.5},
  };
  for (const auto& c : cases)
  {
    plug.ClearLog();
    FilmStripKnobControl knob(&plug, 0, 0, 4, &bitmap);
    knob.SetValue(0.5);
    MouseMod mod = LeftButton(c.shift, c.control);
    knob.OnMouseWheel(0, 0, &mod, c.d);
    EXPECT_DOUBLE_EQ(knob.GetValue(), c.expected) << c.d;
    // A zero step still pushes the unchanged value.
    EXPECT_EQ(plug.Log(), "V4");
  }
}

// A click adds 1 / (nFrames - 1) and returns to 0 once the sum passes the limit. Three frames go
// 0, 0.5, 1.0, and then 1.5 wraps to 0. A single frame has no such quotient, so its step is a full
// 1.0.
TEST(SwitchTest, ClicksStepThroughTheFramesAndWrap)
{
  RecordingPlug plug;
  const struct
  {
    int nFrames;
    double start;
    std::vector<double> sequence;
  } cases[] = {
    {2, 0.0, {1.0, 0.0, 1.0}},
    {2, 0.3, {0.0, 1.0}},  // 1.3 is above 1.001
    {3, 0.0, {0.5, 1.0, 0.0}},
    {1, 0.0, {1.0, 0.0}},
  };
  MouseMod mod = LeftButton();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.nFrames << " frames from " << c.start);
    std::unique_ptr<MemRaster> strip(StripRaster(10, 10, c.nFrames));
    Bitmap bitmap = BitmapOf(strip.get(), c.nFrames);
    SwitchControl toggle(&plug, 0, 0, 5, &bitmap);
    toggle.SetValue(c.start);
    for (double expected : c.sequence)
    {
      toggle.OnMouseDown(0, 0, &mod);
      EXPECT_DOUBLE_EQ(toggle.GetValue(), expected);
    }
  }
}

// The press takes the switch from 0 to 1 and the double-click takes it back to 0, each pushing
// parameter 5 once.
TEST(SwitchTest, SecondClickOfADoubleClickStepsAgain)
{
  RecordingPlug plug;
  std::unique_ptr<MemRaster> strip(StripRaster(10, 10, 2));
  Bitmap bitmap = BitmapOf(strip.get(), 2);
  SwitchControl toggle(&plug, 0, 0, 5, &bitmap);
  toggle.SetValueFromInstance(0.0);
  MouseMod mod = LeftButton();
  toggle.OnMouseDown(0, 0, &mod);
  toggle.OnMouseDblClick(0, 0, &mod);
  EXPECT_EQ(toggle.GetValue(), 0.0);
  EXPECT_EQ(plug.Log(), "V5 V5");
}

}  // namespace
