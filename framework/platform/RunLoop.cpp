/*
 * Runs repeating timers on a virtual clock that moves only through AdvanceTo, which RunFor also
 * uses. The loop owns its timers, and a timer holds a reference on its target until it is
 * invalidated or the loop is destroyed. Observers get their turn once the due timers have fired.
 */
#include "framework/platform/RunLoop.h"

#include <algorithm>

namespace platform {

namespace {
thread_local RunLoop* sCurrentLoop = nullptr;
}

Timer* Timer::Schedule(double intervalSeconds, TimerTarget* target)
{
  return RunLoop::Current()->ScheduleTimer(intervalSeconds, target);
}

RunLoop* RunLoop::Current()
{
  if (sCurrentLoop) return sCurrentLoop;
  thread_local ManualRunLoop ownLoop;
  return &ownLoop;
}

void RunLoop::SetCurrent(RunLoop* loop) { sCurrentLoop = loop; }

class ManualRunLoop::ManualTimer : public Timer
{
public:
  ManualTimer(ManualRunLoop* loop, double interval, TimerTarget* target)
    : mLoop(loop), mInterval(interval), mNextFire(loop->Now() + interval), mTarget(target)
  {
    if (mTarget) mTarget->Retain();
  }
  ~ManualTimer() override = default;

  void Invalidate() override
  {
    TimerTarget* target = mTarget;
    mTarget = nullptr;
    if (target) target->Release();
    // Deletes this timer, so it comes last and no member may be touched after it.
    mLoop->Remove(this);
  }
  double Interval() const override { return mInterval; }

  ManualRunLoop* mLoop;
  double mInterval;
  double mNextFire;
  TimerTarget* mTarget;
};

ManualRunLoop::~ManualRunLoop()
{
  // Not done through Invalidate, which would erase from the list being walked.
  for (ManualTimer* timer : mTimers)
  {
    if (timer->mTarget) timer->mTarget->Release();
    delete timer;
  }
  if (sCurrentLoop == this) sCurrentLoop = nullptr;
}

Timer* ManualRunLoop::ScheduleTimer(double intervalSeconds, TimerTarget* target)
{
  // With an interval of zero the due time would never move on, and AdvanceTo would loop forever.
  auto* timer = new ManualTimer(this, intervalSeconds > 0.0 ? intervalSeconds : 0.0001, target);
  mTimers.push_back(timer);
  return timer;
}

void ManualRunLoop::Remove(ManualTimer* timer)
{
  auto it = std::find(mTimers.begin(), mTimers.end(), timer);
  if (it == mTimers.end()) return;
  mTimers.erase(it);
  delete timer;
}

void ManualRunLoop::AdvanceTo(double now)
{
  if (now < mNow) return;
  for (;;)
  {
    // The earliest due timer fires first; a tick may invalidate any timer.
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : mTimers)
      if (timer->mNextFire <= now && (!next || timer->mNextFire < next->mNextFire)) next = timer;
    if (!next) break;
    mNow = next->mNextFire;
    // Moved on before the tick, which may free the timer. With an interval of 0.5 set at time 0,
    // AdvanceTo(1.2) ticks at 0.5 and 1.0 and leaves 1.5 due.
    next->mNextFire += next->mInterval;
    TimerTarget* target = next->mTarget;
    if (target)
    {
      // Keeps the target alive through its own tick, even if that invalidates the timer.
      target->Retain();
      target->OnTimer(next);
      target->Release();
    }
  }
  mNow = now;
  NotifyObservers();
}

void ManualRunLoop::RunFor(double seconds) { AdvanceTo(mNow + (seconds > 0.0 ? seconds : 0.0)); }

void ManualRunLoop::AddObserver(RunLoopObserver* observer)
{
  if (std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
    mObservers.push_back(observer);
}

void ManualRunLoop::RemoveObserver(RunLoopObserver* observer)
{
  mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

void ManualRunLoop::NotifyObservers()
{
  // A copy, since a turn may add or remove observers: one removed meanwhile is skipped, one added
  // waits for the next round.
  const std::vector<RunLoopObserver*> observers = mObservers;
  for (RunLoopObserver* observer : observers)
    if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
      observer->RunLoopDidRun();
}

} // namespace platform
