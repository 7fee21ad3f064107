// The preamp waveshaper: -30 dB input gain, then linear interpolation in the
// transfer curve of the sample's sign.
#pragma once

#include <cmath>

#include "corvalune/ShaperTables.h"

inline double ShapeSample(double x)
{
  const double v = x * 0.03162277660168379;  // 10^(-30/20)
  // The sign bit picks the curve, so -0.0 reads the negative one.
  const ShaperTable& table = std::signbit(x) ? umberlinef_neg_table : umberlinef_table;
  const double p = (std::fabs(v) - static_cast<double>(table.low)) * static_cast<double>(table.inverseStep);
  const int last = table.size - 1;

  double y;
  if (std::isnan(x))
    y = table.data[0];
  else if (p >= static_cast<double>(last))  // compared before truncating: p may not fit an int
    y = table.data[last];
  else
  {
    const int i = static_cast<int>(p);
    const double f = p - i;
    y = static_cast<double>(table.data[i + 1]) * f + (1 - f) * static_cast<double>(table.data[i]);
  }
  return std::copysign(std::fabs(y), v);
}
