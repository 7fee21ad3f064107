// What the signal chain can put out, whatever came before: at a rate the
// tremolo follows, from inputs within ±1, starting from any state inside the
// bounds beyond which its stages restart. A block that puts out more (or NaN)
// has a stage running away. The bound is loose on purpose: it holds for every
// state a stage may start a block with, not only for those a run leads to.
#pragma once

#include "corvalune/ShaperTables.h"
#include "corvalune/VessaTone.h"
#include "corvalune/Vibrato.h"

namespace chainbounds {

// The first whole rate at which the tremolo's step, 20 pi x speed / rate,
// stays below 2 at every speed.
constexpr double kLowestSoundRate = 32.0;

// The waveshaper's largest output, whatever its input: the tone stack never
// sees more.
constexpr double CurvePeak(const ShaperTable& table)
{
  double peak = 0.0;
  for (const float value : table.data)
    peak = value > peak ? value : -value > peak ? -value : peak;
  return peak;
}
constexpr double kShaperPeak = CurvePeak(umberlinef_table) > CurvePeak(umberlinef_neg_table)
                                 ? CurvePeak(umberlinef_table)
                                 : CurvePeak(umberlinef_neg_table);

// The tone stack's recursion at any sound rate and knob setting, each above
// its largest value (all at 192 kHz with treble 0, bass and mid 1; tests/dsp
// checks them): the sum of magnitudes of the feedback part's impulse response
// (7.53e6); how far that part alone can carry its memory, the largest row sum
// of any power of its transition matrix (1.11e4); the sum of magnitudes of
// the normalised feedforward coefficients (7.69).
constexpr double kToneFeedbackSum = 8e6;
constexpr double kToneMemoryGrowth = 1.2e4;
constexpr double kToneFeedforwardSum = 8.0;
constexpr double kToneGain = 70.79457843841381;  // +37 dB

// Within a block the memory stays within what it starts with, carried by the
// feedback, plus what the waveshaper drives into it; each output sums four of
// its values.
constexpr double kToneMemoryPeak = kToneMemoryGrowth * VessaTone::kStateBound + kShaperPeak * kToneFeedbackSum;
constexpr double kToneOutputPeak = kToneGain * kToneFeedforwardSum * kToneMemoryPeak;

// The oscillator starts a block with s and c within the bound S; at a step k
// below 2 its orbit is then at most 2 S / sqrt(2 - k) wide, 83.8 at 32 Hz with
// speed 1 (sqrt(2 - 20 pi / 32) = 0.19106). The gain keeps between -S and the
// largest target, 1 + 0.98 x depth x (m - 1) with depth up to 2 and m up to
// (orbit + 1) / 2.
constexpr double kOrbitPeak = 2 * Vibrato::kStateBound / 0.191;
constexpr double kTargetPeak = 1 + 0.98 * 2 * ((kOrbitPeak + 1) / 2 - 1);
constexpr double kTremoloGainPeak =
  (1 + (kTargetPeak > Vibrato::kStateBound ? kTargetPeak : Vibrato::kStateBound)) * 0.5011872336272722;

// The amp section puts out the tone stack's output or the input (within 1);
// the tremolo scales that or passes it on.
constexpr double kChainOutputBound = kToneOutputPeak * kTremoloGainPeak;

constexpr bool TremoloFollows(double sampleRate)
{
  return sampleRate >= kLowestSoundRate;  // a rate counts by its whole part
}

}  // namespace chainbounds
