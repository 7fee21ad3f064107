// The X11 window system: a child window of a host's X window that serves as
// the content view a plug-in's editor joins. It draws invalidated regions and
// Expose events into a client-side 32-bit image sent with XPutImage, and turns
// X input into view events with the in-process backend's coordinate rules
// (window coordinates, origin at the bottom left). It starts no thread: the
// loop that serves it (the host's) watches its X connection and runs its timers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/BackedWindow.h"
#include "framework/platform/RunLoop.h"
#include "framework/platform/View.h"

struct _XDisplay;
union _XEvent;
struct _XImage;

namespace platform {

// Told when a watched file descriptor is readable.
class FileDescriptorHandler
{
public:
  virtual void OnFileDescriptorReady(int fd) = 0;

protected:
  virtual ~FileDescriptorHandler() = default;
};

// A run loop that also watches file descriptors (a window system's
// connection) and gives observers a turn after each timer tick and each
// descriptor it served.
class DescriptorRunLoop : public RunLoop
{
public:
  virtual bool WatchFileDescriptor(int fd, FileDescriptorHandler* handler) = 0;
  virtual void UnwatchFileDescriptor(FileDescriptorHandler* handler) = 0;
  virtual int WatchCount() const = 0;
  virtual void AddObserver(RunLoopObserver* observer) = 0;
  virtual void RemoveObserver(RunLoopObserver* observer) = 0;
};

namespace x11 {

// Click counting from the time and distance between presses of one button.
class ClickCounter
{
public:
  static constexpr unsigned long kDoubleClickMs = 400;
  static constexpr int kDoubleClickDistance = 4;

  // The click count of a press: one more than the last press's when it was the
  // same button, close in time and place, else 1.
  int Press(unsigned button, unsigned long timeMs, int x, int y);

private:
  unsigned mButton = 0;
  unsigned long mTime = 0;
  int mX = 0;
  int mY = 0;
  int mCount = 0;
};

// ModifierFlag bits for an X modifier state: Shift, Control, Mod1 (Alt) as
// Option, Mod4 (Super) as Command.
unsigned ModifierFlagsFromState(unsigned state);

struct KeyTranslation
{
  bool dispatch = true;  // false for keys that only change modifiers
  int keyCode = 0;       // KeyCode value for space and the arrows, else kNoKeyCode
  std::string characters;
};
constexpr int kNoKeyCode = 0xFFFF;

// The platform's key code and text for a key symbol and the text that
// XLookupString gave for it (modifiers other than Shift and Lock cleared).
// Keys without text that the platform names by a private character (arrows,
// function and navigation keys) get that character.
KeyTranslation TranslateKey(unsigned long keysym, const std::string& text);

// Pixel layout of a visual: where red, green and blue sit in a pixel value.
struct PixelFormat
{
  unsigned long redMask = 0;
  unsigned long greenMask = 0;
  unsigned long blueMask = 0;
  // The pixel value of a 0x00RRGGBB colour in this layout.
  unsigned long FromRgb(uint32_t rgb) const;
  // True when FromRgb is the identity on 24-bit colours.
  bool IsXrgb() const { return redMask == 0xFF0000ul && greenMask == 0xFF00ul && blueMask == 0xFFul; }
};

} // namespace x11

class X11Window : public BackedWindow, public RunLoopObserver, public FileDescriptorHandler
{
public:
  // Opens a connection to the display named by DISPLAY and maps a child window
  // of width x height at the top left of parent (an X window ID of that
  // display). Null, with the reason in *error, when the display, the parent or
  // the loop cannot be used; nothing is left behind then.
  static std::unique_ptr<X11Window> Open(unsigned long parent, int width, int height, DescriptorRunLoop* loop,
                                         std::string* error = nullptr);
  // Views still in the window leave it (an editor's view closes its side),
  // the descriptor is unwatched, the child destroyed, the connection closed.
  ~X11Window() override;
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  unsigned long WindowID() const { return mWindow; }
  unsigned long ParentID() const { return mParent; }
  int ConnectionFd() const;

  // Window
  RunLoop* GetRunLoop() override { return mLoop; }
  // Unhandled keys go on to the host's window.
  void KeyNotHandled(const Event& event) override;

  // Serves every event the connection holds, then draws what is invalidated.
  void RunLoopDidRun() override;
  void OnFileDescriptorReady(int fd) override;

  // Draws every invalidated region, a superview before its subviews, and sends
  // what was drawn to the X server.
  void DisplayInvalidated();

  bool ConnectionLost() const { return mConnectionLost; }

private:
  X11Window(_XDisplay* display, unsigned long parent, int width, int height, DescriptorRunLoop* loop);
  bool Create(std::string* error);
  void ServeQueuedEvents(bool readConnection);
  void HandleEvent(_XEvent& event);
  void InvalidateTree(View* view, ViewRect windowRect);
  void PutImage(ViewRect windowRect);
  Point WindowPoint(int x, int y) const;
  static void OnConnectionLost(_XDisplay* display, void* window);

  _XDisplay* mDisplay;
  unsigned long mParent;
  unsigned long mWindow = 0;
  void* mGC = nullptr;
  _XImage* mImage = nullptr;
  x11::PixelFormat mFormat;
  bool mDirectPixels = false;  // the image's data is mPixels itself
  std::vector<uint32_t> mConverted;
  DescriptorRunLoop* mLoop;
  bool mWatching = false;
  bool mConnectionLost = false;
  const _XEvent* mEventInDispatch = nullptr;  // the X key event behind a KeyDown
  x11::ClickCounter mClicks;
  int mLastClickCount = 1;
};

} // namespace platform
