// The in-process window system: a window with a content view (the parent a
// host hands a plug-in's editor), a backing store of pixels, a manual run
// loop and event dispatch. Tests and tools create one, pump its run loop,
// inject events and read back what the views presented.
#pragma once

#include "framework/platform/BackedWindow.h"
#include "framework/platform/RunLoop.h"

class Raster;

namespace platform {

// The platform type under which a plug-in view takes a content view of this
// window system as its parent. It is the project's own name, which no host
// sends: a host's window handle is never taken for one of these views.
constexpr const char* kInProcessViewType = "CorvaluneInProcessView";

class InProcessWindow : public BackedWindow, public RunLoopObserver
{
public:
  InProcessWindow(int width, int height, ManualRunLoop* loop);
  ~InProcessWindow() override;

  RunLoop* GetRunLoop() override { return mLoop; }

  // Draws every invalidated region; the run loop asks after each turn.
  void Display() { DisplayTree(mContent, nullptr); }
  void RunLoopDidRun() override { Display(); }

  // Copies the backing store into a raster of the window's size.
  bool CopyPixelsTo(Raster* raster) const;

private:
  ManualRunLoop* mLoop;
};

} // namespace platform
