// The two transfer curves of the preamp waveshaper: one for inputs whose sign
// bit is clear, one for inputs whose sign bit is set.
#pragma once

#include <cstdint>

struct ShaperTable
{
  float low;           // scaled input magnitude at index 0
  float endValue;      // not read by the lookup
  float inverseStep;   // entries per unit of scaled input magnitude
  int32_t size;        // number of entries
  float data[200];     // the curve at scaled magnitudes low + index / inverseStep
};

// umberlinef_table and umberlinef_neg_table, as constant expressions.
#include "corvalune/ShaperCurves.h"
