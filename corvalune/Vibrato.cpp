#include "corvalune/Vibrato.h"

#include <cmath>

void Vibrato::Calc(double sampleRate)
{
  double fs = std::trunc(sampleRate);
  if (!(fs >= 1.0)) fs = 1.0;  // also NaN
  if (fs > 192000.0) fs = 192000.0;
  // About 0.001425 at 44100 Hz; the clamps above keep fs from being zero.
  mIncrement = 62.83185307179586 / fs;
}

bool Vibrato::HasStateInReach() const
{
  // Written so that NaN counts as beyond.
  return std::fabs(mSine) <= kStateBound && std::fabs(mCosine) <= kStateBound && std::fabs(mGain) <= kStateBound;
}
