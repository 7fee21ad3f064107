// The pieces of the Linux editor that need no X server: key, modifier, click
// and pixel translation, and the run loop over a host's IRunLoop.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include "PollHostFrame.h"
#include "framework/platform/X11Window.h"
#include "framework/vst3/LinuxRunLoop.h"

namespace {

using namespace platform;
using x11test::PollHostFrame;

TEST(X11Translation, KeysGetThePlatformKeyCodeAndText)
{
  struct Case
  {
    unsigned long keysym;
    std::string text;
    bool dispatch;
    int keyCode;
    std::string characters;
  } cases[] = {
    {XK_space, " ", true, kKeySpace, " "},
    {XK_Up, "", true, kKeyUpArrow, "\uF700"},
    {XK_Down, "", true, kKeyDownArrow, "\uF701"},
    {XK_Left, "", true, kKeyLeftArrow, "\uF702"},
    {XK_Right, "", true, kKeyRightArrow, "\uF703"},
    {XK_q, "q", true, x11::kNoKeyCode, "q"},
    {XK_Q, "Q", true, x11::kNoKeyCode, "Q"},
    {XK_7, "7", true, x11::kNoKeyCode, "7"},
    // Function keys carry one private character, as the platform gives them.
    {XK_F1, "", true, x11::kNoKeyCode, "\uF704"},
    {XK_F12, "", true, x11::kNoKeyCode, "\uF70F"},
    {XK_Delete, "\x7f", true, x11::kNoKeyCode, "\uF728"},
    // XLookupString's Latin-1 becomes UTF-8.
    {XK_eacute, "\xE9", true, x11::kNoKeyCode, "\xC3\xA9"},
    // A key with no text at all stays empty (the editor drops it).
    {XK_Menu, "", true, x11::kNoKeyCode, ""},
    // Modifier keys alone are no key press for the editor.
    {XK_Shift_L, "", false, 0, ""},
    {XK_Control_R, "", false, 0, ""},
    {XK_Super_L, "", false, 0, ""},
    {XK_ISO_Level3_Shift, "", false, 0, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.keysym);
    const x11::KeyTranslation key = x11::TranslateKey(c.keysym, c.text);
    EXPECT_EQ(c.dispatch, key.dispatch);
    if (!c.dispatch) continue;
    EXPECT_EQ(c.keyCode, key.keyCode);
    EXPECT_EQ(c.characters, key.characters);
  }
  // X's own key codes never pass for the platform's: the grave key is X key 49.
  EXPECT_NE(kKeySpace, x11::TranslateKey(XK_grave, "`").keyCode);
}

TEST(X11Translation, ModifierStateMapsToModifierFlags)
{
  EXPECT_EQ(0u, x11::ModifierFlagsFromState(0));
  EXPECT_EQ(unsigned{kModShift}, x11::ModifierFlagsFromState(ShiftMask));
  EXPECT_EQ(unsigned{kModControl}, x11::ModifierFlagsFromState(ControlMask));
  EXPECT_EQ(unsigned{kModOption}, x11::ModifierFlagsFromState(Mod1Mask));
  EXPECT_EQ(unsigned{kModCommand}, x11::ModifierFlagsFromState(Mod4Mask));
  // Buttons, Caps Lock, Num Lock (Mod2) and the rest are no modifier flags.
  EXPECT_EQ(unsigned{kModShift | kModCommand},
            x11::ModifierFlagsFromState(ShiftMask | Mod4Mask | LockMask | Mod2Mask | Button1Mask | Button3Mask));
}

TEST(X11Translation, ClickCountFollowsTimeDistanceAndButton)
{
  x11::ClickCounter clicks;
  EXPECT_EQ(1, clicks.Press(1, 1000, 50, 50));
  EXPECT_EQ(2, clicks.Press(1, 1000 + x11::ClickCounter::kDoubleClickMs, 54, 46));
  EXPECT_EQ(3, clicks.Press(1, 1500, 54, 46));
  EXPECT_EQ(1, clicks.Press(1, 1501 + x11::ClickCounter::kDoubleClickMs, 54, 46));  // too late
  EXPECT_EQ(1, clicks.Press(1, 2000, 60, 46));                                      // too far
  EXPECT_EQ(1, clicks.Press(3, 2050, 60, 46));                                      // other button
  EXPECT_EQ(2, clicks.Press(3, 2100, 60, 46));
  // The server's millisecond clock wraps around.
  x11::ClickCounter wrapping;
  EXPECT_EQ(1, wrapping.Press(1, 0xFFFFFF00ul, 10, 10));
  EXPECT_EQ(2, wrapping.Press(1, 0x40ul, 10, 10));
}

TEST(X11Translation, PixelFormatsPlaceEachChannelUnderItsMask)
{
  const x11::PixelFormat xrgb{0xFF0000, 0xFF00, 0xFF};
  EXPECT_TRUE(xrgb.IsXrgb());
  EXPECT_EQ(0x123456ul, xrgb.FromRgb(0x123456));
  const x11::PixelFormat bgr{0xFF, 0xFF00, 0xFF0000};
  EXPECT_FALSE(bgr.IsXrgb());
  EXPECT_EQ(0x563412ul, bgr.FromRgb(0x123456));
  const x11::PixelFormat rgb565{0xF800, 0x07E0, 0x001F};
  EXPECT_EQ(0xFFFFul, rgb565.FromRgb(0xFFFFFF));
  EXPECT_EQ(0xF800ul, rgb565.FromRgb(0xFF0000));
  EXPECT_EQ(0x07E0ul, rgb565.FromRgb(0x00FF00));
  EXPECT_EQ(0x0000ul, rgb565.FromRgb(0x070307));  // below one step of each channel
}

// A timer target that counts its ticks and can stop its timer from a tick.
class CountingTarget : public TimerTarget
{
public:
  void OnTimer(Timer* timer) override
  {
    ++ticks;
    if (stopOnTick == ticks) timer->Invalidate();
  }
  int ticks = 0;
  int stopOnTick = -1;
};

class CountingObserver : public RunLoopObserver
{
public:
  void RunLoopDidRun() override { ++turns; }
  int turns = 0;
};

class CountingDescriptor : public FileDescriptorHandler
{
public:
  explicit CountingDescriptor(int fd) : fd(fd) {}
  void OnFileDescriptorReady(int ready) override
  {
    char byte;
    if (ready == fd && read(fd, &byte, 1) == 1) ++reads;
  }
  int fd;
  int reads = 0;
};

TEST(LinuxRunLoop, TimersBecomeHostTimersThatTickUntilInvalidated)
{
  auto host = testhost::makeHostObject<PollHostFrame>();
  LinuxRunLoop loop(host);
  CountingObserver observer;
  loop.AddObserver(&observer);
  auto* target = new CountingTarget();

  Timer* timer = loop.ScheduleTimer(0.04, target);
  ASSERT_NE(nullptr, timer);
  EXPECT_EQ(std::vector<Steinberg::Linux::TimerInterval>{40}, host->TimerIntervals());
  EXPECT_EQ(0.04, timer->Interval());
  EXPECT_EQ(2, target->RetainCount());  // the timer holds its target
  EXPECT_EQ(1, loop.TimerCount());

  host->Pump(130);
  EXPECT_GE(target->ticks, 2);
  EXPECT_EQ(target->ticks, observer.turns);  // every tick gives the window its turn

  timer->Invalidate();
  EXPECT_EQ(0, host->TimerCount());
  EXPECT_EQ(0, loop.TimerCount());
  EXPECT_EQ(1, target->RetainCount());
  const int ticks = target->ticks;
  host->Pump(100);
  EXPECT_EQ(ticks, target->ticks);

  // A tick that stops its own timer.
  target->stopOnTick = target->ticks + 1;
  loop.ScheduleTimer(0.01, target);
  host->Pump(60);
  EXPECT_EQ(target->stopOnTick, target->ticks);
  EXPECT_EQ(0, host->TimerCount());
  EXPECT_EQ(1, target->RetainCount());
  target->Release();
}

TEST(LinuxRunLoop, RefusedRegistrationsLeaveNothingBehind)
{
  auto host = testhost::makeHostObject<PollHostFrame>(PollHostFrame::Options{true, true, true});
  LinuxRunLoop loop(host);
  auto* target = new CountingTarget();
  EXPECT_EQ(nullptr, loop.ScheduleTimer(0.04, target));
  EXPECT_EQ(1, target->RetainCount());
  EXPECT_EQ(0, loop.TimerCount());
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  CountingDescriptor descriptor(fds[0]);
  EXPECT_FALSE(loop.WatchFileDescriptor(fds[0], &descriptor));
  EXPECT_EQ(0, loop.WatchCount());
  close(fds[0]);
  close(fds[1]);
  target->Release();
}

TEST(LinuxRunLoop, DescriptorsAreServedByTheHostAndUnregisteredWithTheLoop)
{
  auto host = testhost::makeHostObject<PollHostFrame>();
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  CountingDescriptor descriptor(fds[0]);
  CountingObserver observer;
  auto* target = new CountingTarget();
  {
    LinuxRunLoop loop(host);
    loop.AddObserver(&observer);
    ASSERT_TRUE(loop.WatchFileDescriptor(fds[0], &descriptor));
    EXPECT_FALSE(loop.WatchFileDescriptor(fds[0], &descriptor));  // once per handler
    EXPECT_EQ(1, host->HandlerCount());
    ASSERT_EQ(1, write(fds[1], "x", 1));
    host->Pump(30);
    EXPECT_EQ(1, descriptor.reads);
    EXPECT_EQ(1, observer.turns);

    // Whatever is still registered goes with the loop.
    ASSERT_NE(nullptr, loop.ScheduleTimer(0.5, target));
    EXPECT_EQ(1, host->TimerCount());
  }
  EXPECT_EQ(0, host->HandlerCount());
  EXPECT_EQ(0, host->TimerCount());
  EXPECT_EQ(1, target->RetainCount());
  ASSERT_EQ(1, write(fds[1], "x", 1));
  host->Pump(30);
  EXPECT_EQ(1, descriptor.reads);
  close(fds[0]);
  close(fds[1]);
  target->Release();
}

TEST(LinuxRunLoop, IntervalsAreWholeMillisecondsOfAtLeastOne)
{
  EXPECT_EQ(40u, LinuxRunLoop::IntervalMilliseconds(0.04));
  EXPECT_EQ(17u, LinuxRunLoop::IntervalMilliseconds(1.0 / 60.0));
  EXPECT_EQ(1u, LinuxRunLoop::IntervalMilliseconds(0.0));
  EXPECT_EQ(1u, LinuxRunLoop::IntervalMilliseconds(-1.0));
}

TEST(LinuxRunLoop, TheHostLoopIsFoundOnTheFrameFirstThenTheContext)
{
  auto withLoop = testhost::makeHostObject<PollHostFrame>();
  auto withoutLoop = testhost::makeHostObject<PollHostFrame>(PollHostFrame::Options{false, false, false});
  EXPECT_EQ(static_cast<Steinberg::Linux::IRunLoop*>(withLoop.get()),
            LinuxRunLoop::FindHostRunLoop(withLoop, withoutLoop->unknown()).get());
  EXPECT_EQ(static_cast<Steinberg::Linux::IRunLoop*>(withLoop.get()),
            LinuxRunLoop::FindHostRunLoop(withoutLoop, withLoop->unknown()).get());
  EXPECT_EQ(nullptr, LinuxRunLoop::FindHostRunLoop(withoutLoop, nullptr).get());
  EXPECT_EQ(nullptr, LinuxRunLoop::FindHostRunLoop(nullptr, nullptr).get());
}

} // namespace
