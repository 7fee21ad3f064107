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
  // times Increment(); the gain for this sample. Evaluation order matches the
  // reference model bit for bit.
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

  // False once the oscillator or the gain has run off to NaN or an infinity
  // (a rate too low for the oscillator to follow), where it would stay.
  bool HasFiniteState() const;
  // Oscillator and gain as at construction; the increment stays.
  void Restart()
  {
    mSine = mCosine = mGain = 0.0;
    mStarted = 0;
  }
  // Every bit of the state and the increment equal: the two make the same gains.
  bool SameAs(const Vibrato& other) const;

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
