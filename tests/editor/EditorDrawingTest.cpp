// Drawing: frame offsets, clipping to the redraw region, drawing order, blend
// modes, and the dirty / redraw-pending cycle across redraws.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

namespace
{

// Each pixel holds its own source row and column: 0xFF00yyxx.
MemRaster* CoordinateRaster(int w, int h)
{
  MemRaster* raster = new MemRaster(w, h);
  // Columns must stay below 256, or x would spill into the byte that holds the row. The largest
  // rasters here are 90 wide and 100 high, so both coordinates can be read back from one pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      raster->Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 8) | static_cast<uint32_t>(x);
  return raster;
}

// Draws a fixed frame of its bitmap at its rectangle.
class FrameProbe : public Control
{
public:
  FrameProbe(PluginBase* plug, Rect rect, Bitmap bitmap, int frame)
    : Control(plug, rect), mBitmap(bitmap), mFrame(frame)
  {
  }
  bool Draw(Editor* graphics) override
  {
    // The frame number goes through unchanged, so a test can ask for frame 0 or for one past the
    // bitmap's count.
    return graphics->DrawBitmap(&mBitmap, &mRect, mFrame, nullptr);
  }
  Bitmap mBitmap;
  int mFrame;
};

class DrawingTest : public ::testing::Test
{
protected:
  DrawingTest() { editor.PrepareSurface(); }

  void Clear(uint32_t argb)
  {
    // Writes straight to the draw surface, past the controls, so a pixel that still holds argb
    // after a draw was left alone by it.
    SysRaster* s = editor.DrawSurface();
    for (int y = 0; y < s->H(); ++y)
      for (int x = 0; x < s->W(); ++x) s->Row(y)[x] = argb;
  }
  uint32_t Pixel(int x, int y) const { return editor.DrawSurface()->Row(y)[x]; }
  bool DrawAll()
  {
    Rect all{0, 0, editor.Width(), editor.Height()};
    return editor.Draw(&all);
  }

  // Declared before the editor, which is built with its address, so the instance is also destroyed
  // after it.
  RecordingPlug plug;
  TestEditor editor{&plug, 64, 64};
};

TEST_F(DrawingTest, FrameOffsetsRoundToTheNearestPixel)
{
  // 100 rows in 3 frames make 33.33 rows each: frame 2 starts at 33.33, rounded to 33, and frame 3
  // at 66.67, rounded to 67.
  std::unique_ptr<MemRaster> source(CoordinateRaster(8, 100));
  const struct
  {
    // Frames count from 1. Frame 0, and frame 3 of a single-frame bitmap, are both expected to
    // show the source from row 0.
    int nFrames, frame, srcY;
  } cases[] = {{3, 1, 0}, {3, 2, 33}, {3, 3, 67}, {3, 0, 0}, {1, 3, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.nFrames << " frames, frame " << c.frame);
    // A fresh editor for each case keeps the earlier probes from drawing over the same pixels.
    TestEditor local(&plug, 20, 20);
    local.PrepareSurface();
    local.AttachControl(new FrameProbe(&plug, Rect{2, 3, 10, 13}, BitmapOf(source.get(), c.nFrames),
                                       c.frame));
    Rect all{0, 0, 20, 20};
    local.Draw(&all);
    // (2, 3) is the probe's top left corner, so it shows source column 0 and the first row of the
    // chosen frame.
    EXPECT_EQ(local.DrawSurface()->Row(3)[2], 0xFF000000u | static_cast<uint32_t>(c.srcY << 8));
  }

  // Side by side: 90 wide in 3 frames puts frame 2 at x 30.
  std::unique_ptr<MemRaster> row(CoordinateRaster(90, 5));
  editor.AttachControl(new FrameProbe(&plug, Rect{0, 0, 30, 5}, BitmapOf(row.get(), 3, true), 2));
  DrawAll();
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u | 30u);
}

TEST_F(DrawingTest, BlitsAreClippedToTheRedrawRegionWithMatchingSourceOffset)
{
  std::unique_ptr<MemRaster> source(CoordinateRaster(40, 40));
  editor.AttachControl(new FrameProbe(&plug, Rect{10, 10, 50, 50}, BitmapOf(source.get(), 1), 1));
  Clear(0xFF777777);
  Rect region{20, 25, 30, 35};
  editor.Draw(&region);
  // The control starts at (10, 10), so the region's first pixel (20, 25) must show source column
  // 10, row 15, not the source's own corner.
  EXPECT_EQ(Pixel(20, 25), 0xFF000000u | (15u << 8) | 10u);
  // The region's right and bottom are exclusive, so (29, 34) is the last pixel drawn: column 19,
  // row 24.
  EXPECT_EQ(Pixel(29, 34), 0xFF000000u | (24u << 8) | 19u);
  // These three pixels lie inside the control but just outside the region to the left, right and
  // below, and must keep the grey.
  EXPECT_EQ(Pixel(19, 25), 0xFF777777u);
  EXPECT_EQ(Pixel(30, 25), 0xFF777777u);
  EXPECT_EQ(Pixel(20, 35), 0xFF777777u);
}

TEST_F(DrawingTest, LaterControlsDrawOverEarlierOnes)
{
  std::unique_ptr<MemRaster> red(SolidRaster(20, 20, 0xFFFF0000));
  std::unique_ptr<MemRaster> green(SolidRaster(20, 20, 0xFF00FF00));
  editor.AttachControl(new FrameProbe(&plug, Rect{0, 0, 20, 20}, BitmapOf(red.get(), 1), 1));
  editor.AttachControl(new FrameProbe(&plug, Rect{10, 10, 30, 30}, BitmapOf(green.get(), 1), 1));
  Clear(0xFF000000);
  DrawAll();
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  // (15, 15) is in both squares and shows the one attached later; (5, 5) and (25, 25) are each in
  // one square only.
  EXPECT_EQ(Pixel(15, 15), 0xFF00FF00u);
  EXPECT_EQ(Pixel(25, 25), 0xFF00FF00u);
}

TEST_F(DrawingTest, ClobberCopiesAlphaWhileNoneKeepsTransparentSourceOut)
{
  std::unique_ptr<MemRaster> clear(SolidRaster(4, 4, 0x00000000));
  Bitmap bitmap = BitmapOf(clear.get(), 1);
  // Both controls share one fully transparent bitmap, so the blend mode alone accounts for the
  // different results.
  editor.AttachControl(new BitmapControl(&plug, 0, 0, -1, &bitmap, Blend::kBlendClobber));
  editor.AttachControl(new BitmapControl(&plug, 10, 0, -1, &bitmap, Blend::kBlendNone));
  Clear(0xFFABCDEF);
  DrawAll();
  EXPECT_EQ(Pixel(1, 1), 0x00000000u);
  EXPECT_EQ(Pixel(11, 1), 0xFFABCDEFu);
}

TEST_F(DrawingTest, HiddenControlsAreCleanedNotDrawn)
{
  auto* shown = new ProbeControl(&plug, Rect{0, 0, 10, 10});
  // Same rectangle as the shown control but attached later, so it would be in front if it were not
  // hidden.
  auto* hidden = new ProbeControl(&plug, Rect{0, 0, 10, 10});
  editor.AttachControl(shown);
  editor.AttachControl(hidden);
  hidden->Hide(true);
  hidden->SetClean();  // Hide leaves a redraw pending
  ASSERT_TRUE(hidden->IsDirty());
  EXPECT_TRUE(DrawAll());
  EXPECT_EQ(shown->mDraws, 1);
  EXPECT_EQ(hidden->mDraws, 0);
  // One draw clears the remaining redraw even though the control's Draw was never called.
  EXPECT_FALSE(hidden->IsDirty());
  EXPECT_EQ(editor.GetMouseControlIdx(5, 5), 0);
}

TEST_F(DrawingTest, DrawWithNoControlsDoesNotTouchTheScreen)
{
  EXPECT_TRUE(DrawAll());
  EXPECT_EQ(editor.mScreenCopies, 0);
  editor.AttachControl(new ProbeControl(&plug, Rect{0, 0, 1, 1}));
  EXPECT_TRUE(DrawAll());
  EXPECT_EQ(editor.mScreenCopies, 1);
}

TEST_F(DrawingTest, ControlsAreDrawnWhenTheyMeetTheRegionDirtyOrNot)
{
  auto* left = new ProbeControl(&plug, Rect{0, 0, 10, 10});
  auto* right = new ProbeControl(&plug, Rect{20, 0, 30, 10});
  editor.AttachControl(left);
  editor.AttachControl(right);
  left->SetClean();
  // The region's right edge counts as inside, a control's right edge does not.
  Rect region{10, 0, 20, 10};
  // The left control ends at x 10, where the region starts, and is skipped. The right one starts
  // at x 20, where the region ends, and is drawn and cleaned although no pixel is shared.
  editor.Draw(&region);
  EXPECT_EQ(left->mDraws, 0);
  EXPECT_EQ(right->mDraws, 1);
  EXPECT_FALSE(right->IsDirty());
}

TEST_F(DrawingTest, InstanceChangesAreRedrawnTwiceUserChangesOnce)
{
  auto* a = new ProbeControl(&plug, Rect{0, 0, 10, 10}, 0);
  auto* b = new ProbeControl(&plug, Rect{30, 20, 40, 30}, 1);
  editor.AttachControl(a);
  editor.AttachControl(b);
  editor.SetParameterFromInstance(0, 0.2, true);
  editor.SetParameterFromInstance(1, 0.2, true);

  // Freshly built controls are dirty; their first values do not change that.
  Rect dirty;
  ASSERT_TRUE(editor.IsDirty(&dirty));
  // The union of both controls: (0, 0, 10, 10) and (30, 20, 40, 30).
  EXPECT_EQ(dirty, (Rect{0, 0, 40, 30}));
  DrawAll();
  // Reset by hand so that the next comparison shows that IsDirty adds nothing when no control is
  // dirty.
  dirty = Rect{};
  EXPECT_FALSE(editor.IsDirty(&dirty));
  EXPECT_EQ(dirty, Rect{});

  // The first control changes by the instance's route and the second as a user action would change
  // it, so the next draw leaves only the first one's rectangle dirty.
  editor.SetParameterFromInstance(0, 0.6, true);
  b->SetValue(0.9);
  b->SetDirty(true);
  ASSERT_TRUE(editor.IsDirty(&dirty));
  EXPECT_EQ(dirty, (Rect{0, 0, 40, 30}));
  DrawAll();
  dirty = Rect{};
  ASSERT_TRUE(editor.IsDirty(&dirty));
  EXPECT_EQ(dirty, (Rect{0, 0, 10, 10}));
  DrawAll();
  EXPECT_FALSE(editor.IsDirty(&dirty));
}

TEST_F(DrawingTest, UserChangeCleanedByAnUnrelatedRedrawWaitsForTheNextChange)
{
  auto* knob = new ProbeControl(&plug, Rect{0, 0, 10, 10}, 0);
  auto* fromHost = new ProbeControl(&plug, Rect{0, 20, 10, 30}, 1);
  editor.AttachControl(knob);
  editor.AttachControl(fromHost);
  editor.SetParameterFromInstance(0, 0.1, true);
  editor.SetParameterFromInstance(1, 0.1, true);
  DrawAll();
  // Both were drawn above; from here the counters hold only what the redraw elsewhere causes.
  knob->mDraws = fromHost->mDraws = 0;

  knob->SetValue(0.5);
  knob->SetDirty(true);
  editor.SetParameterFromInstance(1, 0.5, true);
  Rect elsewhere{40, 40, 50, 50};
  // The region meets neither control, yet the draw uses up one clean on each. The knob had only
  // that one to give, while the instance's change still has a redraw pending.
  editor.Draw(&elsewhere);
  EXPECT_FALSE(knob->IsDirty());
  EXPECT_TRUE(fromHost->IsDirty());
  EXPECT_EQ(knob->mDraws + fromHost->mDraws, 0);
}

}  // namespace
