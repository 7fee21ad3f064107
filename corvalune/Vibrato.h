// The tremolo: a recursive (coupled-form) sine oscillator whose smoothed
// output modulates the gain, 10 Hz per unit of speed.
#pragma once

#include <cstdint>

class Vibrato
{
public:
  Vibrato() = default;

  // Sets the oscillator increment for the rate; leaves oscillator and gain alone.
  void Calc(double sampleRate);
  // One sample; speed 0.01..1, depth 0..2.
  double Process(double x, double speed, double depth);
  // False once the oscillator or the gain has run off to NaN or an infinity
  // (a rate too low for the oscillator to follow), where it would stay.
  bool HasFiniteState() const;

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
