// A minimal instance for driving the core directly: it implements the host
// hooks and records the calls the core makes.
#pragma once

#include <string>
#include <vector>

#include "HostlessPlugin.h"

// The hooks below append to calls instead of reaching a host, so a test can check which calls the
// core made and in what order. Protected members of the base are exposed through plain accessors.
// The log grows until a test clears it, and parameters stay untyped until InitCorvaluneParams
// runs.
class TestPlugin : public HostlessPlugin
{
public:
  explicit TestPlugin(int nParams = 7, const char* channelIO = "1-1 2-2", int nPresets = 1)
    : HostlessPlugin(nParams, channelIO, nPresets, "Corvalune", "", "Brindlewood", 0x10000,
                     FourCC("Crv1"), FourCC("Brwd"), 0, false, false, false, kAPIVST3)
  {
  }

  // For change, value is the parameter's plain value, and for perform it is the value passed in;
  // the other kinds store 0.0.
  struct Call
  {
    std::string what;
    int idx;
    double value;
    bool operator==(const Call&) const = default;
  };

  void OnParamChange(int idx) override
  {
    // The base runs first, and the value is read after it. An index without a parameter is logged
    // with 0.0.
    PluginBase::OnParamChange(idx);
    calls.push_back({"change", idx, ParamAt(idx) ? ParamAt(idx)->PlainValue() : 0.0});
  }
  void OnPresetsChanged() override { calls.push_back({"presets", 0, 0.0}); }
  void RefreshParamControls() override
  {
    calls.push_back({"refresh", 0, 0.0});
    PluginBase::RefreshParamControls();
  }

  void BeginHostEdit(int idx) override { calls.push_back({"begin", idx, 0.0}); }
  void PerformHostEdit(int idx, double value) override { calls.push_back({"perform", idx, value}); }
  void EndHostEdit(int idx) override { calls.push_back({"end", idx, 0.0}); }

  // Calls of one kind, in order.
  std::vector<Call> CallsOf(const std::string& what) const
  {
    // Returns copies, so the result stays valid after calls is cleared.
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  // The effect's seven parameters with their defaults.
  void InitCorvaluneParams()
  {
    // Default, minimum, maximum and step follow the name. Index order is also the order of the
    // doubles in a chunk.
    ParamAt(0)->InitDouble("Bass", 0.8, 0.0, 1.0, 0.01, "%", "", 1.0);
    ParamAt(1)->InitDouble("Mid", 0.4, 0.0, 1.0, 0.01, "%", "", 1.0);
    ParamAt(2)->InitDouble("Treble", 0.7, 0.0, 1.0, 0.01, "%", "", 1.0);
    ParamAt(3)->InitDouble("Speed", 0.5, 0.0, 1.0, 0.01, "%", "", 1.0);
    ParamAt(4)->InitDouble("Depth", 0.5, 0.0, 1.0, 0.01, "%", "", 1.0);
    ParamAt(5)->InitInt("Amp Bypass", 0, 0, 1, "", "");
    ParamAt(6)->InitInt("Trem Bypass", 1, 0, 1, "", "");
  }

  // Protected state the tests inspect.
  const PtrList<ChannelIO>& ChannelPairs() const { return mChannelIO; }
  const PtrList<TextBuf>& InputBusLabels() const { return mInputBusLabels; }
  const PtrList<TextBuf>& OutputBusLabels() const { return mOutputBusLabels; }
  InChannel* In(int i) const { return mInChannels.Get(i); }
  OutChannel* Out(int i) const { return mOutChannels.Get(i); }
  double** InData() { return mInData.Get(); }
  double** OutData() { return mOutData.Get(); }
  void MakeDelay(int nIn, int nOut, int delay) { CreateLatencyDelay(nIn, nOut, delay); }
  int Latency() const { return mLatency; }

  std::vector<Call> calls;
};
