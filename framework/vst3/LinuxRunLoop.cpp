/*
 * Timers and file descriptors requested by the view layer become reference-counted handler objects
 * registered with the host; each host callback is forwarded to the timer target or descriptor
 * handler, and then the observers are told. The loop's lists hold one reference on each handler.
 * Stopping a handler clears its back pointers, so a late host callback finds nothing to do.
 * LinuxEditorWindow::Open builds on this in order: host loop, LinuxRunLoop, X11 window, editor
 * view. Teardown takes the window down before the loop.
 */
#include "framework/vst3/LinuxRunLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "framework/editor/Editor.h"

using namespace Steinberg;

namespace {

// Reference counting and lookup for the handlers handed to the host: the host
// may hold them past their unregistration, so each lives until its last release.
template <class Interface>
class HostHandlerObject : public Interface
{
public:
  uint32 PLUGIN_API addRef() override { return ++mRefCount; }
  uint32 PLUGIN_API release() override
  {
    const uint32 count = --mRefCount;
    if (count == 0) Destroy();
    return count;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (!obj) return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Interface::iid))
    {
      addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }

protected:
  // The last release deletes through the concrete class, whose destructor is private, so no other
  // code can delete a handler the host may still hold.
  virtual void Destroy() = 0;

private:
  // Starts at 1 for the creator: the loop owns that reference while the handler is listed and
  // gives it up when the handler is stopped or refused.
  std::atomic<uint32> mRefCount{1};
};

} // namespace

// The same object is the view layer's timer and the host's timer handler. It retains its target
// until Invalidate or Discard.
class LinuxRunLoop::HostTimer : public platform::Timer, public HostHandlerObject<Linux::ITimerHandler>
{
public:
  HostTimer(LinuxRunLoop* loop, double interval, platform::TimerTarget* target)
    : mLoop(loop), mInterval(interval), mTarget(target)
  {
    if (mTarget) mTarget->Retain();
  }

  void PLUGIN_API onTimer() override
  {
    if (!mLoop || !mTarget) return;  // a tick the host delivers after unregistering
    // OnTimer may call Invalidate, which drops the loop's reference; this one keeps the object
    // alive so that mLoop can still be read afterwards.
    addRef();
    // Held through a local copy, because an Invalidate during the tick clears mTarget and releases
    // it while OnTimer is still running.
    platform::TimerTarget* target = mTarget;
    target->Retain();
    target->OnTimer(this);
    target->Release();
    // The tick may have stopped this timer; a stopped timer no longer knows its loop.
    if (LinuxRunLoop* loop = mLoop) loop->NotifyObservers();
    release();
  }

  void Invalidate() override
  {
    // Ends the timer and gives up the loop's reference, so the caller must not use the pointer
    // afterwards.
    if (LinuxRunLoop* loop = mLoop)
    {
      // Cleared before unregistering, so a tick delivered in the middle of it returns at the guard
      // in onTimer.
      mLoop = nullptr;
      loop->mHost->unregisterTimer(this);
      loop->Forget(this);
    }
    platform::TimerTarget* target = mTarget;
    mTarget = nullptr;
    if (target) target->Release();
    release();  // the loop's reference
  }

  double Interval() const override { return mInterval; }

  // Drops a timer the host never took.
  void Discard()
  {
    // Unlike Invalidate this makes no unregisterTimer call, and it expects the caller to have
    // taken the timer off the list already.
    mLoop = nullptr;
    platform::TimerTarget* target = mTarget;
    mTarget = nullptr;
    if (target) target->Release();
    release();
  }

protected:
  void Destroy() override { delete this; }

private:
  ~HostTimer() override = default;

  LinuxRunLoop* mLoop;
  double mInterval;
  platform::TimerTarget* mTarget;
};

class LinuxRunLoop::HostEventHandler : public HostHandlerObject<Linux::IEventHandler>
{
public:
  // The handler is held as a plain pointer without a reference, so it must stay alive until
  // UnwatchFileDescriptor has been called for it.
  HostEventHandler(LinuxRunLoop* loop, int fd, platform::FileDescriptorHandler* handler)
    : mLoop(loop), mFd(fd), mHandler(handler)
  {
  }

  void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
  {
    if (!mHandler || fd != mFd) return;
    // The callback may stop watching its own descriptor, which drops the loop's reference; this
    // one keeps mLoop readable on the next line.
    addRef();
    mHandler->OnFileDescriptorReady(fd);
    if (LinuxRunLoop* loop = mLoop) loop->NotifyObservers();
    release();
  }

  // Called by the loop when it stops watching.
  void Detach()
  {
    mLoop = nullptr;
    mHandler = nullptr;
  }

  platform::FileDescriptorHandler* Handler() const { return mHandler; }

protected:
  void Destroy() override { delete this; }

private:
  virtual ~HostEventHandler() = default;

  LinuxRunLoop* mLoop;
  int mFd;
  platform::FileDescriptorHandler* mHandler;
};

LinuxRunLoop::LinuxRunLoop(Linux::IRunLoop* hostLoop) : mHost(hostLoop) {}

LinuxRunLoop::~LinuxRunLoop()
{
  // Observers go first, so a callback arriving during the unregistering below reaches none of
  // them. Both loops end because each call takes its entry off the list.
  mObservers.clear();
  while (!mHandlers.empty()) UnwatchFileDescriptor(mHandlers.back()->Handler());
  while (!mTimers.empty()) mTimers.back()->Invalidate();
  if (platform::RunLoop::Current() == this) platform::RunLoop::SetCurrent(nullptr);
}

IPtr<Linux::IRunLoop> LinuxRunLoop::FindHostRunLoop(IPlugFrame* frame, FUnknown* hostContext)
{
  for (FUnknown* source : {static_cast<FUnknown*>(frame), hostContext})
  {
    if (!source) continue;
    void* object = nullptr;
    // A successful queryInterface has already counted a reference for us; the false makes the IPtr
    // adopt it instead of adding a second one that nobody would release.
    if (source->queryInterface(Linux::IRunLoop::iid, &object) == kResultOk && object)
      return IPtr<Linux::IRunLoop>(static_cast<Linux::IRunLoop*>(object), false);
  }
  return {};
}

Linux::TimerInterval LinuxRunLoop::IntervalMilliseconds(double seconds)
{
  // Rounds to the nearest millisecond: 1/60 s gives 16.67 and so 17, while 0.0004 s gives 0 and is
  // raised to 1 below.
  const double ms = std::round(seconds * 1000.0);
  if (!(ms >= 1.0)) return 1;  // also NaN
  // Caps the interval at 2^32 - 1 ms, about 49.7 days. Infinity ends here too, since converting it
  // to an integer would be undefined.
  if (ms >= 4294967295.0) return 4294967295u;
  return static_cast<Linux::TimerInterval>(ms);
}

platform::Timer* LinuxRunLoop::ScheduleTimer(double intervalSeconds, platform::TimerTarget* target)
{
  if (!mHost) return nullptr;
  auto* timer = new HostTimer(this, intervalSeconds, target);
  mTimers.push_back(timer);
  if (mHost->registerTimer(timer, IntervalMilliseconds(intervalSeconds)) != kResultOk)
  {
    // Nothing registered: forget it as if it had never been made.
    Forget(timer);
    // Comes after Forget because it may delete the timer, and the list must not keep a dangling
    // pointer.
    timer->Discard();
    return nullptr;
  }
  return timer;
}

void LinuxRunLoop::Forget(HostTimer* timer)
{
  mTimers.erase(std::remove(mTimers.begin(), mTimers.end(), timer), mTimers.end());
}

bool LinuxRunLoop::WatchFileDescriptor(int fd, platform::FileDescriptorHandler* handler)
{
  if (!mHost || !handler || fd < 0) return false;
  // A handler may watch only one descriptor at a time, because UnwatchFileDescriptor finds the
  // entry by handler alone.
  for (HostEventHandler* existing : mHandlers)
    if (existing->Handler() == handler) return false;
  auto* hostHandler = new HostEventHandler(this, fd, handler);
  // Listed before the host knows it, so a failure to list leaves nothing
  // registered that no one would unregister.
  try
  {
    mHandlers.push_back(hostHandler);
  }
  catch (...)
  {
    hostHandler->Detach();
    hostHandler->release();
    throw;
  }
  if (mHost->registerEventHandler(hostHandler, fd) != kResultOk)
  {
    mHandlers.pop_back();
    // Should the host have kept a reference in spite of refusing, the detached object ignores its
    // calls.
    hostHandler->Detach();
    hostHandler->release();
    return false;
  }
  return true;
}

void LinuxRunLoop::UnwatchFileDescriptor(platform::FileDescriptorHandler* handler)
{
  auto it = std::find_if(mHandlers.begin(), mHandlers.end(),
                         [handler](HostEventHandler* h) { return h->Handler() == handler; });
  if (it == mHandlers.end()) return;
  HostEventHandler* hostHandler = *it;
  mHandlers.erase(it);
  mHost->unregisterEventHandler(hostHandler);
  hostHandler->Detach();
  hostHandler->release();
}

void LinuxRunLoop::AddObserver(platform::RunLoopObserver* observer)
{
  if (observer && std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
    mObservers.push_back(observer);
}

void LinuxRunLoop::RemoveObserver(platform::RunLoopObserver* observer)
{
  mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

void LinuxRunLoop::NotifyObservers()
{
  // Walks a copy, since RunLoopDidRun may add or remove observers and invalidate iterators into
  // mObservers. The lookup in the live list skips one removed during this pass: if the first
  // observer removes the second, the second is not called. One added meanwhile waits for the next
  // pass.
  const std::vector<platform::RunLoopObserver*> observers = mObservers;
  for (platform::RunLoopObserver* observer : observers)
    if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end()) observer->RunLoopDidRun();
}

std::unique_ptr<LinuxEditorWindow> LinuxEditorWindow::Open(IPlugFrame* frame, FUnknown* hostContext, void* parent,
                                                           Editor* editor, std::string* error)
{
  const auto fail = [error](const char* reason) {
    if (error) *error = reason;
    return std::unique_ptr<LinuxEditorWindow>();
  };
  if (!editor) return fail("no editor");
  IPtr<Linux::IRunLoop> hostLoop = LinuxRunLoop::FindHostRunLoop(frame, hostContext);
  if (!hostLoop) return fail("the host offers no run loop (Steinberg::Linux::IRunLoop)");

  std::unique_ptr<LinuxEditorWindow> attachment(new LinuxEditorWindow());
  attachment->mLoop = std::make_unique<LinuxRunLoop>(hostLoop);
  // The pointer's value is itself the window ID, not an address to read from.
  attachment->mWindow = platform::X11Window::Open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)),
                                                  editor->Width(), editor->Height(), attachment->mLoop.get(), error);
  if (!attachment->mWindow) return nullptr;

  platform::View* content = attachment->mWindow->ContentView();
  editor->OpenWindow(content);
  // The editor must have joined the window with its redraw timer on the host's loop.
  if (content->Subviews().empty()) return fail("the editor opened no view");
  // ScheduleTimer leaves no entry when the host refuses, so a count of zero means the view would
  // be open without redraws.
  if (attachment->mLoop->TimerCount() == 0)
  {
    // Closed explicitly while the window and loop still exist; both go with the attachment on
    // return.
    editor->CloseWindow();
    return fail("the host's run loop refused the editor's timer");
  }
  return attachment;
}

LinuxEditorWindow::~LinuxEditorWindow()
{
  // The window was opened with a plain pointer to the loop, so the loop has to outlive it.
  mWindow.reset();
  mLoop.reset();
}
