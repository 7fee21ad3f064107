// The platform editor and its view inside one module: opening and closing,
// the timer's rate, stale views, and how links are opened.
#include <gtest/gtest.h>

#include "TestPlugin.h"
#include "framework/editor/EditorView.h"
#include "framework/editor/PlatformEditor.h"
#include "framework/platform/InProcessWindow.h"
#include "framework/platform/Link.h"

namespace {

class PlatformEditorTest : public ::testing::Test
{
protected:
  platform::ManualRunLoop mLoop;
  platform::InProcessWindow mWindow{800, 371, &mLoop};
  TestPlugin mPlug;
};

TEST_F(PlatformEditorTest, TimerRunsAtTheFrameRateAndZeroMeansTwentyFive)
{
  for (int fps : {0, -5, 25, 50})
  {
    PlatformEditor editor(&mPlug, 800, 371, fps);
    auto* view = static_cast<EditorView*>(editor.OpenWindow(mWindow.ContentView()));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTimer(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetTimer()->Interval(), fps > 0 ? 1.0 / fps : 0.04) << fps;
    editor.CloseWindow();
  }
  EXPECT_EQ(mLoop.TimerCount(), 0);
}

TEST_F(PlatformEditorTest, OpeningTwiceClosesTheFirstView)
{
  PlatformEditor editor(&mPlug, 800, 371, 0);
  auto* first = static_cast<EditorView*>(editor.OpenWindow(mWindow.ContentView()));
  first->Retain();  // something else still holds the first view
  auto* second = static_cast<EditorView*>(editor.OpenWindow(mWindow.ContentView()));
  EXPECT_NE(first, second);
  EXPECT_EQ(mLoop.TimerCount(), 1);
  ASSERT_EQ(mWindow.ContentView()->Subviews().size(), 1u);
  EXPECT_EQ(mWindow.ContentView()->Subviews()[0], second);

  // The stale view has no editor: it is not opaque and ignores input.
  EXPECT_EQ(first->GetEditor(), nullptr);
  EXPECT_FALSE(first->IsOpaque());
  EXPECT_TRUE(second->IsOpaque());
  platform::Event click;
  click.locationInWindow = {150.0, 260.0};
  first->MouseDown(click);
  first->DrawRect({0, 0, 800, 371});
  EXPECT_EQ(first->GetTimer(), nullptr);
  first->Release();
}

TEST_F(PlatformEditorTest, DestroyingTheEditorClosesItsView)
{
  {
    PlatformEditor editor(&mPlug, 800, 371, 0);
    editor.OpenWindow(mWindow.ContentView());
    EXPECT_EQ(mLoop.TimerCount(), 1);
  }
  EXPECT_EQ(mLoop.TimerCount(), 0);
  EXPECT_TRUE(mWindow.ContentView()->Subviews().empty());
}

TEST_F(PlatformEditorTest, OpensWithoutAParentAndClosesTwiceSafely)
{
  PlatformEditor editor(&mPlug, 800, 371, 0);
  EXPECT_NE(editor.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(editor.GetWindow(), editor.View());
  editor.CloseWindow();
  editor.CloseWindow();
  EXPECT_EQ(editor.GetWindow(), nullptr);
  Rect r{0, 0, 10, 10};
  EXPECT_FALSE(editor.CopyToScreen(&r));  // no view
}

TEST_F(PlatformEditorTest, AViewWithoutAParentRemovesItselfSafely)
{
  PlatformEditor editor(&mPlug, 800, 371, 0);
  auto* view = static_cast<EditorView*>(editor.OpenWindow(nullptr));
  ASSERT_NE(view, nullptr);
  // The editor's reference is the view's last: closing must not pull the
  // view away under its own feet.
  view->RemoveFromSuperview();
  EXPECT_EQ(editor.View(), nullptr);
  EXPECT_EQ(mLoop.TimerCount(), 0);
}

TEST_F(PlatformEditorTest, KeysOfMoreThanOneCharacterAreDropped)
{
  PlatformEditor editor(&mPlug, 800, 371, 0);
  editor.OpenWindow(mWindow.ContentView());
  platform::Event key;
  key.type = platform::EventType::KeyDown;
  const struct
  {
    const char* text;
    int keyCode;
    int reachesHost;
  } rows[] = {
    {"q", 12, 1},                 // recognised, no control takes it: on to the host
    {"\xEF\x9C\x84", 122, 1},      // F1, one private character: on to the host
    {"\xF0\x9F\x8E\xB8", 0, 0},    // one character outside the basic plane counts as two
    {"ab", 0, 0},
    {"", 0, 0},
  };
  for (const auto& row : rows)
  {
    const int before = mWindow.UnhandledKeyCount();
    key.charactersIgnoringModifiers = row.text;
    key.keyCode = row.keyCode;
    mWindow.SendEvent(key);
    EXPECT_EQ(mWindow.UnhandledKeyCount() - before, row.reachesHost) << row.text;
  }
  editor.CloseWindow();
}

TEST_F(PlatformEditorTest, LinkTextsThatMakeNoUrlAreRefused)
{
  PlatformEditor editor(&mPlug, 800, 371, 0);
  // Refused before any opener runs.
  for (const char* text : {"http://has space.example", "http://<angle>", "https://\x01", "http"})
    EXPECT_FALSE(editor.OpenURL(text, nullptr, nullptr, nullptr)) << text;
  EXPECT_FALSE(editor.OpenURL("", nullptr, nullptr, nullptr));
  EXPECT_FALSE(editor.OpenURL(nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(platform::IsValidUrlText("https://brindlewood.example/corvalune?x=1#top"));
  EXPECT_FALSE(platform::IsValidUrlText("1http://x"));
}

}  // namespace
