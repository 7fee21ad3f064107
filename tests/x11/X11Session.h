// What the X11 editor tests share: the private X server, the bundle, the test
// host's own X window, instances with a recording component handler, and the
// same instance state shown by the in-process backend for comparison.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ComponentHandler.h"
#include "HostContext.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "PollHostFrame.h"
#include "XvfbServer.h"
#include "framework/platform/InProcessWindow.h"
#include "pluginterfaces/gui/iplugview.h"

namespace x11test {

constexpr int kEditorWidth = 800;
constexpr int kEditorHeight = 371;

// The private server's display name (also put into DISPLAY), or "" with the
// reason in *why when there is none.
std::string SharedDisplay(std::string* why);
testhost::PluginModule* BundleModule(std::string* why);

// Skips (or fails, under CORVALUNE_REQUIRE_X11=1) when no X server can be had;
// fails when the bundle cannot be loaded.
#define X11TEST_REQUIRE_SERVER_AND_BUNDLE()                                              \
  do                                                                                     \
  {                                                                                      \
    std::string why_;                                                                    \
    if (!::x11test::XvfbServer::Installed())                                             \
    {                                                                                    \
      if (::x11test::XvfbServer::Required()) FAIL() << "Xvfb is not installed";          \
      GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";                    \
    }                                                                                    \
    if (::x11test::SharedDisplay(&why_).empty()) FAIL() << why_;                         \
    if (!::x11test::BundleModule(&why_)) FAIL() << why_;                                 \
  } while (0)

// One plug-in instance with its component handler.
struct Plugin
{
  Steinberg::IPtr<Steinberg::FUnknown> context;
  std::unique_ptr<testhost::PluginInstance> instance;
  Steinberg::IPtr<testhost::ComponentHandler> handler;
  Steinberg::IPtr<Steinberg::IPlugView> view;  // from createView("editor")

  Steinberg::Vst::IEditController* controller() const { return instance->controller(); }
};
// Null with a test failure when the instance or its view cannot be made.
// Without a host context the test host's plain one (no run loop) is used.
std::unique_ptr<Plugin> MakePlugin(Steinberg::FUnknown* hostContext);

// A top-level window of the test host at the root's top left, mapped.
class HostWindow
{
public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  Display* display() const { return mDisplay; }
  Window id() const { return mWindow; }
  void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }
  std::vector<Window> children() const;
  // The pixels of a window, 0x00RRGGBB, rows top to bottom.
  std::vector<uint32_t> read(Window window, int width, int height) const;
  void destroy();

private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
};

// User input given once and played both through XTest on the X server and as
// platform events into an in-process window.
struct InputStep
{
  enum Kind
  {
    kMove,
    kPress,
    kRelease,
    kShiftDown,
    kShiftUp,
  };
  Kind kind;
  int x = 0;  // window pixels from the top left (X's coordinates)
  int y = 0;
  unsigned button = 1;
  int clickCount = 1;  // what the in-process press carries
};
void PlayThroughXTest(Display* display, const std::vector<InputStep>& steps);
void PlayInProcess(platform::InProcessWindow& window, const std::vector<InputStep>& steps);

// The same plug-in shown by the in-process backend.
class InProcessReference
{
public:
  InProcessReference();
  ~InProcessReference();
  bool ok() const { return mPlugin != nullptr; }
  Plugin& plugin() { return *mPlugin; }
  void play(const std::vector<InputStep>& steps);
  std::vector<uint32_t> pixels();

private:
  std::unique_ptr<Plugin> mPlugin;
  platform::ManualRunLoop mLoop;
  std::unique_ptr<platform::InProcessWindow> mWindow;
};

// Equal pixel lists, or where and how many differ.
::testing::AssertionResult SamePixels(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected,
                                      int width);

} // namespace x11test
