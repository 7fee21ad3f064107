/*
 * Embeds a child window in a host's X window, paints views into a client-side image and turns X
 * input into view events. Open checks its arguments and connects, and Create then builds the
 * window and image and registers with the run loop last. From then on the loop drives everything:
 * a readable connection or a finished loop turn serves queued events through HandleEvent, and
 * DisplayInvalidated then draws and sends the changed rectangle. Event handlers may destroy the
 * window, so the serving code holds a copy of the shared alive flag and tests it before touching
 * members again. Protocol errors go to a process-wide trap whose per-connection count Create
 * compares before and after its requests.
 */
#include "framework/platform/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// Xlib reports protocol errors, and broken connections, to process-wide
// handlers whose defaults end the process. Errors on our own connections (a parent the host destroyed
// before removing the editor, say) are counted and otherwise ignored; all
// others go on to the handler that was installed before ours.
class ErrorTrap
{
public:
  // Must run before the first request whose failure should be survived. The handlers are installed
  // once, with the first connection, and later connections just add an entry.
  static void Track(::Display* display)
  {
    std::lock_guard<std::mutex> lock(sMutex);
    sDisplays.emplace_back(display, 0ul);
    if (!sInstalled)
    {
      sPrevious = XSetErrorHandler(&ErrorTrap::Handle);
      sPreviousIO = XSetIOErrorHandler(&ErrorTrap::HandleIO);
      sInstalled = true;
    }
  }

  // Call this after XCloseDisplay, since closing can still deliver errors for requests sent
  // earlier. The handlers stay while another connection is tracked.
  static void Untrack(::Display* display)
  {
    std::lock_guard<std::mutex> lock(sMutex);
    sDisplays.erase(std::remove_if(sDisplays.begin(), sDisplays.end(),
                                   [display](const auto& entry) { return entry.first == display; }),
                    sDisplays.end());
    if (!sDisplays.empty() || !sInstalled) return;
    // Give the previous handler back, unless someone installed one after ours
    // (it may chain to ours, so ours stays in place).
    XErrorHandler current = XSetErrorHandler(sPrevious);
    // Xlib has no call to read the current handler, so the code swaps in the old one and looks at
    // what came out. If that is not ours, it is put back and sInstalled stays true. A later Track
    // then does not install ours again, which could make two handlers call each other for ever.
    if (current != &ErrorTrap::Handle)
    {
      XSetErrorHandler(current);
      return;
    }
    XIOErrorHandler currentIO = XSetIOErrorHandler(sPreviousIO);
    if (currentIO != &ErrorTrap::HandleIO) XSetIOErrorHandler(currentIO);
    sInstalled = false;
  }

  // The count only grows while a connection is tracked, so callers compare two readings instead of
  // testing for zero. An untracked display reads as 0.
  static unsigned long ErrorCount(::Display* display)
  {
    std::lock_guard<std::mutex> lock(sMutex);
    for (const auto& entry : sDisplays)
      if (entry.first == display) return entry.second;
    return 0;
  }

private:
  static int Handle(::Display* display, XErrorEvent* event)
  {
    XErrorHandler previous = nullptr;
    {
      std::lock_guard<std::mutex> lock(sMutex);
      for (auto& entry : sDisplays)
        if (entry.first == display)
        {
          ++entry.second;
          return 0;
        }
      // Copied under the lock but called after it is released: the mutex is not recursive, and the
      // foreign handler may take any time or come back here.
      previous = sPrevious;
    }
    return previous ? previous(display, event) : 0;
  }

  // A broken connection: the process-wide handler's default ends the
  // process. For our connections it returns, and the connection's own exit
  // handler then marks the window's connection as lost.
  static int HandleIO(::Display* display)
  {
    XIOErrorHandler previous = nullptr;
    {
      std::lock_guard<std::mutex> lock(sMutex);
      for (const auto& entry : sDisplays)
        if (entry.first == display) return 0;
      previous = sPreviousIO;
    }
    return previous ? previous(display) : 0;
  }

  static inline std::mutex sMutex;
  // One entry per tracked connection, with the number of protocol errors seen on it.
  static inline std::vector<std::pair<::Display*, unsigned long>> sDisplays;
  static inline XErrorHandler sPrevious = nullptr;
  static inline XIOErrorHandler sPreviousIO = nullptr;
  static inline bool sInstalled = false;
};

// Encodes one code of at most 0xFFFF as one to three bytes; there is no four-byte form. For
// example 0xE9 becomes C3 A9, and 0xF700 becomes EF 9C 80.
void AppendUtf8(std::string* out, uint32_t code)
{
  if (code < 0x80)
    out->push_back(static_cast<char>(code));
  else if (code < 0x800)
  {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  else
  {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The platform's private characters for keys that carry no text of their own.
uint32_t FunctionKeyCharacter(unsigned long keysym)
{
  switch (keysym)
  {
    case XK_Up: case XK_KP_Up: return 0xF700;
    case XK_Down: case XK_KP_Down: return 0xF701;
    case XK_Left: case XK_KP_Left: return 0xF702;
    case XK_Right: case XK_KP_Right: return 0xF703;
    case XK_Insert: return 0xF727;
    case XK_Delete: return 0xF728;
    case XK_Home: return 0xF729;
    case XK_End: return 0xF72B;
    case XK_Page_Up: return 0xF72C;
    case XK_Page_Down: return 0xF72D;
    default: break;
  }
  // The F1 to F35 key symbols are consecutive, so the offset carries over: F5 is XK_F1 + 4 and
  // gives 0xF708. The result 0 means the key has no private character.
  if (keysym >= XK_F1 && keysym <= XK_F35) return 0xF704 + static_cast<uint32_t>(keysym - XK_F1);
  return 0;
}

bool IsModifierOnlyKey(unsigned long keysym)
{
  // The range from XK_Shift_L to XK_Hyper_R also takes in Control, Caps Lock, Meta, Alt and Super.
  return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_Mode_switch || keysym == XK_Num_Lock ||
         (keysym >= 0xFE01 && keysym <= 0xFE13);  // ISO lock and level keys
}

} // namespace

namespace x11 {

// Each press is compared with the one just before it, not with the first of the series. Presses of
// one button on one spot at 0, 300 and 600 ms therefore count 1, 2, 3, although the last is more
// than 400 ms after the first.
int ClickCounter::Press(unsigned button, unsigned long timeMs, int x, int y)
{
  // X times are 32-bit milliseconds that wrap around.
  const uint32_t elapsed = static_cast<uint32_t>(timeMs) - static_cast<uint32_t>(mTime);
  const bool again = mCount > 0 && button == mButton && elapsed <= kDoubleClickMs &&
                     std::abs(x - mX) <= kDoubleClickDistance && std::abs(y - mY) <= kDoubleClickDistance;
  mCount = again ? mCount + 1 : 1;
  mButton = button;
  mTime = timeMs;
  mX = x;
  mY = y;
  return mCount;
}

// Other state bits, such as Caps Lock and the held mouse buttons, are dropped.
unsigned ModifierFlagsFromState(unsigned state)
{
  unsigned flags = 0;
  if (state & ShiftMask) flags |= kModShift;
  if (state & ControlMask) flags |= kModControl;
  if (state & Mod1Mask) flags |= kModOption;
  if (state & Mod4Mask) flags |= kModCommand;
  return flags;
}

// A key with neither a private character nor text is still dispatched, with kNoKeyCode and empty
// characters.
KeyTranslation TranslateKey(unsigned long keysym, const std::string& text)
{
  KeyTranslation key;
  if (IsModifierOnlyKey(keysym))
  {
    key.dispatch = false;
    return key;
  }
  switch (keysym)
  {
    case XK_space: key.keyCode = kKeySpace; break;
    case XK_Left: case XK_KP_Left: key.keyCode = kKeyLeftArrow; break;
    case XK_Right: case XK_KP_Right: key.keyCode = kKeyRightArrow; break;
    case XK_Down: case XK_KP_Down: key.keyCode = kKeyDownArrow; break;
    case XK_Up: case XK_KP_Up: key.keyCode = kKeyUpArrow; break;
    default: key.keyCode = kNoKeyCode; break;
  }
  // This comes before the text because XLookupString gives some of these keys a control character,
  // such as 0x7F for Delete, which the private character must replace.
  if (const uint32_t function = FunctionKeyCharacter(keysym))
  {
    AppendUtf8(&key.characters, function);
    return key;
  }
  // XLookupString's text is Latin-1.
  for (const char c : text) AppendUtf8(&key.characters, static_cast<unsigned char>(c));
  return key;
}

// Scales each 8-bit channel to the width of its mask and moves it there. With the 5-6-5 masks
// F800, 07E0 and 001F, 0x336699 gives 6, 25 and 19, which combine to 0x3333. The masks must be
// contiguous runs of bits.
unsigned long PixelFormat::FromRgb(uint32_t rgb) const
{
  const auto place = [](unsigned long mask, uint32_t channel) -> unsigned long {
    // An empty mask has no lowest bit; countr_zero would return the full width of the type, and
    // shifting by that is undefined.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = bits <= 8 ? channel >> (8 - bits) : static_cast<unsigned long>(channel) << (bits - 8);
    return (value << shift) & mask;
  };
  return place(redMask, (rgb >> 16) & 0xFF) | place(greenMask, (rgb >> 8) & 0xFF) | place(blueMask, rgb & 0xFF);
}

} // namespace x11

// The arguments are checked before connecting, so those failures have nothing to undo. Once the
// constructor has finished, the window owns the connection and its destructor closes it, even
// after a failed Create.
std::unique_ptr<X11Window> X11Window::Open(unsigned long parent, int width, int height, DescriptorRunLoop* loop,
                                           std::string* error)
{
  const auto fail = [error](const char* reason) {
    if (error) *error = reason;
    return std::unique_ptr<X11Window>();
  };
  if (!loop) return fail("no run loop to serve the window");
  if (!parent) return fail("no parent window");
  if (width <= 0 || height <= 0) return fail("the window has no size");
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return fail("cannot open the X display (DISPLAY)");
  std::unique_ptr<X11Window> window;
  try
  {
    window.reset(new X11Window(display, parent, width, height, loop));
  }
  catch (...)
  {
    XCloseDisplay(display);  // the window never owned it
    throw;
  }
  if (!window->Create(error)) return nullptr;  // the destructor undoes what was made
  return window;
}

X11Window::X11Window(::Display* display, unsigned long parent, int width, int height, DescriptorRunLoop* loop)
  : BackedWindow(width, height, 0xFF000000u), mDisplay(display), mParent(parent), mLoop(loop)
{
  ErrorTrap::Track(mDisplay);
  // Xlib calls this exit handler once the I/O error handler has returned. Its default would end
  // the process.
  XSetIOErrorExitHandler(mDisplay, &X11Window::OnConnectionLost, this);
}

bool X11Window::Create(std::string* error)
{
  const auto fail = [error](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  const unsigned long errorsBefore = ErrorTrap::ErrorCount(mDisplay);
  XWindowAttributes parentAttributes{};
  // This call waits for the server's reply, so an error for a bad parent ID has been counted by
  // the time it returns.
  if (!XGetWindowAttributes(mDisplay, mParent, &parentAttributes) ||
      ErrorTrap::ErrorCount(mDisplay) != errorsBefore)
    return fail("the parent window does not exist on the X display");
  // The child takes over the parent's visual, depth and colormap, which must agree with each other
  // or the server refuses the window.
  Visual* visual = parentAttributes.visual;
  if (!visual || (visual->c_class != TrueColor && visual->c_class != DirectColor) || parentAttributes.depth < 15)
    return fail("the parent window's visual is not a true-colour visual");
  mFormat = {visual->red_mask, visual->green_mask, visual->blue_mask};

  // No background: the editor paints every pixel, so the server need not.
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = parentAttributes.colormap != None ? parentAttributes.colormap : CopyFromParent;
  // PointerMotionMask reports motion with and without a button held, which covers both moves and
  // drags.
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                          StructureNotifyMask;
  mWindow = XCreateWindow(mDisplay, mParent, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0,
                          parentAttributes.depth, InputOutput, visual,
                          CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  // XEmbed: protocol version 0, mapped.
  const Atom embedInfo = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits, so this
  // must not become an int32_t array.
  const long embedData[2] = {0, 1};
  XChangeProperty(mDisplay, mWindow, embedInfo, embedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(embedData), 2);
  XMapWindow(mDisplay, mWindow);
  // The requests above are only buffered, and their errors arrive later. The round trip brings
  // them in before the count is compared.
  XSync(mDisplay, False);
  if (ErrorTrap::ErrorCount(mDisplay) != errorsBefore)
    return fail("cannot create the editor's window inside the parent");

  mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
  mImage = XCreateImage(mDisplay, visual, static_cast<unsigned>(parentAttributes.depth), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 32, 0);
  if (!mGC || !mImage) return fail("cannot make the window's image");
  // When the server's pixels have the layout of mPixels, XPutImage reads that buffer directly.
  // Otherwise PutImage converts into mConverted first.
  mDirectPixels = mImage->bits_per_pixel == 32 && mFormat.IsXrgb();
  if (mDirectPixels)
  {
    // The pixels as they are in memory; Xlib swaps them for a server of the other byte order.
    mImage->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    mImage->bytes_per_line = mWidth * 4;
    // The pointer is taken once, so mPixels must not be reallocated while the image exists.
    mImage->data = reinterpret_cast<char*>(mPixels.data());
  }
  else
  {
    // Xlib worked out bytes_per_line, padded to 32 bits: 101 pixels of 16 bits take 204 bytes, not
    // 202. The + 3 rounds the total up to whole 32-bit words.
    mConverted.assign((static_cast<size_t>(mImage->bytes_per_line) * static_cast<size_t>(mHeight) + 3) / 4, 0u);
    mImage->data = reinterpret_cast<char*>(mConverted.data());
  }

  // Registration comes last so that the loop cannot call a half-built window. mWatching records
  // that there is a watch to undo.
  if (!mLoop->WatchFileDescriptor(XConnectionNumber(mDisplay), this))
    return fail("the host's run loop does not watch the X connection");
  mWatching = true;
  mLoop->AddObserver(this);
  return true;
}

X11Window::~X11Window()
{
  // An editor's view closes its side and stops its timer while the loop
  // still serves it.
  DetachViews();

  // This also runs after a failed Create, when the observer may not have been added yet.
  if (mLoop)
  {
    mLoop->RemoveObserver(this);
    if (mWatching) mLoop->UnwatchFileDescriptor(this);
  }
  if (mImage)
  {
    mImage->data = nullptr;  // the pixels are ours, not Xlib's
    XDestroyImage(mImage);
  }
  // Freed on a lost connection too: Xlib then drops the request, as it does
  // for the default GCs that XCloseDisplay frees, and nothing else releases
  // the GC's client-side memory.
  if (mGC) XFreeGC(mDisplay, static_cast<GC>(mGC));
  if (mWindow && !mConnectionLost) XDestroyWindow(mDisplay, mWindow);
  XCloseDisplay(mDisplay);
  // Untracked last, because closing the display can still report errors, for example when the host
  // has already destroyed the parent and the child with it.
  ErrorTrap::Untrack(mDisplay);
}

void X11Window::OnConnectionLost(::Display*, void* window)
{
  // Returning keeps the process alive; Xlib does nothing more on this connection.
  static_cast<X11Window*>(window)->mConnectionLost = true;
}

int X11Window::ConnectionFd() const { return XConnectionNumber(mDisplay); }

void X11Window::KeyNotHandled(const Event& event)
{
  BackedWindow::KeyNotHandled(event);
  // The pointer is set only while HandleEvent dispatches a key, so a call from elsewhere forwards
  // nothing.
  if (mConnectionLost || !mEventInDispatch || mEventInDispatch->type != KeyPress) return;
  // The host's window gets the key as if it had been typed there.
  XEvent forwarded = *mEventInDispatch;
  forwarded.xkey.window = mParent;
  forwarded.xkey.subwindow = None;
  XSendEvent(mDisplay, mParent, True, KeyPressMask, &forwarded);
  // XSendEvent only fills the output buffer; without the flush the host might not see the key
  // until some later request.
  XFlush(mDisplay);
}

void X11Window::OnFileDescriptorReady(int)
{
  const std::shared_ptr<bool> alive = mAlive;
  ServeQueuedEvents(true);
  // A handler may have destroyed this window, and then no member may be read. The local copy keeps
  // the flag itself readable.
  if (!*alive) return;
  if (mConnectionLost && mWatching)
  {
    // A dead connection stays readable; the loop must not spin on it.
    mLoop->UnwatchFileDescriptor(this);
    mWatching = false;
    return;
  }
  DisplayInvalidated();
}

// Events already in Xlib's queue do not make the descriptor readable again, so without this turn
// they would wait for new traffic from the server. It also draws what a timer has just
// invalidated.
void X11Window::RunLoopDidRun()
{
  const std::shared_ptr<bool> alive = mAlive;
  // Xlib may have read events into its queue while it waited for a reply.
  ServeQueuedEvents(false);
  if (*alive) DisplayInvalidated();
}

void X11Window::ServeQueuedEvents(bool readConnection)
{
  const std::shared_ptr<bool> alive = mAlive;
  while (*alive && !mConnectionLost)
  {
    // XPending flushes the output and reads what the connection has ready, while QueuedAlready
    // only counts events in memory.
    const int pending = readConnection ? XPending(mDisplay) : XEventsQueued(mDisplay, QueuedAlready);
    // XPending may itself discover the lost connection, hence the second test. XNextEvent blocks
    // on an empty queue, so it must not be reached with nothing pending.
    if (pending <= 0 || mConnectionLost) break;
    XEvent event;
    XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
}

Point X11Window::WindowPoint(int x, int y) const
{
  // In a window 300 high, X's y of 0 becomes 300 and 299 becomes 1.
  return {static_cast<double>(x), static_cast<double>(mHeight - y)};
}

void X11Window::HandleEvent(XEvent& xevent)
{
  if (xevent.xany.window != mWindow) return;
  Event event;
  switch (xevent.type)
  {
    case Expose:
    {
      const XExposeEvent& expose = xevent.xexpose;
      // The rectangle's origin is its lower edge, so the height is subtracted too: y 10 and height
      // 20 in a window 300 high give 270. Drawing waits until the queued events are served.
      InvalidateTree(mContent, {static_cast<double>(expose.x), static_cast<double>(mHeight - expose.y - expose.height),
                                static_cast<double>(expose.width), static_cast<double>(expose.height)});
      return;
    }
    case ButtonPress:
    {
      const XButtonEvent& button = xevent.xbutton;
      event.locationInWindow = WindowPoint(button.x, button.y);
      event.modifierFlags = x11::ModifierFlagsFromState(button.state);
      // X reports a wheel step as a press and release of button 4 or 5. The press makes the scroll
      // event and the release is ignored below; neither affects click counting or focus.
      if (button.button == Button4 || button.button == Button5)
      {
        event.type = EventType::ScrollWheel;
        event.deltaY = button.button == Button4 ? 1.0 : -1.0;
        break;
      }
      if (button.button != Button1 && button.button != Button3) return;
      event.type = button.button == Button1 ? EventType::MouseDown : EventType::RightMouseDown;
      mLastClickCount = mClicks.Press(button.button, button.time, button.x, button.y);
      event.clickCount = mLastClickCount;
      // The editor takes the keyboard when it is clicked, as a first responder does.
      XSetInputFocus(mDisplay, mWindow, RevertToParent, button.time);
      break;
    }
    case ButtonRelease:
    {
      const XButtonEvent& button = xevent.xbutton;
      if (button.button != Button1 && button.button != Button3) return;
      event.type = button.button == Button1 ? EventType::MouseUp : EventType::RightMouseUp;
      event.locationInWindow = WindowPoint(button.x, button.y);
      event.modifierFlags = x11::ModifierFlagsFromState(button.state);
      // The release repeats the count of the latest press, so the up event of a double click also
      // carries 2.
      event.clickCount = mLastClickCount;
      break;
    }
    case MotionNotify:
    {
      const XMotionEvent& motion = xevent.xmotion;
      // With both buttons held, the left one decides.
      if (motion.state & Button1Mask)
        event.type = EventType::MouseDragged;
      else if (motion.state & Button3Mask)
        event.type = EventType::RightMouseDragged;
      else
        event.type = EventType::MouseMoved;
      event.locationInWindow = WindowPoint(motion.x, motion.y);
      event.modifierFlags = x11::ModifierFlagsFromState(motion.state);
      break;
    }
    case KeyPress:
    {
      // A copy, because the full state is still needed for the modifier flags and for forwarding
      // the key. With Control left in, XLookupString would turn Ctrl+A into the character 0x01
      // instead of "a".
      XKeyEvent plain = xevent.xkey;
      // The characters ignoring modifiers other than Shift and Caps Lock.
      plain.state &= ShiftMask | LockMask;
      char text[32];
      KeySym keysym = NoSymbol;
      const int length = XLookupString(&plain, text, sizeof text, &keysym, nullptr);
      const x11::KeyTranslation key = x11::TranslateKey(keysym, std::string(text, length > 0 ? length : 0));
      if (!key.dispatch) return;
      event.type = EventType::KeyDown;
      event.keyCode = key.keyCode;
      event.charactersIgnoringModifiers = key.characters;
      event.modifierFlags = x11::ModifierFlagsFromState(xevent.xkey.state);
      event.locationInWindow = WindowPoint(xevent.xkey.x, xevent.xkey.y);
      // Saved and restored so that a key dispatched from within another leaves the outer one in
      // place. If the window has gone, there is no member left to restore.
      const XEvent* previous = mEventInDispatch;
      mEventInDispatch = &xevent;
      const std::shared_ptr<bool> alive = mAlive;
      SendEvent(event);
      if (*alive) mEventInDispatch = previous;
      // The event has already been sent here; a break would send it a second time.
      return;
    }
    default:
      return;
  }
  SendEvent(event);
}

// The rectangle stays in window coordinates all the way down, and each view subtracts its own
// origin: x 50 is x 10 in a view that starts at 40.
void X11Window::InvalidateTree(View* view, ViewRect windowRect)
{
  const Point origin = view->OriginInWindow();
  view->SetNeedsDisplayInRect({windowRect.x - origin.x, windowRect.y - origin.y, windowRect.width, windowRect.height});
  for (View* subview : view->Subviews())
    if (subview->Superview() == view) InvalidateTree(subview, windowRect);
}

void X11Window::DisplayInvalidated()
{
  if (mConnectionLost) return;
  ViewRect drawn;
  DisplayTree(mContent, &drawn);
  if (!drawn.IsEmpty()) PutImage(drawn);
}

// Rounds outward so that partly covered pixels are sent, then clamps to the window. With height
// 300, y 10.5 and height 20 give top 269 and bottom 290, which is exclusive.
void X11Window::PutImage(ViewRect windowRect)
{
  // Window coordinates (origin bottom left) to X's (origin top left), whole pixels.
  const int left = std::max(0, static_cast<int>(std::floor(windowRect.x)));
  const int right = std::min(mWidth, static_cast<int>(std::ceil(windowRect.x + windowRect.width)));
  const int top = std::max(0, mHeight - static_cast<int>(std::ceil(windowRect.y + windowRect.height)));
  const int bottom = std::min(mHeight, mHeight - static_cast<int>(std::floor(windowRect.y)));
  // A rectangle wholly outside the window ends up empty or reversed, and the unsigned sizes below
  // would turn a negative extent into a huge one.
  if (right <= left || bottom <= top) return;
  // Converts just the rectangle being sent. XPutPixel deals with the image's pixel size and byte
  // order, and the mask drops the top byte, which is not colour.
  if (!mDirectPixels)
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        XPutPixel(mImage, x, y, mFormat.FromRgb(mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) +
                                                        static_cast<size_t>(x)] & 0x00FFFFFFu));
  // The image covers the whole window, so source and destination offsets are the same.
  XPutImage(mDisplay, mWindow, static_cast<GC>(mGC), mImage, left, top, left, top, static_cast<unsigned>(right - left),
            static_cast<unsigned>(bottom - top));
  XFlush(mDisplay);
}

} // namespace platform
