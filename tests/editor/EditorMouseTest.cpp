// Mouse and key routing, observed at the instance: the begin (B), value (V)
// and end (E) notices and context-menu requests (M) of each user action.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "framework/editor/LinkControl.h"

namespace
{

// Records keys and mouse-downs; answers keys with a fixed result.
class KeyProbe : public ProbeControl
{
public:
  // No parameter index is passed on, so the probe is unbound and its mouse-downs produce no
  // notices.
  KeyProbe(PluginBase* plug, Rect rect, bool handles) : ProbeControl(plug, rect), mHandles(handles) {}
  bool OnKeyDown(int, int, int key) override
  {
    mKeys.push_back(key);
    return mHandles;
  }
  void OnMouseDown(int, int, MouseMod*) override { ++mDowns; }
  bool mHandles;
  std::vector<int> mKeys;
  int mDowns = 0;
};

// Checks, from inside a handler, which locks the routing holds around it.
class LockProbe : public ProbeControl
{
public:
  LockProbe(PluginBase* plug, Editor* editor, Rect rect)
    : ProbeControl(plug, rect), mEditor(editor)
  {
  }
  void OnMouseDown(int, int, MouseMod*) override
  {
    mInstanceHeld = HeldByAnotherThread(*mPlug);
    mEditorHeld = HeldByAnotherThread(mEditor->Mutex());
  }
  Editor* mEditor;
  bool mInstanceHeld = false;
  bool mEditorHeld = false;
};

// Background 200 x 100; knobs for parameters 0 and 1; a two-frame switch for
// parameter 5; an unbound control in front.
class MouseTest : public ::testing::Test
{
protected:
  // Positions in the attach order, with the background at 0: knob A 1, knob B 2, the switch 3 and
  // the unbound probe 4.
  static constexpr int kKnobA = 1, kSwitch = 3;

  MouseTest()
    : knobStrip(SolidRaster(60, 50 * 31, 0xFF808080)),
      switchStrip(SolidRaster(20, 40, 0xFF404040))
  {
    // Must come before AttachBackground, because the test editor loads a null raster for a name
    // that is not registered.
    editor.AddPicture("mouse-bg.png", 200, 100, 0xFF000000);
    editor.AttachBackground(2301, "mouse-bg.png");
    // 31 frames of 60 x 50 pixels stacked in one strip; the control takes the size of a single
    // frame.
    Bitmap knob = BitmapOf(knobStrip.get(), 31);
    Bitmap toggle = BitmapOf(switchStrip.get(), 2);
    knobA = new FilmStripKnobControl(&plug, 10, 10, 0, &knob);  // (10, 10, 70, 60)
    knobB = new FilmStripKnobControl(&plug, 80, 10, 1, &knob);  // (80, 10, 140, 60)
    switch5 = new SwitchControl(&plug, 150, 10, 5, &toggle);    // (150, 10, 170, 30)
    unbound = new KeyProbe(&plug, Rect{150, 60, 190, 90}, false);
    editor.AttachControl(knobA);
    editor.AttachControl(knobB);
    editor.AttachControl(switch5);
    editor.AttachControl(unbound);
    // These first values are what a double-click later returns a knob to. Set from the instance's
    // side, they leave the log empty, so tests can compare it without clearing it first.
    editor.SetParameterFromInstance(0, 0.5, true);
    editor.SetParameterFromInstance(1, 0.5, true);
    editor.SetParameterFromInstance(5, 0.0, true);
  }

  RecordingPlug plug;
  TestEditor editor{&plug, 200, 100};
  std::unique_ptr<MemRaster> knobStrip;
  std::unique_ptr<MemRaster> switchStrip;
  FilmStripKnobControl* knobA;
  FilmStripKnobControl* knobB;
  SwitchControl* switch5;
  KeyProbe* unbound;
  MouseMod left = LeftButton();
};

TEST_F(MouseTest, KnobDragIsOneGestureThatFollowsTheMouseAnywhere)
{
  // The knob is 50 pixels high with gearing 4, so 10 pixels up add 10 / 50 / 4 = 0.05 to 0.5. The
  // last drag adds 5 / 50 / 4 = 0.025, and its 80 pixels sideways add nothing.
  editor.OnMouseDown(20, 20, &left);
  EXPECT_EQ(editor.MouseCapture(), kKnobA);
  editor.OnMouseDrag(20, 10, &left);  // measured from the mouse-down
  editor.OnMouseDrag(20, 10, &left);  // no movement: nothing
  editor.OnMouseDrag(100, 5, &left);  // over knob B, still knob A's
  editor.OnMouseUp(100, 20, &left);
  EXPECT_EQ(plug.Log(), "B0 V0 V0 E0");
  ASSERT_EQ(plug.mValues.size(), 2u);
  EXPECT_DOUBLE_EQ(plug.mValues[0], 0.55);
  EXPECT_DOUBLE_EQ(plug.mValues[1], 0.575);
  EXPECT_EQ(knobB->GetValue(), 0.5);
  EXPECT_EQ(editor.MouseCapture(), -1);
  // Ending the gesture also resets the remembered mouse position.
  EXPECT_EQ(editor.MouseX(), -1);
  EXPECT_DOUBLE_EQ(plug.ParamAt(0)->GetNormalized(), 0.575);
}

TEST_F(MouseTest, ClicksAndDoubleClicks)
{
  const struct
  {
    const char* name;
    int x, y;
    bool doubleClick;
    // The whole log of a row, so a double-click row starts with the notices of its first click. A
    // knob click sends no value because the mouse did not move.
    const char* log;
  } cases[] = {
    {"switch click", 155, 15, false, "B5 V5 E5"},
    {"switch double-click", 155, 15, true, "B5 V5 E5 B5 V5 E5"},
    {"knob click", 20, 20, false, "B0 E0"},
    {"knob double-click", 20, 20, true, "B0 E0 B0 V0 E0"},
    {"background", 190, 5, true, ""},
    {"unbound control", 160, 70, true, ""},
    {"outside every control", 300, 300, true, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    plug.ClearLog();
    editor.OnMouseDown(c.x, c.y, &left);
    editor.OnMouseUp(c.x, c.y, &left);
    if (c.doubleClick)
    {
      // The second press arrives as a double-click in place of a mouse-down. It closes its own
      // gesture, so the mouse-up after it must add nothing to the log.
      EXPECT_FALSE(editor.OnMouseDblClick(c.x, c.y, &left));
      editor.OnMouseUp(c.x, c.y, &left);
    }
    EXPECT_EQ(plug.Log(), c.log);
    EXPECT_EQ(editor.MouseCapture(), -1);
  }
}

TEST_F(MouseTest, DoubleClickReturnsAKnobToItsFirstValue)
{
  // A later value from the instance must not replace the first one, 0.5, as the target of the
  // double-click.
  editor.SetParameterFromInstance(0, 0.9, true);
  editor.OnMouseDown(20, 20, &left);
  editor.OnMouseUp(20, 20, &left);
  editor.OnMouseDblClick(20, 20, &left);
  EXPECT_EQ(knobA->GetValue(), 0.5);
  EXPECT_EQ(plug.mValues, std::vector<double>{0.5});

  // A switch toggles twice and ends where it started.
  editor.OnMouseDown(155, 15, &left);
  editor.OnMouseUp(155, 15, &left);
  editor.OnMouseDblClick(155, 15, &left);
  EXPECT_EQ(switch5->GetValue(), 0.0);
}

TEST_F(MouseTest, DoubleClickAsSingleClickOpensAGesture)
{
  switch5->SetDblAsSingleClick(true);
  // With this setting the double-click acts as a mouse-down: it returns true and holds the
  // capture, and the end notice waits for the mouse-up.
  EXPECT_TRUE(editor.OnMouseDblClick(155, 15, &left));
  EXPECT_EQ(editor.MouseCapture(), kSwitch);
  editor.OnMouseUp(155, 15, &left);
  EXPECT_EQ(plug.Log(), "B5 V5 E5");
}

TEST_F(MouseTest, WheelStepsBracketThemselvesOutsideAGestureOnly)
{
  // Three steps of 0.01 each take the knob from 0.5 to 0.53.
  editor.OnMouseWheel(20, 20, &left, 3);
  EXPECT_EQ(plug.Log(), "B0 V0 E0");
  EXPECT_DOUBLE_EQ(knobA->GetValue(), 0.53);

  // A zero step still pushes the unchanged value.
  plug.ClearLog();
  editor.OnMouseWheel(20, 20, &left, 0);
  EXPECT_EQ(plug.Log(), "B0 V0 E0");

  // During a drag of knob A the wheel goes to knob A, wherever the mouse is.
  plug.ClearLog();
  editor.OnMouseDown(20, 20, &left);
  // (100, 20) is over knob B. The single begin and end in the log belong to the drag, so the wheel
  // adds only its value.
  editor.OnMouseWheel(100, 20, &left, 1);
  editor.OnMouseUp(20, 20, &left);
  EXPECT_EQ(plug.Log(), "B0 V0 E0");
  EXPECT_EQ(knobB->GetValue(), 0.5);

  plug.ClearLog();
  editor.OnMouseWheel(190, 5, &left, 1);  // background
  editor.OnMouseWheel(300, 5, &left, 1);  // nothing
  EXPECT_EQ(plug.Log(), "");
}

TEST_F(MouseTest, RightAndCommandClicksOpenTheHostMenuWithoutNotices)
{
  MouseMod right = RightButton();
  // A command click has both L and R set, unlike the plain right button, which has R alone.
  MouseMod command = LeftButton(false, false, true);
  for (MouseMod* mod : {&right, &command})
  {
    plug.ClearLog();
    editor.OnMouseDown(20, 25, mod);
    // The menu request takes no capture, so the drag and mouse-up that follow must find no gesture
    // to move or end.
    EXPECT_EQ(editor.MouseCapture(), -1);
    editor.OnMouseDrag(30, 40, mod);
    editor.OnMouseUp(20, 25, mod);
    EXPECT_EQ(plug.Log(), "M0@20,25");
    EXPECT_EQ(knobA->GetValue(), 0.5);
  }

  // Unbound controls take the click themselves; the switch's value is untouched.
  plug.ClearLog();
  editor.OnMouseDown(160, 70, &right);
  editor.OnMouseUp(160, 70, &right);
  editor.OnMouseDown(190, 5, &command);
  editor.OnMouseUp(190, 5, &command);
  // Only the right click at (160, 70) lands on the probe; the command click at (190, 5) goes to
  // the background.
  EXPECT_EQ(unbound->mDowns, 1);
  editor.OnMouseDown(155, 15, &right);
  EXPECT_EQ(switch5->GetValue(), 0.0);
  // The log was last cleared before the two unbound clicks, so it also shows that they asked for
  // no menu.
  EXPECT_EQ(plug.Log(), "M5@155,15");
}

TEST_F(MouseTest, HostMenuOnlyForVst3Instances)
{
  RecordingPlug vst2(8, kAPIVST2);
  TestEditor other(&vst2, 100, 100);
  std::unique_ptr<MemRaster> strip(SolidRaster(60, 50 * 31, 0xFF808080));
  Bitmap knob = BitmapOf(strip.get(), 31);
  other.AttachControl(new FilmStripKnobControl(&vst2, 0, 0, 2, &knob));
  MouseMod right = RightButton();
  other.OnMouseDown(5, 5, &right);
  other.OnMouseUp(5, 5, &right);
  // Without a host menu the right button is handled like an ordinary click on the knob.
  EXPECT_EQ(vst2.Log(), "B2 E2");
}

TEST_F(MouseTest, HostMenuIsRequestedWithNoLockHeld)
{
  bool instanceHeld = true;
  bool editorHeld = true;
  plug.mOnPopup = [&] {
    instanceHeld = HeldByAnotherThread(plug);
    editorHeld = HeldByAnotherThread(editor.Mutex());
  };
  MouseMod right = RightButton();
  editor.OnMouseDown(20, 20, &right);
  ASSERT_EQ(plug.Log(), "M0@20,20");
  EXPECT_FALSE(instanceHeld);
  EXPECT_FALSE(editorHeld);
}

TEST_F(MouseTest, HandlersRunUnderBothLocks)
{
  // Attached last and over the background alone, so the mouse-down at (5, 95) reaches this probe.
  auto* probe = new LockProbe(&plug, &editor, Rect{0, 90, 10, 100});
  editor.AttachControl(probe);
  editor.OnMouseDown(5, 95, &left);
  EXPECT_TRUE(probe->mInstanceHeld);
  EXPECT_TRUE(probe->mEditorHeld);
}

TEST_F(MouseTest, AMouseDownWithoutMouseUpEndsTheHeldGestureFirst)
{
  editor.OnMouseDown(20, 20, &left);
  // The first knob's end must come before the second knob's begin, so that the host never sees two
  // gestures open at once.
  editor.OnMouseDown(90, 20, &left);
  editor.OnMouseUp(90, 20, &left);
  EXPECT_EQ(plug.Log(), "B0 E0 B1 E1");

  // A right click during a left drag ends the drag, then asks for the menu;
  // the left button's mouse-up sends nothing.
  plug.ClearLog();
  MouseMod right = RightButton();
  editor.OnMouseDown(20, 20, &left);
  editor.OnMouseDrag(20, 15, &left);
  editor.OnMouseDown(20, 15, &right);
  editor.OnMouseUp(20, 15, &right);
  // The right click has already ended the drag and released the capture, so no second E0 may
  // follow.
  editor.OnMouseUp(20, 15, &left);
  EXPECT_EQ(plug.Log(), "B0 V0 E0 M0@20,15");

  // So does a double-click.
  plug.ClearLog();
  editor.OnMouseDown(20, 20, &left);
  // The log ends with E5 although no mouse-up follows, because a plain double-click ends its own
  // gesture.
  editor.OnMouseDblClick(155, 15, &left);
  EXPECT_EQ(plug.Log(), "B0 E0 B5 V5 E5");
}

TEST_F(MouseTest, MouseUpWithoutCaptureReachesTheControlButSendsNoEnd)
{
  editor.OnMouseUp(20, 20, &left);
  editor.OnMouseDrag(25, 25, &left);
  EXPECT_EQ(plug.Log(), "");
}

TEST_F(MouseTest, HiddenAndGrayedControlsAreNotHit)
{
  EXPECT_EQ(editor.GetMouseControlIdx(155, 15), kSwitch);
  switch5->GrayOut(true);
  // A grayed switch lets the hit fall through to the background behind it, index 0, rather than
  // giving -1.
  EXPECT_EQ(editor.GetMouseControlIdx(155, 15), 0);
  // Undone before hiding, so the next check depends on Hide alone.
  switch5->GrayOut(false);
  switch5->Hide(true);
  EXPECT_EQ(editor.GetMouseControlIdx(155, 15), 0);
  editor.OnMouseDown(155, 15, &left);
  editor.OnMouseUp(155, 15, &left);
  EXPECT_EQ(plug.Log(), "");
  EXPECT_EQ(editor.GetMouseControlIdx(300, 300), -1);
}

TEST_F(MouseTest, KeysGoToTheControlUnderTheMouseThenTheKeyCatcher)
{
  EXPECT_FALSE(editor.OnKeyDown(160, 70, 31));
  EXPECT_EQ(unbound->mKeys, std::vector<int>{31});
  EXPECT_FALSE(editor.OnKeyDown(20, 20, 0));   // knob: not handled
  EXPECT_FALSE(editor.OnKeyDown(190, 5, 0));   // background: no catcher
  EXPECT_FALSE(editor.OnKeyDown(300, 300, 0));

  // Its rectangle is empty, so it can receive keys only as the catcher, never by lying under the
  // mouse.
  auto* catcher = new KeyProbe(&plug, Rect{}, true);
  editor.AttachKeyCatcher(catcher);
  EXPECT_TRUE(editor.OnKeyDown(190, 5, 12));
  EXPECT_TRUE(editor.OnKeyDown(300, 300, 1));
  // The probe under the mouse answers false, and the key still does not go on to the catcher,
  // whose list stays at 12 and 1.
  EXPECT_FALSE(editor.OnKeyDown(160, 70, 2));
  EXPECT_EQ(catcher->mKeys, (std::vector<int>{12, 1}));

  // With a control holding the capture, keys go to it wherever the mouse is.
  editor.OnMouseDown(160, 70, &left);
  // False is the probe's answer; the catcher, which would get keys over the background, answers
  // true.
  EXPECT_FALSE(editor.OnKeyDown(190, 5, 3));
  EXPECT_EQ(unbound->mKeys, (std::vector<int>{31, 2, 3}));
  EXPECT_EQ(plug.Log(), "");
}

}  // namespace

// Starting the desktop's opener takes as long as starting a process, which a
// block would wait for under the instance lock: a link opens once the
// dispatch has let go of both locks, the backup only when the link fails.
TEST(LinkTest, OpensWithNoLockHeldAndTriesTheBackupWhenTheLinkFails)
{
  const struct
  {
    const char* what;
    const char* url;
    const char* backup;
    bool urlOpens;
    std::vector<std::string> tried;
  } rows[] = {
    {"the link opens", "https://a.example", "https://b.example", true, {"https://a.example"}},
    {"the link fails", "https://a.example", "https://b.example", false, {"https://a.example", "https://b.example"}},
    {"no link, a backup", "", "https://b.example", false, {"https://b.example"}},
    {"neither", "", "", false, {}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    RecordingPlug plug;
    auto* editor = new TestEditor(&plug, 200, 100);
    editor->AttachControl(new LinkControl(&plug, Rect{0, 0, 50, 50}, row.url, row.backup));
    std::vector<std::string> tried;
    bool lockHeld = false;
    editor->mOnOpenURL = [&](const char* url) {
      lockHeld = lockHeld || HeldByAnotherThread(plug) || HeldByAnotherThread(editor->Mutex());
      tried.push_back(url);
      return row.urlOpens && tried.size() == 1;
    };
    plug.AttachEditor(editor);
    MouseMod left = LeftButton();
    editor->OnMouseDown(10, 10, &left);
    editor->OnMouseUp(10, 10, &left);
    EXPECT_EQ(tried, row.tried);
    EXPECT_FALSE(lockHeld);
    EXPECT_EQ(plug.Log(), "");
  }
}
