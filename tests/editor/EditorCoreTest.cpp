// The editor core: construction, the control list, values from the instance,
// the bitmap cache and the background.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "framework/editor/BitmapCache.h"

namespace
{

// Zero and negative rates fall back to 25; a positive one is kept.
TEST(EditorCoreTest, FrameRateDefaultsToTwentyFive)
{
  RecordingPlug plug;
  const struct
  {
    int given, expected;
  } cases[] = {{0, 25}, {-5, 25}, {30, 30}};
  for (const auto& c : cases) EXPECT_EQ(TestEditor(&plug, 800, 371, c.given).FPS(), c.expected);
}

// AttachControl returns the index at that moment. Inserting the background at 0 moves the others
// up by one, so a, attached as 0, is then found at 1; indexes kept from before AttachBackground no
// longer match.
TEST(EditorCoreTest, AttachControlAppendsAndBackgroundGoesFirst)
{
  RecordingPlug plug;
  TestEditor editor(&plug);
  editor.AddPicture("bg106.png", 800, 371, 0xFF202020);
  auto* a = new ProbeControl(&plug, Rect{0, 0, 1, 1}, 0);
  auto* b = new ProbeControl(&plug, Rect{0, 0, 1, 1}, 1);
  EXPECT_EQ(editor.AttachControl(a), 0);
  EXPECT_EQ(editor.AttachControl(b), 1);
  editor.AttachBackground(1106, "bg106.png");
  ASSERT_EQ(editor.NControls(), 3);
  EXPECT_EQ(editor.GetControl(1), a);
  EXPECT_EQ(editor.GetControl(2), b);
  auto* background = dynamic_cast<BitmapControl*>(editor.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->ParamIdx(), -1);
  EXPECT_EQ(background->GetRect(), (Rect{0, 0, 800, 371}));
  EXPECT_EQ(background->GetBlend()->mMethod, Blend::kBlendClobber);
}

// Two controls share parameter 3, one is bound to 2 and one to none. The member initialisers
// create them before the constructor body attaches them. New controls start dirty, so each is
// cleaned once to make later changes visible.
class SetParameterTest : public ::testing::Test
{
protected:
  SetParameterTest()
  {
    plug.ParamAt(3)->InitDouble("Speed", 5.0, 1.0, 11.0, 0.01);
    for (ProbeControl* c : {first, second, other, unbound}) editor.AttachControl(c);
    for (ProbeControl* c : {first, second, other, unbound}) c->SetClean();
  }

  RecordingPlug plug;
  TestEditor editor{&plug};
  ProbeControl* first = new ProbeControl(&plug, Rect{0, 0, 10, 10}, 3);
  ProbeControl* second = new ProbeControl(&plug, Rect{10, 0, 20, 10}, 3);
  ProbeControl* other = new ProbeControl(&plug, Rect{20, 0, 30, 10}, 2);
  ProbeControl* unbound = new ProbeControl(&plug, Rect{30, 0, 40, 10}, -1);
};

// A default of -1 marks a control that has received no value yet, which is how the test shows that
// the other two were left out. The second value differs from the first, so this time both bound
// controls turn dirty.
TEST_F(SetParameterTest, NormalisedValueReachesEveryBoundControlOnly)
{
  editor.SetParameterFromInstance(3, 0.25, true);
  EXPECT_EQ(first->GetValue(), 0.25);
  EXPECT_EQ(second->GetValue(), 0.25);
  EXPECT_EQ(first->GetDefaultValue(), 0.25);
  EXPECT_FALSE(first->IsDirty());  // first value: the default, not a change
  EXPECT_EQ(other->GetDefaultValue(), -1.0);
  EXPECT_EQ(unbound->GetDefaultValue(), -1.0);

  editor.SetParameterFromInstance(3, 0.75, true);
  EXPECT_TRUE(first->IsDirty());
  EXPECT_TRUE(second->IsRedrawPending());
  EXPECT_FALSE(other->IsDirty());
  EXPECT_EQ(plug.Log(), "");
}

// Parameter 3 runs from 1 to 11, so 6 becomes (6 - 1) / 10 = 0.5. Values beyond the ends, 40 and
// -3, land on 1 and 0.
TEST_F(SetParameterTest, PlainValuesAreNormalisedAndClampedByTheParameter)
{
  const struct
  {
    double plain, normalized;
  } cases[] = {{6.0, 0.5}, {11.0, 1.0}, {40.0, 1.0}, {-3.0, 0.0}};
  for (const auto& c : cases)
  {
    editor.SetParameterFromInstance(3, c.plain, false);
    EXPECT_DOUBLE_EQ(first->GetValue(), c.normalized) << c.plain;
  }
}

TEST_F(SetParameterTest, UnknownParameterChangesNothing)
{
  editor.SetParameterFromInstance(99, 0.5, false);
  // -1 is also the index an unbound control carries, so a bare comparison of indexes would hand it
  // this value.
  editor.SetParameterFromInstance(-1, 0.5, false);
  // A normalised value for an unknown index reaches no control either.
  editor.SetParameterFromInstance(99, 0.5, true);
  for (ProbeControl* c : {first, second, other, unbound})
  {
    EXPECT_EQ(c->GetDefaultValue(), -1.0);
    EXPECT_FALSE(c->IsDirty());
  }
}

// AuxParamIdx looks only at the auxiliary list: it gives the position there, 0 for parameter 3,
// and -1 for the control's own main parameter 2. The main value stays without a default after the
// update.
TEST_F(SetParameterTest, AuxiliaryBindingsTakeTheValueWithoutTouchingTheMainOne)
{
  ASSERT_TRUE(other->AddAuxParam(3));
  EXPECT_EQ(other->AuxParamIdx(3), 0);
  EXPECT_EQ(other->AuxParamIdx(2), -1);
  editor.SetParameterFromInstance(3, 0.4, true);
  EXPECT_EQ(other->GetDefaultValue(), -1.0);
}

// The cache is process-wide and never forgets: every test takes IDs no
// earlier test (or earlier repetition) has used.
class BitmapCacheTest : public ::testing::Test
{
protected:
  static int FreshID()
  {
    static int next = 50000;
    return next++;
  }

  RecordingPlug plug;
};

// The cache supplies the raster and its size, while the frame count and direction come from each
// request. The second call therefore returns the 60 pixel wide picture of a.png, but with 2
// horizontal frames.
TEST_F(BitmapCacheTest, KeyedByIDAlone)
{
  TestEditor editor(&plug);
  editor.AddPicture("a.png", 60, 930, 0xFF00FF00);
  editor.AddPicture("b.png", 10, 10, 0xFFFF0000);
  const int id = FreshID();
  const Bitmap first = editor.LoadBitmap(id, "a.png", 31, false);
  ASSERT_NE(first.mRaster, nullptr);
  EXPECT_EQ(first.W, 60);
  EXPECT_EQ(first.H, 930);
  EXPECT_EQ(first.N, 31);
  EXPECT_FALSE(first.mFramesAreHorizontal);

  // Same ID, another name and layout: the cached raster, no load.
  const Bitmap second = editor.LoadBitmap(id, "b.png", 2, true);
  EXPECT_EQ(second.mRaster, first.mRaster);
  EXPECT_EQ(second.W, 60);
  EXPECT_EQ(second.N, 2);
  EXPECT_TRUE(second.mFramesAreHorizontal);
  EXPECT_EQ(editor.mLoads, 1);
}

TEST_F(BitmapCacheTest, FailedLoadsAreCachedEmptyAndRetried)
{
  TestEditor editor(&plug);
  const int id = FreshID();
  // Entries of earlier tests are still in the cache, so only the growth in their number can be
  // checked.
  const int entriesBefore = sBitmapCache.EntryCount();
  const Bitmap missing = editor.LoadBitmap(id, "missing.png", 31, false);
  EXPECT_EQ(missing.mRaster, nullptr);
  EXPECT_EQ(missing.W, 0);
  EXPECT_EQ(missing.H, 0);
  EXPECT_EQ(missing.N, 31);
  editor.LoadBitmap(id, "missing.png", 31, false);
  EXPECT_EQ(editor.mLoads, 2);
  // Each failed load adds an empty entry of its own instead of reusing the one before, so two
  // failures add two.
  EXPECT_EQ(sBitmapCache.EntryCount(), entriesBefore + 2);

  // Once a retry succeeds, later requests find it instead of loading again.
  editor.AddPicture("missing.png", 8, 8, 0xFF0000FF);
  const Bitmap found = editor.LoadBitmap(id, "missing.png", 1, false);
  ASSERT_NE(found.mRaster, nullptr);
  EXPECT_EQ(editor.LoadBitmap(id, "missing.png", 1, false).mRaster, found.mRaster);
  // The successful retry was the third load. The request after it adds none, which shows that the
  // lookup passes over the empty entries to the filled one.
  EXPECT_EQ(editor.mLoads, 3);
}

TEST_F(BitmapCacheTest, EditorsShareRastersThatOutliveThem)
{
  const int id = FreshID();
  Raster* shared = nullptr;
  {
    // The inner scope destroys this editor, and the knob attached to it, before the second editor
    // asks for the same ID.
    auto first = std::make_unique<TestEditor>(&plug);
    first->AddPicture("knob.png", 4, 62, 0xFF00FF00);
    Bitmap bitmap = first->LoadBitmap(id, "knob.png", 31, false);
    first->AttachControl(new FilmStripKnobControl(&plug, 0, 0, 0, &bitmap));
    shared = bitmap.mRaster;
  }
  TestEditor second(&plug);
  const Bitmap again = second.LoadBitmap(id, "knob.png", 31, false);
  // The second editor was never given knob.png, so only the cache can supply the raster. The pixel
  // read below is the last one of the 4 x 62 picture.
  EXPECT_EQ(second.mLoads, 0);
  ASSERT_EQ(again.mRaster, shared);
  // Still readable after the first editor and its control are gone.
  EXPECT_EQ(again.mRaster->Row(61)[3], 0xFF00FF00u);
}

// The background still takes index 0, but with an empty rectangle, so a click at the origin finds
// nothing and the probe is found at index 1. The marked pixel keeps its colour because nothing
// paints over it, and the probe's draw count shows that drawing carries on past the empty control.
TEST_F(BitmapCacheTest, MissingBackgroundIsNeitherDrawnNorHit)
{
  TestEditor editor(&plug, 40, 40);
  editor.PrepareSurface();
  editor.AttachBackground(FreshID(), "BG-missing.png");
  auto* probe = new ProbeControl(&plug, Rect{10, 10, 20, 20}, 0);
  editor.AttachControl(probe);
  EXPECT_EQ(editor.GetControl(0)->GetRect(), Rect{});
  EXPECT_EQ(editor.GetMouseControlIdx(0, 0), -1);
  EXPECT_EQ(editor.GetMouseControlIdx(15, 15), 1);

  SysRaster* surface = editor.DrawSurface();
  surface->Row(0)[0] = 0xFF123456;
  Rect all{0, 0, 40, 40};
  EXPECT_TRUE(editor.Draw(&all));
  EXPECT_EQ(surface->Row(0)[0], 0xFF123456u);
  EXPECT_EQ(probe->mDraws, 1);
}

}  // namespace
