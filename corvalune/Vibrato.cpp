#include "corvalune/Vibrato.h"

#include <cmath>

void Vibrato::Calc(double sampleRate)
{
  double fs = std::trunc(sampleRate);
  if (!(fs >= 1.0)) fs = 1.0;  // also NaN
  if (fs > 192000.0) fs = 192000.0;
  mIncrement = 62.83185307179586 / fs;
}

// Evaluation order matches the reference model bit for bit.
double Vibrato::Process(double x, double speed, double depth)
{
  const double k = speed * mIncrement;
  mSine = (0 - mCosine) * k + mSine;
  mCosine = ((k * mSine + mCosine) + 1) - mStarted;
  double m = (mCosine + 1) * 0.5;
  if (!(m >= 0)) m = 0;  // also NaN
  const double t = ((m * 0.98 + (-0.98)) * depth) + 1;
  mGain = t * 0.007000000000000006 + mGain * 0.993;
  mStarted = 1;
  return (x * (1 + mGain)) * 0.5011872336272722;  // -6 dB
}

bool Vibrato::HasFiniteState() const
{
  return std::isfinite(mSine) && std::isfinite(mCosine) && std::isfinite(mGain);
}
