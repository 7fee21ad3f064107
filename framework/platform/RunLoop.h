// Repeating timers on a run loop. A run loop belongs to its thread (the host's
// main thread). The window system a view lives in owns the loop: the
// in-process backend's ManualRunLoop, which tests and tools pump with a
// virtual clock, or a loop that a host offers.
#pragma once

#include <vector>

#include "framework/platform/Object.h"

namespace platform {

class Timer;

// Receives timer ticks; a timer holds one reference on its target until it is
// invalidated.
class TimerTarget : public Object
{
public:
  virtual void OnTimer(Timer*) {}
};

// A repeating timer; its run loop owns it.
class Timer
{
public:
  // A repeating timer, added to the current thread's run loop.
  static Timer* Schedule(double intervalSeconds, TimerTarget* target);

  // Stops the timer for good: it leaves its run loop, releases its target and
  // is freed. The pointer is dangling afterwards.
  virtual void Invalidate() = 0;
  virtual double Interval() const = 0;

protected:
  virtual ~Timer() = default;
};

class RunLoop
{
public:
  // The thread's current run loop: the one made current, else this module's own.
  static RunLoop* Current();
  static void SetCurrent(RunLoop* loop);

  virtual Timer* ScheduleTimer(double intervalSeconds, TimerTarget* target) = 0;
  virtual int TimerCount() const = 0;

protected:
  virtual ~RunLoop() = default;
};

// Something that wants a turn whenever a manual run loop has run (windows of
// the in-process backend display their invalidated regions then).
class RunLoopObserver
{
public:
  virtual ~RunLoopObserver() = default;
  virtual void RunLoopDidRun() = 0;
};

// A run loop driven by its owner with a virtual clock.
class ManualRunLoop : public RunLoop
{
public:
  ManualRunLoop() = default;
  ~ManualRunLoop() override;
  ManualRunLoop(const ManualRunLoop&) = delete;
  ManualRunLoop& operator=(const ManualRunLoop&) = delete;

  // Advances the clock by seconds, firing due timers in order of their due
  // times, then gives every observer its turn.
  void RunFor(double seconds);
  void AdvanceTo(double now);
  double Now() const { return mNow; }

  Timer* ScheduleTimer(double intervalSeconds, TimerTarget* target) override;
  int TimerCount() const override { return static_cast<int>(mTimers.size()); }

  void AddObserver(RunLoopObserver* observer);
  void RemoveObserver(RunLoopObserver* observer);

private:
  class ManualTimer;
  void Remove(ManualTimer* timer);
  void NotifyObservers();

  double mNow = 0.0;
  std::vector<ManualTimer*> mTimers;
  std::vector<RunLoopObserver*> mObservers;
};

} // namespace platform
