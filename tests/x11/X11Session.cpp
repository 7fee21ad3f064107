/*
 * Runs one editor in two settings so tests can compare them: in a window on an X server, and in an
 * in-process window that needs none. The display server and the plug-in bundle are each started
 * once per process, on first use, and shared by later callers. MakePlugin builds an instance with
 * its view but leaves attaching to the caller. The same list of input steps can then be played
 * through XTest or as in-process events, and both sides give pixels as 24-bit values in rows from
 * the top, which SamePixels compares.
 */
#include "X11Session.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>

namespace x11test {

using namespace Steinberg;

std::string SharedDisplay(std::string* why)
{
  static std::unique_ptr<XvfbServer> server;
  static std::string error;
  // Set before the attempt, so a failed start is not repeated: later callers get the stored error
  // at once.
  static bool tried = false;
  if (!tried)
  {
    tried = true;
    server = XvfbServer::Start(&error);
    // The plug-in opens its own connection to the display the host uses.
    if (server) setenv("DISPLAY", server->DisplayName().c_str(), 1);
  }
  if (!server)
  {
    *why = error;
    return "";
  }
  return server->DisplayName();
}

testhost::PluginModule* BundleModule(std::string* why)
{
  static std::unique_ptr<testhost::PluginModule> module;
  static std::string error;
  static bool tried = false;
  if (!tried)
  {
    tried = true;
    const char* override = std::getenv("CORVALUNE_BUNDLE");
    // The environment variable overrides the built-in path only when it is set and not empty.
    module = testhost::PluginModule::load(override && *override ? override : CORVALUNE_BUNDLE_PATH, error);
  }
  if (!module) *why = "cannot load the bundle: " + error;
  return module.get();
}

std::unique_ptr<Plugin> MakePlugin(FUnknown* hostContext)
{
  std::string why;
  testhost::PluginModule* module = BundleModule(&why);
  if (!module)
  {
    ADD_FAILURE() << why;
    return nullptr;
  }
  const int32 index = module->findClass("Audio Module Class");
  PClassInfo info{};
  if (index < 0 || !module->classInfo(index, info))
  {
    ADD_FAILURE() << "the bundle offers no audio module class";
    return nullptr;
  }
  auto plugin = std::make_unique<Plugin>();
  plugin->context = hostContext;
  // Without a context from the caller the plug-in still gets a host object, so initialization does
  // not see null.
  if (!plugin->context) plugin->context = testhost::makeHostObject<testhost::HostContext>().get();
  plugin->instance = testhost::PluginInstance::create(*module, info.cid, plugin->context, why);
  if (!plugin->instance)
  {
    ADD_FAILURE() << "no instance: " << why;
    return nullptr;
  }
  plugin->handler = testhost::makeHostObject<testhost::ComponentHandler>();
  plugin->controller()->setComponentHandler(plugin->handler);
  // The false adopts the reference createView already returned; adding another would keep the view
  // alive after its last user let go.
  plugin->view = IPtr<IPlugView>(plugin->controller()->createView("editor"), false);
  if (!plugin->view)
  {
    ADD_FAILURE() << "createView(\"editor\") gave no view";
    return nullptr;
  }
  return plugin;
}

HostWindow::HostWindow()
{
  std::string why;
  mDisplay = XOpenDisplay(SharedDisplay(&why).c_str());
  if (!mDisplay)
  {
    ADD_FAILURE() << "the host cannot open the display";
    return;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x00123456;  // a colour the editor must cover
  // StructureNotifyMask has to be selected before the window is mapped, or the wait below would
  // never see MapNotify.
  attributes.event_mask = KeyPressMask | StructureNotifyMask;
  mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, kEditorWidth, kEditorHeight, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XMapWindow(mDisplay, mWindow);
  XEvent event;
  // Mapping is asynchronous. Blocking until MapNotify means the window is on screen before a test
  // attaches an editor or sends input to it.
  do
    XWindowEvent(mDisplay, mWindow, StructureNotifyMask, &event);
  while (event.type != MapNotify);
}

HostWindow::~HostWindow()
{
  if (!mDisplay) return;
  destroy();
  XCloseDisplay(mDisplay);
}

// May be called more than once: the zeroed handle makes later calls, including the destructor's,
// do nothing, and makes children() answer with an empty list. The XSync lets the server carry out
// the destruction before this returns.
void HostWindow::destroy()
{
  if (!mWindow) return;
  XDestroyWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  mWindow = 0;
}

std::vector<Window> HostWindow::children() const
{
  std::vector<Window> result;
  if (!mWindow) return result;
  Window root = 0, parent = 0;
  Window* list = nullptr;
  unsigned count = 0;
  XSync(mDisplay, False);
  if (XQueryTree(mDisplay, mWindow, &root, &parent, &list, &count))
  {
    result.assign(list, list + count);
    if (list) XFree(list);
  }
  return result;
}

// Gives the window's pixels row by row from the top left, so pixel (x, y) is at index y * width +
// x. If the server gives no image the result is empty, which SamePixels reports as a size
// mismatch.
std::vector<uint32_t> HostWindow::read(Window window, int width, int height) const
{
  std::vector<uint32_t> pixels;
  XSync(mDisplay, False);
  XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu);
  XDestroyImage(image);
  return pixels;
}

// Positions are screen coordinates, which equal host window coordinates because that window is
// created at (0, 0). A step's clickCount is not sent, since an X button event has no such field;
// the receiver must count clicks itself. The final XSync gets the server to process the input, but
// does not wait for the editor to handle it, so callers still pump their loop.
void PlayThroughXTest(Display* display, const std::vector<InputStep>& steps)
{
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (const InputStep& step : steps)
  {
    switch (step.kind)
    {
      case InputStep::kMove: XTestFakeMotionEvent(display, DefaultScreen(display), step.x, step.y, 0); break;
      case InputStep::kPress: XTestFakeButtonEvent(display, step.button, True, 0); break;
      case InputStep::kRelease: XTestFakeButtonEvent(display, step.button, False, 0); break;
      case InputStep::kShiftDown: XTestFakeKeyEvent(display, shift, True, 0); break;
      case InputStep::kShiftUp: XTestFakeKeyEvent(display, shift, False, 0); break;
    }
  }
  XSync(display, False);
}

void PlayInProcess(platform::InProcessWindow& window, const std::vector<InputStep>& steps)
{
  // Button, modifiers and position carry over between steps but start afresh with each call, so a
  // sequence should begin with a move.
  unsigned held = 0;
  unsigned modifiers = 0;
  int x = 0, y = 0;
  for (const InputStep& step : steps)
  {
    platform::Event event;
    event.modifierFlags = modifiers;
    switch (step.kind)
    {
      case InputStep::kMove:
        x = step.x;
        y = step.y;
        // X reports plain motion whatever is held; here the type depends on the button, so press 1
        // followed by a move gives MouseDragged.
        event.type = held == 1   ? platform::EventType::MouseDragged
                     : held == 3 ? platform::EventType::RightMouseDragged
                                 : platform::EventType::MouseMoved;
        break;
      case InputStep::kPress:
        held = step.button;
        event.clickCount = step.clickCount;
        if (step.button == 4 || step.button == 5)
        {
          // X sends wheel steps as buttons 4 and 5. They become one scroll event of +1 or -1 and
          // must not count as held, or the next move would turn into a drag.
          held = 0;
          event.type = platform::EventType::ScrollWheel;
          event.deltaY = step.button == 4 ? 1.0 : -1.0;
        }
        else
          event.type = step.button == 1 ? platform::EventType::MouseDown : platform::EventType::RightMouseDown;
        break;
      case InputStep::kRelease:
        // The press already delivered the whole wheel step. This continue, like those for Shift,
        // goes to the next step without sending an event.
        if (step.button == 4 || step.button == 5) continue;
        held = 0;
        event.clickCount = step.clickCount;
        event.type = step.button == 1 ? platform::EventType::MouseUp : platform::EventType::RightMouseUp;
        break;
      case InputStep::kShiftDown: modifiers |= platform::kModShift; continue;
      case InputStep::kShiftUp: modifiers &= ~static_cast<unsigned>(platform::kModShift); continue;
    }
    // Steps count y down from the top while window locations count up from the bottom, so y = 110
    // becomes kEditorHeight - 110.
    event.locationInWindow = {static_cast<double>(x), static_cast<double>(kEditorHeight - y)};
    window.SendEvent(event);
  }
}

InProcessReference::InProcessReference()
  : mPlugin(MakePlugin(nullptr)),
    mWindow(std::make_unique<platform::InProcessWindow>(kEditorWidth, kEditorHeight, &mLoop))
{
  if (!mPlugin) return;
  if (mPlugin->view->attached(mWindow->ContentView(), platform::kInProcessViewType) != kResultOk)
  {
    ADD_FAILURE() << "the in-process editor does not open";
    // Dropping the plug-in keeps the destructor from calling removed() on a view that never
    // attached.
    mPlugin.reset();
    return;
  }
  mLoop.RunFor(0.1);
}

InProcessReference::~InProcessReference()
{
  // The view is detached while its window and loop still exist, and before the instance goes.
  if (mPlugin) mPlugin->view->removed();
  mPlugin.reset();
}

void InProcessReference::play(const std::vector<InputStep>& steps)
{
  PlayInProcess(*mWindow, steps);
  mLoop.RunFor(0.1);
}

std::vector<uint32_t> InProcessReference::pixels()
{
  mLoop.RunFor(0.1);
  std::vector<uint32_t> result;
  // The top byte is cleared as in HostWindow::read, so only colour is compared.
  for (uint32_t pixel : mWindow->Pixels()) result.push_back(pixel & 0x00FFFFFFu);
  return result;
}

::testing::AssertionResult SamePixels(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected,
                                      int width)
{
  if (got.size() != expected.size())
    return ::testing::AssertionFailure() << got.size() << " pixels, expected " << expected.size();
  size_t differing = 0, first = 0;
  // The count rises only on a mismatch, and first keeps the index seen while it was still 0. With
  // width 100, index 250 is reported as (50, 2).
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected[i] && differing++ == 0) first = i;
  if (differing == 0) return ::testing::AssertionSuccess();
  char text[128];
  std::snprintf(text, sizeof text, "%zu pixels differ; first at (%zu, %zu): 0x%06X, expected 0x%06X", differing,
                first % static_cast<size_t>(width), first / static_cast<size_t>(width), got[first], expected[first]);
  return ::testing::AssertionFailure() << text;
}

} // namespace x11test
