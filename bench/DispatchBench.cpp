// Cost of the per-block dispatch around a trivial hook: connections, attaches
// (with widening and narrowing in the 32-bit form) and ProcessBuffers.
#include <benchmark/benchmark.h>

#include <vector>

#include "HostlessPlugin.h"

namespace {

// Runs a host's per-block cycle on a plug-in with no host behind it: RunBlocks connects and
// attaches two input and two output buffers, then ProcessBuffers leads to
// BenchPlugin::ProcessBlock. That hook takes doubles only, so the gap between the float and double
// runs is the price of sample conversion. Buffers are allocated before the timed loop.
constexpr int kFrames = 512;

class BenchPlugin : public HostlessPlugin
{
public:
  BenchPlugin()
    : HostlessPlugin(7, "1-1 2-2", 1, "Corvalune", "", "Brindlewood", 0x10000, FourCC("Crv1"),
                     FourCC("Brwd"), 0, false, false, false, kAPIVST3)
  {
    SetInputChannelConnections(0, 2, true);
    SetOutputChannelConnections(0, 2, true);
    SetBlockSize(kFrames);
  }

  // Trivial hook: one gain, so the dispatch dominates.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < nFrames; ++s) outputs[c][s] = inputs[c][s] * 0.5;
  }

};

template <class T>
void RunBlocks(benchmark::State& state)
{
  BenchPlugin plug;
  std::vector<T> in0(kFrames, T(0.25)), in1(kFrames, T(-0.25)), out0(kFrames), out1(kFrames);
  T* ins[2] = {in0.data(), in1.data()};
  T* outs[2] = {out0.data(), out1.data()};
  for (auto _ : state)
  {
    // Connections are renewed inside the loop so their cost counts, each before its attach.
    plug.SetInputChannelConnections(0, 2, true);
    plug.AttachInputBuffers(0, 2, ins, kFrames);
    plug.SetOutputChannelConnections(0, 2, true);
    plug.AttachOutputBuffers(0, 2, outs);
    plug.ProcessBuffers(T(0), kFrames);
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
    benchmark::ClobberMemory();
  }
  // One item is a whole block, so the rate reads as blocks, not frames, per second.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per 512-frame stereo block");
}

void BM_Dispatch64(benchmark::State& state) { RunBlocks<double>(state); }
void BM_Dispatch32(benchmark::State& state) { RunBlocks<float>(state); }

} // namespace

BENCHMARK(BM_Dispatch64);
BENCHMARK(BM_Dispatch32);
