#include "corvalune/VessaTone.h"

#include <cmath>

void VessaTone::Calc(double sampleRate)
{
  double fs = std::trunc(sampleRate);
  if (!(fs >= 1.0)) fs = 1.0;  // also NaN
  if (fs > 192000.0) fs = 192000.0;
  c1 = fs + fs;
  // The square is taken in single precision on purpose: the filter's sound
  // depends on it (at 44.1 kHz it falls 64 below the exact square).
  const float c1f = static_cast<float>(c1);
  const float squared = c1f * c1f;
  c2 = static_cast<double>(squared);
  c3 = c1 * 3;
}

// The expressions are evaluated exactly as grouped and ordered here: the
// coefficients, and so the filter's output, are defined to the bit by them; do
// not refactor them.
ToneCoefficients VessaTone::Coefficients(double T, double B, double M) const
{
  const double L = std::exp((B - 1) * 3.4);
  const double q = 3.059375000000001e-07 * M;
  const double a1 = (0.00055 * M + 0.005562500000000001 * L) + 0.005018750000000001;
  const double a2 = (1.2718750000000003e-05 * L + ((3.0593750000000007e-06 * L - 8.696875000000003e-07) - q) * M)
                    + 1.5468750000000003e-06;
  const double r = 2.646875e-10 * L - 2.6468750000000002e-11 * M;
  const double a3 = ((r - 4.915625000000001e-11) * M + 7.5625e-10 * L) + 7.562500000000001e-11;
  const double b1 = ((6.25e-05 * T + 0.00055 * M) + 0.005562500000000001 * L) + 0.00055625;
  const double b2 = ((3.0593750000000007e-06 * M + 6.1875e-07) * L + ((3.403125000000001e-07 - q) * M + 2.75e-07 * T))
                    + 6.1875e-08;
  const double b3 = ((7.562500000000001e-11 - 7.562500000000001e-11 * M) + 7.5625e-10 * L) * T
                    + (r + 2.6468750000000002e-11) * M;

  ToneCoefficients k;
  const double A0 = ((c1 * a3 + a2) * c2 + a1 * c1) + 1;
  k.E = 1 / (0 - A0);
  k.A1 = (a3 * c3 + a2) * c2 - (3 + a1 * c1);
  k.A2 = ((a2 - a3 * c3) * c2 + a1 * c1) - 3;
  k.A3 = ((c1 * a3 - a2) * c2 + a1 * c1) - 1;

  const double N = (0 - b1) * c1;
  k.B0 = N - (c1 * b3 + b2) * c2;
  k.B1 = (b3 * c3 + b2) * c2 + N;
  k.B2 = (b2 - b3 * c3) * c2 + b1 * c1;
  k.B3 = (c1 * b3 - b2) * c2 + b1 * c1;
  return k;
}

bool VessaTone::HasStateInReach() const
{
  // Written so that NaN counts as beyond.
  return std::fabs(w1) <= kStateBound && std::fabs(w2) <= kStateBound && std::fabs(w3) <= kStateBound;
}
