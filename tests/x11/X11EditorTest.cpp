// The editor inside a Linux host's X11 window, through the bundle: attached
// with "X11EmbedWindowID" to a window of the test host, served by the host's
// run loop, compared pixel for pixel with the in-process backend, driven with
// XTest input.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>

#include "X11Session.h"

namespace x11test {
namespace {

using namespace Steinberg;
using testhost::ComponentHandler;
using Kind = ComponentHandler::EditKind;

constexpr Vst::ParamID kBass = 0;
constexpr Vst::ParamID kAmpBypass = 5;
// The Bass knob's rectangle (113, 69, 193, 149): 80-pixel frames, vertical, gearing 4.
constexpr int kKnobTop = 69;
constexpr int kKnobBottom = 149;
constexpr double kGearing = 4.0;
// An X pixel lands on the editor 2 pixels left and 3 up (the view's own rule):
// (150, 110) is editor point (148, 107), inside the Bass knob.
constexpr int kKnobX = 150, kKnobY = 110;
// Editor point (270, 354) inside the Amp Bypass switch (249, 342, 293, 366).
constexpr int kSwitchX = 272, kSwitchY = 357;

int ThreadCount()
{
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task"))
  {
    while (dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

std::string Describe(const std::vector<ComponentHandler::Edit>& edits)
{
  std::string text;
  for (const auto& e : edits)
  {
    text += e.kind == Kind::begin ? "B" : e.kind == Kind::end ? "E" : e.kind == Kind::perform ? "V" : "R";
    text += '(';  // appended apart: g++ 12 misreads "(" + text at -O3 (-Wrestrict)
    text += std::to_string(e.id);
    if (e.kind == Kind::perform)
    {
      char value[32];
      std::snprintf(value, sizeof value, ", %.17g", e.value);
      text += value;
    }
    text += ") ";
  }
  return text;
}

struct ExpectedEdit
{
  Kind kind;
  Vst::ParamID id;
  double value = 0.0;
};

::testing::AssertionResult SameEdits(const std::vector<ComponentHandler::Edit>& got,
                                     const std::vector<ExpectedEdit>& expected)
{
  bool same = got.size() == expected.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i].kind == expected[i].kind && got[i].id == expected[i].id &&
           (got[i].kind != Kind::perform || got[i].value == expected[i].value);
  if (same) return ::testing::AssertionSuccess();
  std::vector<ComponentHandler::Edit> wanted;
  for (const auto& e : expected) wanted.push_back({e.kind, e.id, e.value, 0});
  return ::testing::AssertionFailure() << "edits " << Describe(got) << "\nexpected " << Describe(wanted);
}

class X11EditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    X11TEST_REQUIRE_SERVER_AND_BUNDLE();
    mHost = std::make_unique<HostWindow>();
    ASSERT_TRUE(mHost->display());
    mFrame = testhost::makeHostObject<PollHostFrame>();
  }

  void TearDown() override
  {
    if (mPlugin) mPlugin->view->removed();
    mPlugin.reset();
    mHost.reset();
  }

  // An instance whose view is attached to the host window, with the loop
  // pumped until the editor has drawn itself.
  void Attach()
  {
    mPlugin = MakePlugin(nullptr);
    ASSERT_TRUE(mPlugin);
    mPlugin->view->setFrame(mFrame);
    ASSERT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
    ASSERT_EQ(1u, mHost->children().size());
    mFrame->Pump(200);
  }

  Window EditorWindow() const
  {
    const std::vector<Window> children = mHost->children();
    return children.empty() ? 0 : children.front();
  }

  std::vector<uint32_t> EditorPixels() { return mHost->read(EditorWindow(), kEditorWidth, kEditorHeight); }

  // Plays the steps through the X server and waits until the handler holds
  // `edits` notices, then lets the timer redraw.
  void Play(const std::vector<InputStep>& steps, size_t edits)
  {
    PlayThroughXTest(mHost->display(), steps);
    mFrame->PumpUntil([&] { return mPlugin->handler->edits().size() >= edits; });
    mFrame->Pump(150);
  }

  std::unique_ptr<HostWindow> mHost;
  IPtr<PollHostFrame> mFrame;
  std::unique_ptr<Plugin> mPlugin;
};

TEST_F(X11EditorTest, OpensAChildWindowServedByTheHostLoopShowingTheInProcessImage)
{
  const int threadsBefore = ThreadCount();
  mPlugin = MakePlugin(nullptr);
  ASSERT_TRUE(mPlugin);
  EXPECT_EQ(kResultOk, mPlugin->view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID));
  mPlugin->view->setFrame(mFrame);
  ASSERT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
  mFrame->Pump(200);

  // One child of the editor's size; the redraw timer at 25 per second and the
  // X connection both on the host's loop; no thread of the plug-in's.
  ASSERT_EQ(1u, mHost->children().size());
  XWindowAttributes attributes{};
  XGetWindowAttributes(mHost->display(), EditorWindow(), &attributes);
  EXPECT_EQ(kEditorWidth, attributes.width);
  EXPECT_EQ(kEditorHeight, attributes.height);
  EXPECT_EQ(IsViewable, attributes.map_state);
  EXPECT_EQ(std::vector<Linux::TimerInterval>{40}, mFrame->TimerIntervals());
  EXPECT_EQ(1, mFrame->TimerCount());
  EXPECT_EQ(1, mFrame->HandlerCount());
  EXPECT_GT(mFrame->TimerTicks(), 2);
  EXPECT_EQ(threadsBefore, ThreadCount());

  InProcessReference reference;
  ASSERT_TRUE(reference.ok());
  const std::vector<uint32_t> expected = reference.pixels();
  EXPECT_TRUE(SamePixels(EditorPixels(), expected, kEditorWidth));

  // An Expose redraws from the editor: cover the window and uncover it.
  Display* display = mHost->display();
  Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 50, 300, 200, 0, 0, 0xFF00FF);
  XMapWindow(display, cover);
  XSync(display, False);
  mFrame->Pump(50);
  XDestroyWindow(display, cover);
  XSync(display, False);
  mFrame->Pump(100);
  EXPECT_TRUE(SamePixels(EditorPixels(), expected, kEditorWidth));
}

TEST_F(X11EditorTest, KnobDragAndSwitchClickSendTheEditsAndPixelsOfTheInProcessEditor)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  InProcessReference reference;
  ASSERT_TRUE(reference.ok());
  const std::vector<uint32_t> before = reference.pixels();

  // Up 10 pixels twice, then 10 more with Shift (ten times finer); then a
  // click on the Amp Bypass switch, which toggles it from 0 to 1.
  const std::vector<InputStep> steps = {
    {InputStep::kMove, kKnobX, kKnobY},
    {InputStep::kPress, 0, 0, 1},
    {InputStep::kMove, kKnobX, kKnobY - 10},
    {InputStep::kMove, kKnobX, kKnobY - 20},
    {InputStep::kShiftDown},
    {InputStep::kMove, kKnobX, kKnobY - 30},
    {InputStep::kShiftUp},
    {InputStep::kRelease, 0, 0, 1},
    {InputStep::kMove, kSwitchX, kSwitchY},
    {InputStep::kPress, 0, 0, 1},
    {InputStep::kRelease, 0, 0, 1},
  };
  const double step = -10.0 / (kKnobTop - kKnobBottom) / kGearing;
  const double fineStep = -10.0 / (kKnobTop - kKnobBottom) / (kGearing * 10.0);
  const double v1 = 0.8 + step;
  const double v2 = v1 + step;
  const double v3 = v2 + fineStep;
  const std::vector<ExpectedEdit> expected = {
    {Kind::begin, kBass},      {Kind::perform, kBass, v1},          {Kind::perform, kBass, v2},
    {Kind::perform, kBass, v3}, {Kind::end, kBass},                 {Kind::begin, kAmpBypass},
    {Kind::perform, kAmpBypass, 1.0}, {Kind::end, kAmpBypass},
  };
  Play(steps, expected.size());
  EXPECT_TRUE(SameEdits(mPlugin->handler->edits(), expected));
  EXPECT_EQ(v3, mPlugin->controller()->getParamNormalized(kBass));
  EXPECT_EQ(1.0, mPlugin->controller()->getParamNormalized(kAmpBypass));

  reference.play(steps);
  EXPECT_TRUE(SameEdits(reference.plugin().handler->edits(), expected));
  const std::vector<uint32_t> after = reference.pixels();
  ASSERT_FALSE(SamePixels(after, before, kEditorWidth)) << "the edits must change the picture";
  EXPECT_TRUE(SamePixels(EditorPixels(), after, kEditorWidth));
}

TEST_F(X11EditorTest, DoubleClickAndWheelReachTheKnobAsOnTheInProcessEditor)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  // Two quick clicks in one place: the second is a double-click, which
  // returns the knob to its default; a wheel step up then adds 0.01.
  const std::vector<InputStep> doubleClick = {
    {InputStep::kMove, kKnobX, kKnobY},
    {InputStep::kPress, 0, 0, 1, 1},
    {InputStep::kRelease, 0, 0, 1, 1},
    {InputStep::kPress, 0, 0, 1, 2},
    {InputStep::kRelease, 0, 0, 1, 2},
  };
  const std::vector<InputStep> wheel = {
    {InputStep::kMove, kKnobX, kKnobY},
    {InputStep::kPress, 0, 0, 4},
    {InputStep::kRelease, 0, 0, 4},
  };
  const std::vector<ExpectedEdit> expected = {
    {Kind::begin, kBass}, {Kind::end, kBass},   {Kind::begin, kBass}, {Kind::perform, kBass, 0.8},
    {Kind::end, kBass},   {Kind::begin, kBass}, {Kind::perform, kBass, 0.8 + 1 * 0.01}, {Kind::end, kBass},
  };
  Play(doubleClick, 5);
  Play(wheel, expected.size());
  EXPECT_TRUE(SameEdits(mPlugin->handler->edits(), expected));

  InProcessReference reference;
  ASSERT_TRUE(reference.ok());
  reference.play(doubleClick);
  reference.play(wheel);
  EXPECT_TRUE(SameEdits(reference.plugin().handler->edits(), expected));
  EXPECT_TRUE(SamePixels(EditorPixels(), reference.pixels(), kEditorWidth));
}

TEST_F(X11EditorTest, KeysNoControlTakesGoOnToTheHostWindow)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  // A click gives the editor the keyboard; the editor's controls take no key.
  Play({{InputStep::kMove, 20, 20}, {InputStep::kPress}, {InputStep::kRelease}}, 0);
  Display* display = mHost->display();
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_q), True, 0);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_q), False, 0);
  XSync(display, False);
  XEvent forwarded{};
  bool arrived = false;
  mFrame->PumpUntil([&] {
    arrived = arrived || XCheckTypedWindowEvent(display, mHost->id(), KeyPress, &forwarded);
    return arrived;
  });
  ASSERT_TRUE(arrived) << "the key did not reach the host's window";
  EXPECT_TRUE(forwarded.xkey.send_event);
  EXPECT_EQ(XKeysymToKeycode(display, XK_q), forwarded.xkey.keycode);
  EXPECT_TRUE(mPlugin->handler->edits().empty());
}

TEST_F(X11EditorTest, RemovingAndReattachingLeavesNoTimerHandlerOrWindowBehind)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  InProcessReference reference;
  ASSERT_TRUE(reference.ok());
  const std::vector<uint32_t> expected = reference.pixels();

  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    ASSERT_EQ(kResultOk, mPlugin->view->removed());
    EXPECT_EQ(0, mFrame->TimerCount());
    EXPECT_EQ(0, mFrame->HandlerCount());
    EXPECT_TRUE(mHost->children().empty());
    const int ticks = mFrame->TimerTicks();
    mFrame->Pump(100);
    EXPECT_EQ(ticks, mFrame->TimerTicks());

    ASSERT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
    mFrame->Pump(200);
    EXPECT_EQ(1, mFrame->TimerCount());
    EXPECT_EQ(1, mFrame->HandlerCount());
    ASSERT_EQ(1u, mHost->children().size());
    EXPECT_TRUE(SamePixels(EditorPixels(), expected, kEditorWidth));
  }

  // Attaching again without a removal replaces the window rather than adding one.
  ASSERT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
  mFrame->Pump(100);
  EXPECT_EQ(1u, mHost->children().size());
  EXPECT_EQ(1, mFrame->TimerCount());
  EXPECT_EQ(1, mFrame->HandlerCount());

  // A host that releases the view without removing it first.
  mPlugin->view = nullptr;
  EXPECT_EQ(0, mFrame->TimerCount());
  EXPECT_EQ(0, mFrame->HandlerCount());
  EXPECT_TRUE(mHost->children().empty());
  mPlugin.reset();
}

// A host that closes the editor while the button is held on a knob gets the
// end of the gesture at once; the rest of the drag, its release and the
// editor attached again send nothing more.
TEST_F(X11EditorTest, RemovingTheViewDuringADragEndsTheGesture)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  const double step = -10.0 / (kKnobTop - kKnobBottom) / kGearing;
  Play({{InputStep::kMove, kKnobX, kKnobY}, {InputStep::kPress, 0, 0, 1}, {InputStep::kMove, kKnobX, kKnobY - 10}},
       2);
  ASSERT_TRUE(SameEdits(mPlugin->handler->edits(), {{Kind::begin, kBass}, {Kind::perform, kBass, 0.8 + step}}));

  ASSERT_EQ(kResultOk, mPlugin->view->removed());
  const std::vector<ExpectedEdit> expected = {
    {Kind::begin, kBass}, {Kind::perform, kBass, 0.8 + step}, {Kind::end, kBass}};
  EXPECT_TRUE(SameEdits(mPlugin->handler->edits(), expected));

  PlayThroughXTest(mHost->display(), {{InputStep::kMove, kKnobX, kKnobY - 20}});
  mFrame->Pump(100);
  ASSERT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
  mFrame->Pump(100);
  PlayThroughXTest(mHost->display(),
                   {{InputStep::kMove, kKnobX, kKnobY - 30}, {InputStep::kRelease, 0, 0, 1}});
  mFrame->Pump(200);
  EXPECT_TRUE(SameEdits(mPlugin->handler->edits(), expected));
  EXPECT_EQ(0.8 + step, mPlugin->controller()->getParamNormalized(kBass));
}

TEST_F(X11EditorTest, AHostWindowDestroyedBeforeTheRemovalIsSurvived)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  mHost->destroy();
  mFrame->Pump(100);
  EXPECT_EQ(kResultOk, mPlugin->view->removed());
  EXPECT_EQ(0, mFrame->TimerCount());
  EXPECT_EQ(0, mFrame->HandlerCount());
  mPlugin.reset();
}

TEST_F(X11EditorTest, AKilledEditorConnectionLeavesTheHostRunning)
{
  ASSERT_NO_FATAL_FAILURE(Attach());
  // The server drops the client that owns the editor's window (xkill does this).
  XKillClient(mHost->display(), EditorWindow());
  XSync(mHost->display(), False);
  mFrame->Pump(200);  // the editor's connection breaks while the host loop serves it
  EXPECT_EQ(kResultOk, mPlugin->view->removed());
  EXPECT_EQ(0, mFrame->TimerCount());
  EXPECT_EQ(0, mFrame->HandlerCount());
  mPlugin.reset();
}

TEST_F(X11EditorTest, TheRunLoopIsAlsoFoundThroughTheHostContext)
{
  // No frame set: the host context handed to initialize offers the loop.
  IPtr<PollHostFrame> context = testhost::makeHostObject<PollHostFrame>();
  mPlugin = MakePlugin(context->unknown());
  ASSERT_TRUE(mPlugin);
  ASSERT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
  EXPECT_EQ(1, context->TimerCount());
  EXPECT_EQ(1, context->HandlerCount());
  EXPECT_EQ(0, mFrame->TimerCount());
  EXPECT_EQ(kResultOk, mPlugin->view->removed());
  EXPECT_EQ(0, context->TimerCount());
  EXPECT_EQ(0, context->HandlerCount());
  mPlugin.reset();
}

struct FailedAttach
{
  const char* name;
  PollHostFrame::Options frame;
  bool setFrame;
  bool badParent;
};

void PrintTo(const FailedAttach& c, std::ostream* os) { *os << c.name; }

class X11AttachFailureTest : public X11EditorTest, public ::testing::WithParamInterface<FailedAttach>
{
};

TEST_P(X11AttachFailureTest, AnswersFalseAndLeavesNothingOpenOrRegistered)
{
  const FailedAttach& c = GetParam();
  IPtr<PollHostFrame> frame = testhost::makeHostObject<PollHostFrame>(c.frame);
  mPlugin = MakePlugin(nullptr);
  ASSERT_TRUE(mPlugin);
  if (c.setFrame) mPlugin->view->setFrame(frame);
  void* parent = c.badParent ? reinterpret_cast<void*>(uintptr_t{0x3FFFFFF}) : mHost->parentHandle();
  EXPECT_EQ(kResultFalse, mPlugin->view->attached(parent, kPlatformTypeX11EmbedWindowID));
  EXPECT_EQ(0, frame->TimerCount());
  EXPECT_EQ(0, frame->HandlerCount());
  EXPECT_TRUE(mHost->children().empty());
  EXPECT_EQ(kResultOk, mPlugin->view->removed());

  // The same view still opens once the host offers what it needs.
  mPlugin->view->setFrame(mFrame);
  EXPECT_EQ(kResultOk, mPlugin->view->attached(mHost->parentHandle(), kPlatformTypeX11EmbedWindowID));
  EXPECT_EQ(1u, mHost->children().size());
}

INSTANTIATE_TEST_SUITE_P(
  Hosts, X11AttachFailureTest,
  ::testing::Values(FailedAttach{"NoFrameNoLoop", {}, false, false},
                    FailedAttach{"FrameWithoutRunLoop", {false, false, false}, true, false},
                    FailedAttach{"TimersRefused", {true, true, false}, true, false},
                    FailedAttach{"DescriptorRefused", {true, false, true}, true, false},
                    FailedAttach{"ParentNotAWindow", {}, true, true}),
  [](const ::testing::TestParamInfo<FailedAttach>& info) { return std::string(info.param.name); });

} // namespace
} // namespace x11test
