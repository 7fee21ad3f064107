// The preamp waveshaper: -30 dB input gain, then linear interpolation in the
// transfer curve of the sample's sign.
#pragma once

#include <cmath>

#include "corvalune/ShaperTables.h"

inline double ShapeSample(double x)
{
  // The two curves share their geometry, so it is read as constants; only the
  // data follows the sign.
  static_assert(umberlinef_table.low == umberlinef_neg_table.low &&
                umberlinef_table.inverseStep == umberlinef_neg_table.inverseStep &&
                umberlinef_table.size == umberlinef_neg_table.size);
  constexpr double low = umberlinef_table.low;
  constexpr double inverseStep = umberlinef_table.inverseStep;
  constexpr int last = umberlinef_table.size - 1;

  const double v = x * 0.03162277660168379;  // 10^(-30/20)
  // The sign bit picks the curve, so -0.0 reads the negative one. It indexes
  // rather than branches: noise changes sign at random.
  static constexpr const float* kCurves[2] = {umberlinef_table.data, umberlinef_neg_table.data};
  const float* data = kCurves[std::signbit(x)];
  const double p = (std::fabs(v) - low) * inverseStep;

  double y;
  if (p < static_cast<double>(last))  // compared before truncating: p may not fit an int
  {
    const int i = static_cast<int>(p);
    const double f = p - i;
    y = static_cast<double>(data[i + 1]) * f + (1 - f) * static_cast<double>(data[i]);
  }
  else if (std::isnan(x))
  {
    y = data[0];
  }
  else
  {
    y = data[last];
  }
  return std::copysign(std::fabs(y), v);
}
