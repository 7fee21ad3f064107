/*
 * Runs a small event loop for tests on the thread that calls Pump. Registering stores a counted
 * reference with a descriptor or a due time; Pump sleeps in poll() until a descriptor is ready or
 * the nearest timer is due, then calls back. Callbacks may change the lists, so it checks
 * registration before each call. No locks are taken, so registering and pumping belong on one
 * thread.
 */
#include "PollHostFrame.h"

#include <poll.h>

#include <algorithm>

#include "pluginterfaces/base/ustring.h"

namespace x11test {

using namespace Steinberg;

bool PollHostFrame::offersInterface(const TUID iid) const
{
  // Only a request for IRunLoop can be turned down here.
  return mOptions.offersRunLoop || !FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid);
}

tresult PLUGIN_API PollHostFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
  if (!handler || fd < 0) return kInvalidArgument;
  if (mOptions.refusesHandlers) return kResultFalse;
  // One handler may be registered for several descriptors, with an entry for each.
  mHandlers.push_back({IPtr<Linux::IEventHandler>(handler), fd});
  return kResultOk;
}

tresult PLUGIN_API PollHostFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
  const auto before = mHandlers.size();
  // Removes all entries of the handler, whatever their descriptor; an unknown handler leaves the
  // size unchanged and gets kInvalidArgument.
  mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                 [handler](const Handler& h) { return h.handler.get() == handler; }),
                  mHandlers.end());
  return mHandlers.size() != before ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API PollHostFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
  if (!handler || milliseconds == 0) return kInvalidArgument;
  if (mOptions.refusesTimers) return kResultFalse;
  const std::chrono::milliseconds interval(milliseconds);
  // The first tick comes a full interval after registration.
  mTimers.push_back({IPtr<Linux::ITimerHandler>(handler), interval, Clock::now() + interval});
  // Unregistering does not shorten this list, so it remains a record of all accepted intervals.
  mIntervals.push_back(milliseconds);
  return kResultOk;
}

tresult PLUGIN_API PollHostFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
  const auto before = mTimers.size();
  mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(),
                               [handler](const TimerEntry& t) { return t.handler.get() == handler; }),
                mTimers.end());
  return mTimers.size() != before ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API PollHostFrame::getName(Vst::String128 name)
{
  UString(name, 128).fromAscii("Corvalune X11 Test Host");
  return kResultOk;
}

tresult PLUGIN_API PollHostFrame::createInstance(TUID, TUID, void** object)
{
  if (object) *object = nullptr;
  return kResultFalse;
}

bool PollHostFrame::IsRegistered(Linux::IEventHandler* handler) const
{
  return std::any_of(mHandlers.begin(), mHandlers.end(), [handler](const Handler& h) { return h.handler.get() == handler; });
}

bool PollHostFrame::IsRegistered(Linux::ITimerHandler* handler) const
{
  return std::any_of(mTimers.begin(), mTimers.end(), [handler](const TimerEntry& t) { return t.handler.get() == handler; });
}

void PollHostFrame::Pump(int milliseconds)
{
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;)
  {
    const Clock::time_point now = Clock::now();
    if (now >= end) break;
    Clock::time_point wake = end;
    for (const TimerEntry& timer : mTimers) wake = std::min(wake, timer.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();

    std::vector<pollfd> fds;
    for (const Handler& h : mHandlers) fds.push_back({h.fd, POLLIN, 0});
    // A timer already overdue gives a negative wait, which poll() would take as no timeout at all,
    // hence the clamp to 0.
    poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait)));

    // Handlers and timers may unregister anything while they run: work on copies.
    const std::vector<Handler> handlers = mHandlers;
    // Nothing runs between building fds and taking the copy, so index i means the same handler in
    // both. The copy's reference keeps a handler alive while it unregisters itself.
    for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && IsRegistered(handlers[i].handler.get()))
        handlers[i].handler->onFDIsSet(handlers[i].fd);

    const std::vector<TimerEntry> timers = mTimers;
    for (const TimerEntry& timer : timers)
    {
      if (timer.due > Clock::now() || !IsRegistered(timer.handler.get())) continue;
      // Rearmed before the callback and counted from now, so missed ticks are not made up: a 10 ms
      // timer served 35 ms late fires once.
      for (TimerEntry& entry : mTimers)
        if (entry.handler == timer.handler) entry.due = Clock::now() + entry.interval;
      ++mTicks;
      timer.handler->onTimer();
    }
  }
}

bool PollHostFrame::PumpUntil(const std::function<bool()>& done, int milliseconds)
{
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;)
  {
    // Asked before the clock, so `done` is tested at least once even with 0 milliseconds, and once
    // more after the last Pump.
    if (done()) return true;
    if (Clock::now() >= end) return false;
    Pump(10);
  }
}

} // namespace x11test
