// The editor inside a Linux host. A Linux host has no process-wide event loop
// to offer; it hands the plug-in its own through Steinberg::Linux::IRunLoop
// (reached from the view's IPlugFrame or the host context) and expects no
// thread of the plug-in's. LinuxRunLoop is the view layer's run loop over it:
// timers become host timers, the X connection a host event handler.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/platform/X11Window.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

class Editor;

class LinuxRunLoop : public platform::DescriptorRunLoop
{
public:
  explicit LinuxRunLoop(Steinberg::Linux::IRunLoop* hostLoop);
  // Unregisters every timer and handler still registered with the host.
  ~LinuxRunLoop() override;
  LinuxRunLoop(const LinuxRunLoop&) = delete;
  LinuxRunLoop& operator=(const LinuxRunLoop&) = delete;

  // The host's run loop: the plug frame's, else the host context's; null when
  // neither offers one.
  static Steinberg::IPtr<Steinberg::Linux::IRunLoop> FindHostRunLoop(Steinberg::IPlugFrame* frame,
                                                                     Steinberg::FUnknown* hostContext);
  // A timer interval in the host's whole milliseconds, at least 1.
  static Steinberg::Linux::TimerInterval IntervalMilliseconds(double seconds);

  // A host timer; null when the host refuses it.
  platform::Timer* ScheduleTimer(double intervalSeconds, platform::TimerTarget* target) override;
  int TimerCount() const override { return static_cast<int>(mTimers.size()); }

  bool WatchFileDescriptor(int fd, platform::FileDescriptorHandler* handler) override;
  void UnwatchFileDescriptor(platform::FileDescriptorHandler* handler) override;
  int WatchCount() const override { return static_cast<int>(mHandlers.size()); }

  void AddObserver(platform::RunLoopObserver* observer) override;
  void RemoveObserver(platform::RunLoopObserver* observer) override;

  Steinberg::Linux::IRunLoop* HostLoop() const { return mHost.get(); }

private:
  class HostTimer;
  class HostEventHandler;
  void Forget(HostTimer* timer);
  void NotifyObservers();

  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mHost;
  std::vector<HostTimer*> mTimers;
  std::vector<HostEventHandler*> mHandlers;
  std::vector<platform::RunLoopObserver*> mObservers;
};

// One attach of the editor to a host's X11 window: the host's run loop, the
// editor's child window and the editor's view in it.
class LinuxEditorWindow
{
public:
  // Opens the editor's view in a child of parent (the X11 window ID the host
  // passed to attached). Null, with the reason in *error, when the host offers
  // no run loop, the window cannot be made or the editor opens no view served
  // by that loop; nothing is left open or registered then.
  static std::unique_ptr<LinuxEditorWindow> Open(Steinberg::IPlugFrame* frame, Steinberg::FUnknown* hostContext,
                                                 void* parent, Editor* editor, std::string* error = nullptr);
  // The editor's view leaves (its timer stops), the window closes, and the
  // loop unregisters what is left.
  ~LinuxEditorWindow();
  LinuxEditorWindow(const LinuxEditorWindow&) = delete;
  LinuxEditorWindow& operator=(const LinuxEditorWindow&) = delete;

  platform::X11Window* Window() const { return mWindow.get(); }
  LinuxRunLoop* Loop() const { return mLoop.get(); }

private:
  LinuxEditorWindow() = default;

  std::unique_ptr<LinuxRunLoop> mLoop;
  std::unique_ptr<platform::X11Window> mWindow;  // goes before the loop it is served by
};
