// An instance with no host behind it: every host hook of the instance base
// answers as if nothing were listening. Tests and benchmarks derive from it
// and override what they observe.
#pragma once

#include <mutex>
#include <thread>

#include "framework/core/PluginBase.h"

class HostlessPlugin : public PluginBase
{
public:
  using PluginBase::PluginBase;

  void BeginHostEdit(int) override {}
  void PerformHostEdit(int, double) override {}
  void EndHostEdit(int) override {}
  void NotifyHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 120.0; }
  void GetTimeSig(int* numerator, int* denominator) override
  {
    if (numerator) *numerator = 4;
    if (denominator) *denominator = 4;
  }
  void GetTime(TimeInfo*) override {}
  void ResizeEditor(int, int) override {}
  bool SendMidi(MidiMessage*) override { return false; }
};

// True when another thread holds the instance lock (a recursive lock always
// admits its own holder, so the probe runs on a thread of its own).
inline bool HeldByAnotherThread(PluginBase& plug)
{
  bool taken = false;
  std::thread probe([&] { taken = PluginBase::InstanceLock(&plug, std::try_to_lock).OwnsLock(); });
  probe.join();
  return !taken;
}
