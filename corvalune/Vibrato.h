// The tremolo: a recursive (coupled-form) sine oscillator whose smoothed
// output modulates the gain, 10 Hz per unit of speed. The gain depends on the
// oscillator alone, so two channels whose oscillators agree can share one.
#pragma once

#include <cstdint>

class Vibrato
{
public:
  Vibrato() = default;

  // Sets the oscillator increment for the rate; leaves oscillator and gain alone.
  void Calc(double sampleRate);

  // One step of the oscillator and the gain smoother, with the step k = speed
  // times Increment(); the gain for this sample. Evaluated exactly in this
  // order, which defines the tremolo's output to the bit.
  double NextGain(double k, double depth)
  {
    mSine = (0 - mCosine) * k + mSine;
    mCosine = ((k * mSine + mCosine) + 1) - mStarted;
    double m = (mCosine + 1) * 0.5;
    if (!(m >= 0)) m = 0;  // also NaN
    const double t = ((m * 0.98 + (-0.98)) * depth) + 1;
    mGain = t * 0.007000000000000006 + mGain * 0.993;
    mStarted = 1;
    return mGain;
  }
  // A sample through the gain of its step.
  static double Modulate(double x, double gain) { return (x * (1 + gain)) * 0.5011872336272722; }  // -6 dB
  // One sample; speed 0.01..1, depth 0..2.
  double Process(double x, double speed, double depth) { return Modulate(x, NextGain(speed * mIncrement, depth)); }

  // The largest magnitude of the oscillator's and the gain's values in a
  // stable run at a sound rate (a whole rate of 32 Hz up, where the step k is
  // below 2 at every speed). At one step the recursion keeps
  // s^2 + c^2 - k*s*c at 1, its value from the first sample, so s and c stay
  // within 1 / sqrt(1 - k^2/4): 1.0000002 at 48 kHz, 5.26 at 32 Hz with speed
  // 1, the widest orbit. A change of speed or rate leaves s and c where they
  // are, on the orbit of the new step, which from any point of an orbit of a
  // sound rate is at most 7.4 wide (a slow step changed to the widest). The gain
  // follows its target, which with c inside that lies between -0.96 and 7.3.
  // So 8 holds every stable run; a rate at which the oscillator cannot follow
  // leaves it within a few samples, and so do repeated speed changes timed to
  // the oscillator's phase, which can pump it without bound.
  static constexpr double kStateBound = 8.0;

  // False once the oscillator or the gain lies beyond kStateBound (NaN
  // included), from where it would never come back.
  bool HasStateInReach() const;
  // Oscillator and gain as at construction; the increment stays.
  void Restart()
  {
    mSine = mCosine = mGain = 0.0;
    mStarted = 0;
  }

  double Increment() const { return mIncrement; }
  double Sine() const { return mSine; }
  double Cosine() const { return mCosine; }
  double Gain() const { return mGain; }
  int32_t Started() const { return mStarted; }

private:
  double mIncrement = 0.0;  // 20 pi / fs
  double mSine = 0.0;
  double mCosine = 0.0;
  double mGain = 0.0;
  int32_t mStarted = 0;     // 0 until the first sample: starts the cosine at 1
};
