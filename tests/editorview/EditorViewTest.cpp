// The editor as a host opens it through the bundle: the view handle, the
// in-process window system standing in for the host's window, the redraw
// timer on the window's run loop, mouse input and the host's handler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ComponentHandler.h"
#include "HostContext.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "Processor.h"
#include "framework/platform/InProcessWindow.h"
#include "framework/platform/Raster.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 371;
const TUID kClassId = INLINE_UID(0xF2AEE70D, 0x00DE4F4E, 0x42727764 /* Brwd */, 0x43727631 /* Crv1 */);

testhost::PluginModule* Module()
{
  static std::unique_ptr<testhost::PluginModule> module = [] {
    std::string error;
    auto loaded = testhost::PluginModule::load(CORVALUNE_BUNDLE_PATH, error);
    if (!loaded) ADD_FAILURE() << "cannot load the bundle: " << error;
    return loaded;
  }();
  return module.get();
}

std::unique_ptr<MemRaster> LoadImage(const char* name)
{
  const std::string path = std::string(CORVALUNE_IMAGE_DIR) + "/" + name;
  return std::unique_ptr<MemRaster>(static_cast<MemRaster*>(LoadPng(path.c_str(), nullptr)));
}

// A window point that addresses editor pixel (x, y): the view subtracts 2 and 3.
platform::Point EditorToWindow(int x, int y)
{
  return {x + 2.5, static_cast<double>(kHeight - 3 - y) + 0.5};
}

platform::Event MouseEvent(platform::EventType type, int x, int y, unsigned flags = 0, int clicks = 1)
{
  platform::Event event;
  event.type = type;
  event.locationInWindow = EditorToWindow(x, y);
  event.modifierFlags = flags;
  event.clickCount = clicks;
  return event;
}

// What the editor should show: the background, each knob's and switch's
// frame for its normalised value, blended as the editor blends them.
struct Panel
{
  double values[7] = {0.8, 0.4, 0.7, 49.0 / 99.0, 0.25, 0.0, 1.0};

  std::unique_ptr<MemRaster> Render() const
  {
    auto surface = LoadImage("BG.png");
    struct Place { const char* file; int x, y, frames, param; };
    const Place places[] = {
      {"BASS.png", 113, 69, 31, 0}, {"MID.png", 222, 69, 31, 1}, {"TREB.png", 333, 69, 31, 2},
      {"SPEED.png", 482, 69, 31, 3}, {"DEPTH.png", 588, 69, 31, 4},
      {"ABYPASS.png", 249, 342, 2, 5}, {"TBYPASS.png", 561, 342, 2, 6},
    };
    for (const Place& place : places)
    {
      auto strip = LoadImage(place.file);
      const int frameHeight = strip->H() / place.frames;
      int frame = static_cast<int>((place.frames - 1) * values[place.param] + 0.5);
      frame = frame < 0 ? 0 : (frame > place.frames - 1 ? place.frames - 1 : frame);
      const int srcY = static_cast<int>(frame * strip->H() / static_cast<double>(place.frames) + 0.5);
      Blit(surface.get(), strip.get(), place.x, place.y, 0, srcY, strip->W(), frameHeight, 1.0f,
           kBlitSourceAlpha);
    }
    return surface;
  }
};

class EditorViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(Module(), nullptr);
    std::string error;
    mContext = owned(new testhost::HostContext());
    mInstance = testhost::PluginInstance::create(*Module(), kClassId, mContext, error);
    ASSERT_NE(mInstance, nullptr) << error;
    mHandler = owned(new testhost::ComponentHandler(true));
    ASSERT_EQ(controller()->setComponentHandler(mHandler), kResultOk);
    mWindow = std::make_unique<platform::InProcessWindow>(kWidth, kHeight, &mLoop);
  }

  void TearDown() override
  {
    if (mView) { mView->removed(); mView = nullptr; }
    mWindow.reset();
    mInstance.reset();
  }

  Vst::IEditController* controller() const { return mInstance->controller(); }

  IPtr<IPlugView> CreateView()
  {
    return owned(controller()->createView("editor"));
  }

  // Opens the editor in the window and lets it draw its first frame.
  void Open()
  {
    mView = CreateView();
    ASSERT_TRUE(mView);
    ASSERT_EQ(mView->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
    Tick(2);
  }

  void Tick(int ticks = 1) { mLoop.RunFor(0.04 * ticks + 0.001); }

  void Send(const platform::Event& event) { mWindow->SendEvent(event); }

  // Counts the pixels of the window that differ from the panel's image.
  int DifferingPixels(const Panel& panel) const
  {
    auto expected = panel.Render();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((mWindow->PixelAt(x, y) & 0xFFFFFFu) != (expected->Row(y)[x] & 0xFFFFFFu)) ++differing;
    return differing;
  }

  platform::ManualRunLoop mLoop;
  IPtr<testhost::HostContext> mContext;
  std::unique_ptr<testhost::PluginInstance> mInstance;
  IPtr<testhost::ComponentHandler> mHandler;
  std::unique_ptr<platform::InProcessWindow> mWindow;
  IPtr<IPlugView> mView;
};

TEST_F(EditorViewTest, CreateViewAnswersOnlyTheEditorName)
{
  EXPECT_TRUE(CreateView());
  for (const char* name : {"Editor", "", "editor ", "view"})
    EXPECT_EQ(owned(controller()->createView(name)), nullptr) << name;
  EXPECT_EQ(owned(controller()->createView(nullptr)), nullptr);
}

TEST_F(EditorViewTest, PlatformTypesAndSize)
{
  auto view = CreateView();
  ASSERT_TRUE(view);
  // Hosts are offered the X11 embedding alone; the in-process window system
  // answers to a name of its own.
  EXPECT_EQ(view->isPlatformTypeSupported(platform::kInProcessViewType), kResultOk);
  for (FIDString type : {kPlatformTypeNSView, kPlatformTypeHIView, kPlatformTypeHWND, "HWND", ""})
    EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);

  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.left, 0);
  EXPECT_EQ(size.top, 0);
  EXPECT_EQ(size.right, kWidth);
  EXPECT_EQ(size.bottom, kHeight);
  ViewRect other(0, 0, 300, 200);
  EXPECT_EQ(view->onSize(&other), kResultOk);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, kWidth);
  EXPECT_EQ(size.bottom, kHeight);
  EXPECT_EQ(view->getSize(nullptr), kResultFalse);
}

TEST_F(EditorViewTest, OpensDrawsTheDefaultsAndClosesCleanly)
{
  Open();
  ASSERT_EQ(mWindow->ContentView()->Subviews().size(), 1u);
  EXPECT_EQ(mLoop.TimerCount(), 1);
  EXPECT_EQ(DifferingPixels(Panel{}), 0);

  ASSERT_EQ(mView->removed(), kResultOk);
  EXPECT_TRUE(mWindow->ContentView()->Subviews().empty());
  EXPECT_EQ(mLoop.TimerCount(), 0);

  // Any number of attach and remove cycles leave one view and one timer at most.
  for (int cycle = 0; cycle < 3; ++cycle)
  {
    ASSERT_EQ(mView->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
    ASSERT_EQ(mView->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
    EXPECT_EQ(mWindow->ContentView()->Subviews().size(), 1u);
    EXPECT_EQ(mLoop.TimerCount(), 1);
    ASSERT_EQ(mView->removed(), kResultOk);
    EXPECT_EQ(mLoop.TimerCount(), 0);
  }
  mView = nullptr;
}

// A host that picks a macOS type hands over a handle of its own window system
// (here an X11 window ID), which must never be taken for a view.
TEST_F(EditorViewTest, OtherPlatformTypesAreRefusedAndTheParentIsNotTouched)
{
  auto view = CreateView();
  for (FIDString type : {kPlatformTypeNSView, kPlatformTypeHIView, "HWND"})
  {
    SCOPED_TRACE(type);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(0x3a00007), type), kResultFalse);
    EXPECT_EQ(view->attached(mWindow->ContentView(), type), kResultFalse);
    EXPECT_TRUE(mWindow->ContentView()->Subviews().empty());
    EXPECT_EQ(mLoop.TimerCount(), 0);
  }
  EXPECT_EQ(view->removed(), kResultOk);
}

TEST_F(EditorViewTest, KnobDragReachesTheHostAsBeginPerformEnd)
{
  Open();
  mHandler->clear();
  // The Bass knob covers (113, 69) to (193, 149): one 80-pixel frame.
  Send(MouseEvent(platform::EventType::MouseDown, 150, 100));
  Send(MouseEvent(platform::EventType::MouseDragged, 150, 90));
  Send(MouseEvent(platform::EventType::MouseDragged, 150, 90));  // no movement, no edit
  Send(MouseEvent(platform::EventType::MouseUp, 150, 90));

  const auto edits = mHandler->edits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, testhost::ComponentHandler::EditKind::begin);
  EXPECT_EQ(edits[0].id, 0u);
  EXPECT_EQ(edits[1].kind, testhost::ComponentHandler::EditKind::perform);
  EXPECT_EQ(edits[1].id, 0u);
  // Ten pixels up on an 80-pixel knob with gearing 4.
  EXPECT_DOUBLE_EQ(edits[1].value, 0.8 + 10.0 / 80.0 / 4.0);
  EXPECT_EQ(edits[2].kind, testhost::ComponentHandler::EditKind::end);
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(0), 0.8 + 10.0 / 80.0 / 4.0);

  // The new frame shows after the next ticks.
  Tick(2);
  Panel panel;
  panel.values[0] = 0.8 + 10.0 / 80.0 / 4.0;
  EXPECT_EQ(DifferingPixels(panel), 0);
}

// The edits the host received, as B0 V0 E0 ...
std::string EditLog(const std::vector<testhost::ComponentHandler::Edit>& edits)
{
  std::string log;
  for (const auto& edit : edits)
  {
    using Kind = testhost::ComponentHandler::EditKind;
    log += log.empty() ? "" : " ";
    log += edit.kind == Kind::begin ? 'B' : edit.kind == Kind::perform ? 'V' : edit.kind == Kind::end ? 'E' : 'R';
    log += std::to_string(edit.id);
  }
  return log;
}

// Taken away while the button is held on a knob, the editor ends the gesture
// it began, so the host does not keep the parameter touched; the events that
// window sends afterwards reach no gesture.
TEST_F(EditorViewTest, TakingTheEditorAwayDuringADragEndsTheGesture)
{
  enum class Away { removed, attachedAgain, viewLeavesItsParent, windowCloses };
  const struct
  {
    const char* what;
    Away away;
  } rows[] = {
    {"the host removes the view", Away::removed},
    {"the host attaches the view again", Away::attachedAgain},
    {"the host takes the view out of its window", Away::viewLeavesItsParent},
    {"the host's window closes", Away::windowCloses},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    if (!mWindow) mWindow = std::make_unique<platform::InProcessWindow>(kWidth, kHeight, &mLoop);
    Open();
    mHandler->clear();
    Send(MouseEvent(platform::EventType::MouseDown, 150, 100));  // Bass knob
    Send(MouseEvent(platform::EventType::MouseDragged, 150, 90));
    ASSERT_EQ(EditLog(mHandler->edits()), "B0 V0");

    switch (row.away)
    {
      case Away::removed: ASSERT_EQ(mView->removed(), kResultOk); break;
      case Away::attachedAgain:
        ASSERT_EQ(mView->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
        break;
      case Away::viewLeavesItsParent: mWindow->ContentView()->Subviews().front()->RemoveFromSuperview(); break;
      case Away::windowCloses: mWindow.reset(); break;
    }
    EXPECT_EQ(EditLog(mHandler->edits()), "B0 V0 E0");

    if (mWindow)
    {
      // The button is still down: the drag goes on and ends in that window,
      // with the editor shown there again.
      if (mWindow->ContentView()->Subviews().empty())
      {
        ASSERT_EQ(mView->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
      }
      Send(MouseEvent(platform::EventType::MouseDragged, 150, 80));
      Send(MouseEvent(platform::EventType::MouseUp, 150, 80));
      EXPECT_EQ(EditLog(mHandler->edits()), "B0 V0 E0");
    }
    mView->removed();
    mView = nullptr;
  }
}

TEST_F(EditorViewTest, SwitchClickTogglesAndEndsAtTheMouseUp)
{
  Open();
  mHandler->clear();
  Send(MouseEvent(platform::EventType::MouseDown, 260, 350));  // Amp Bypass switch
  Send(MouseEvent(platform::EventType::MouseUp, 260, 350));
  const auto edits = mHandler->edits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, testhost::ComponentHandler::EditKind::begin);
  EXPECT_EQ(edits[1].kind, testhost::ComponentHandler::EditKind::perform);
  EXPECT_EQ(edits[1].id, 5u);
  EXPECT_EQ(edits[1].value, 1.0);
  EXPECT_EQ(edits[2].kind, testhost::ComponentHandler::EditKind::end);
}

TEST_F(EditorViewTest, AutomationMovesAKnobAtTheNextTick)
{
  Open();
  testhost::Processor processor(mInstance->component());
  ASSERT_EQ(processor.prepare(2, Vst::kSample32, 512, 48000.0), kResultOk);
  auto changes = owned(new testhost::ParameterChanges());
  int32 index = 0;
  changes->queue(1).addPoint(0, 1.0, index);  // Mid to its top
  ASSERT_EQ(processor.flush(changes), kResultOk);

  Panel panel;
  EXPECT_EQ(DifferingPixels(panel), 0);  // nothing is drawn before the timer looks
  panel.values[1] = 1.0;
  Tick();
  EXPECT_EQ(DifferingPixels(panel), 0);
  processor.setActive(false);
}

TEST_F(EditorViewTest, RestoredStateShowsAfterTheRedraw)
{
  Open();
  // Bass 0, Treble 1, Amp Bypass on; everything else at its default.
  const double values[7] = {0.0, 0.4, 1.0, 0.5, 0.5, 1.0, 1.0};
  std::vector<uint8_t> blob(60, 0);
  std::memcpy(blob.data(), values, sizeof(values));
  auto stream = owned(new testhost::MemoryStream(blob));
  ASSERT_EQ(controller()->setState(stream), kResultOk);
  Tick();
  Panel panel;
  panel.values[0] = 0.0;
  panel.values[2] = 1.0;
  panel.values[5] = 1.0;
  EXPECT_EQ(DifferingPixels(panel), 0);
}

TEST_F(EditorViewTest, RightClickOpensTheHostMenuForTheParameter)
{
  Open();
  mHandler->clear();
  Send(MouseEvent(platform::EventType::RightMouseDown, 240, 100));  // Mid knob
  Send(MouseEvent(platform::EventType::RightMouseUp, 240, 100));
  // Command with the left button does the same.
  Send(MouseEvent(platform::EventType::MouseDown, 350, 100, platform::kModCommand));
  Send(MouseEvent(platform::EventType::MouseUp, 350, 100, platform::kModCommand));

  EXPECT_TRUE(mHandler->edits().empty());
  const auto requests = mHandler->menuRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].view, mView.get());
  EXPECT_TRUE(requests[0].hadParamId);
  EXPECT_EQ(requests[0].paramId, 1u);
  EXPECT_EQ(requests[1].paramId, 2u);
  const auto& log = *mHandler->menuLog();
  ASSERT_EQ(log.popups.size(), 2u);
  EXPECT_EQ(log.popups[0].x, 240);
  EXPECT_EQ(log.popups[0].y, 100);
  EXPECT_EQ(log.menusDestroyed, log.menusCreated);
}

TEST_F(EditorViewTest, LinkAreaClickReachesTheOpener)
{
  // A stand-in for the desktop's opener, found first on PATH.
  char folder[] = "/tmp/corvalune-link-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/opened";
  const std::string opener = std::string(folder) + "/xdg-open";
  {
    std::ofstream script(opener);
    // It stays running after it has handed the link on, as a browser may.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\nsleep 2\ntouch '" << log
           << ".done'\n";
  }
  ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(folder) + ":" + oldPath).c_str(), 1);

  Open();
  mHandler->clear();
  Send(MouseEvent(platform::EventType::MouseDown, 750, 360, 0, 1));
  Send(MouseEvent(platform::EventType::MouseUp, 750, 360));
  Send(MouseEvent(platform::EventType::MouseDown, 750, 360, 0, 2));  // the double-click's second half
  Send(MouseEvent(platform::EventType::MouseUp, 750, 360));
  setenv("PATH", oldPath.c_str(), 1);

  // The opener runs on its own; the click does not wait for it.
  std::string opened;
  for (int waited = 0; waited < 200 && opened.empty(); ++waited)
  {
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    opened = text.str();
    if (opened.empty()) usleep(10000);
  }
  EXPECT_EQ(opened, "https://brindlewood.example/corvalune\n");
  // The click came back while the opener was still running: it was not waited for.
  EXPECT_NE(access((log + ".done").c_str(), F_OK), 0);
  EXPECT_TRUE(mHandler->edits().empty());
  std::remove(log.c_str());  // the opener's folder goes with the machine's temporary files
}

TEST_F(EditorViewTest, ViewOutlivesItsInstance)
{
  auto view = CreateView();
  ASSERT_TRUE(view);
  ASSERT_EQ(view->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
  Tick();
  mInstance.reset();  // the host lets go of the instance first
  ViewRect size;
  EXPECT_EQ(view->getSize(&size), kResultOk);
  Tick();
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(mLoop.TimerCount(), 0);
  view = nullptr;  // the last reference on the instance goes with the view
}

TEST_F(EditorViewTest, ReleasingAnyViewEmptiesTheViewList)
{
  auto first = CreateView();
  auto second = CreateView();
  ASSERT_EQ(second->attached(mWindow->ContentView(), platform::kInProcessViewType), kResultOk);
  Tick();
  first = nullptr;
  mHandler->clear();
  Send(MouseEvent(platform::EventType::RightMouseDown, 240, 100));
  Send(MouseEvent(platform::EventType::RightMouseUp, 240, 100));
  EXPECT_TRUE(mHandler->menuRequests().empty());
  EXPECT_TRUE(mHandler->edits().empty());
  second->removed();
}

TEST_F(EditorViewTest, HostRemovingTheViewDirectlyClosesTheEditor)
{
  Open();
  ASSERT_EQ(mWindow->ContentView()->Subviews().size(), 1u);
  mWindow->ContentView()->Subviews()[0]->RemoveFromSuperview();
  EXPECT_EQ(mLoop.TimerCount(), 0);
  EXPECT_EQ(mView->removed(), kResultOk);  // finds nothing left to close
  mView = nullptr;
}

}  // namespace
