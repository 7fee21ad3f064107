// Per stereo frame: the tone stack (two VessaTone::Process), the tremolo (two
// Vibrato::Process) and the whole chain (Corvalune::ProcessBlock).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "corvalune/Corvalune.h"
#include "corvalune/VessaTone.h"
#include "corvalune/Vibrato.h"

namespace {

// Times the audio code at three levels, each iteration covering 512 stereo frames, so the
// per-frame figures from ReportPerFrame can be set side by side. Test signals are computed before
// the timed loops, which keeps std::sin out of the results. The two stage benchmarks give each
// channel its own object and call Calc with the sample rate before the first Process.
constexpr int kFrames = 512;

std::vector<double> TestSignal(double amplitude, double rate)
{
  std::vector<double> signal(kFrames);
  // The rate is in radians per sample: 0.01 at 48 kHz is about 76 Hz.
  for (int i = 0; i < kFrames; ++i) signal[i] = amplitude * std::sin(rate * i);
  return signal;
}

// Time per stereo frame, shown with an SI prefix ("12.3n" is 12.3 ns).
void ReportPerFrame(benchmark::State& state)
{
  // kIsRate divides the frame total by elapsed time and kInvert flips that into seconds per frame:
  // 5.12 us per iteration gives 5.12 us / 512 = 10 ns.
  state.counters["per_frame"] = benchmark::Counter(
    static_cast<double>(state.iterations()) * kFrames,
    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ToneStackStereo(benchmark::State& state)
{
  VessaTone left, right;
  left.Calc(48000.0);
  right.Calc(48000.0);
  const std::vector<double> inL = TestSignal(0.3, 0.01), inR = TestSignal(0.2, 0.017);
  for (auto _ : state)
  {
    for (int i = 0; i < kFrames; ++i)
    {
      // Marking the returned sample as used stops the compiler from dropping the call.
      benchmark::DoNotOptimize(left.Process(inL[i], 0.7, 0.8, 0.4));
      benchmark::DoNotOptimize(right.Process(inR[i], 0.7, 0.8, 0.4));
    }
  }
  ReportPerFrame(state);
}
BENCHMARK(BM_ToneStackStereo);

void BM_TremoloStereo(benchmark::State& state)
{
  Vibrato left, right;
  left.Calc(48000.0);
  right.Calc(48000.0);
  const std::vector<double> inL = TestSignal(0.3, 0.01), inR = TestSignal(0.2, 0.017);
  for (auto _ : state)
  {
    for (int i = 0; i < kFrames; ++i)
    {
      benchmark::DoNotOptimize(left.Process(inL[i], 0.5, 0.5));
      benchmark::DoNotOptimize(right.Process(inR[i], 0.5, 0.5));
    }
  }
  ReportPerFrame(state);
}
BENCHMARK(BM_TremoloStereo);

// Arg 0: defaults (amp on, tremolo bypassed); arg 1: amp and tremolo on.
void BM_ProcessBlock(benchmark::State& state)
{
  Corvalune* plug = new Corvalune(InstanceInfo{});
  // Runs OnParamChange for each parameter before the first block, so the defaults are announced
  // outside the timing.
  for (int i = 0; i < plug->ParamCount(); ++i) plug->OnParamChange(i);
  if (state.range(0) == 1) plug->ParamAt(Corvalune::kTremoloBypass)->SetPlainValue(0.0);

  std::vector<double> inL = TestSignal(20.0, 0.01), inR = TestSignal(8.0, 0.017);
  std::vector<double> outL(kFrames), outR(kFrames);
  double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {outL.data(), outR.data()};
  for (auto _ : state)
  {
    plug->ProcessBlock(inputs, outputs, kFrames);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
  }
  ReportPerFrame(state);
  plug->release();
}
BENCHMARK(BM_ProcessBlock)->Arg(0)->Arg(1);

} // namespace
