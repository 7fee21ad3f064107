// The test host's side of a view on Linux: the IPlugFrame it sets on the view
// and the run loop it offers there, a small IRunLoop over poll() on the
// registered descriptors and timers, pumped by the test on its own thread.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "HostObject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace x11test {

// What the host offers, and what it refuses.
struct HostOptions
{
  bool offersRunLoop = true;
  bool refusesTimers = false;
  bool refusesHandlers = false;
};

class PollHostFrame
  : public testhost::HostObject<PollHostFrame, Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop,
                                Steinberg::Vst::IHostApplication>
{
public:
  using Options = HostOptions;
  explicit PollHostFrame(Options options = Options()) : mOptions(options) {}

  // The object as a plain FUnknown (as a host context, say).
  Steinberg::FUnknown* unknown() { return static_cast<Steinberg::IPlugFrame*>(this); }

  // IPlugFrame
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*) override
  {
    return Steinberg::kResultFalse;
  }
  // IRunLoop
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;
  // IHostApplication, so the frame can also serve as a host context.
  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** object) override;

  // Serves descriptors and timers for about `milliseconds`.
  void Pump(int milliseconds);
  // Pumps until `done` holds or `milliseconds` pass; answers whether it held.
  bool PumpUntil(const std::function<bool()>& done, int milliseconds = 2000);

  int TimerCount() const { return static_cast<int>(mTimers.size()); }
  int HandlerCount() const { return static_cast<int>(mHandlers.size()); }
  const std::vector<Steinberg::Linux::TimerInterval>& TimerIntervals() const { return mIntervals; }
  int TimerTicks() const { return mTicks; }

protected:
  bool offersInterface(const Steinberg::TUID iid) const override;

private:
  using Clock = std::chrono::steady_clock;
  struct Handler
  {
    Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
    int fd;
  };
  struct TimerEntry
  {
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };
  bool IsRegistered(Steinberg::Linux::IEventHandler* handler) const;
  bool IsRegistered(Steinberg::Linux::ITimerHandler* handler) const;

  Options mOptions;
  std::vector<Handler> mHandlers;
  std::vector<TimerEntry> mTimers;
  std::vector<Steinberg::Linux::TimerInterval> mIntervals;
  int mTicks = 0;
};

} // namespace x11test
