// Mean and mean absolute deviation of a histogram whose slot i counts the
// occurrences of the value i (slots 0 to highWater - 1). Both are 0 for an
// empty histogram.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/grow_array.h"

// Each product i × count is formed in 64 bits before it joins the sum.
inline double histogramMean(const CGrowArray<int64_t>& histogram) {
  double weighted = 0.0;
  double total = 0.0;
  for (int32_t i = 0; i < histogram.highWater; ++i) {
    int64_t count = histogram.getAt(i);
    weighted += static_cast<double>(i * count);
    total += static_cast<double>(count);
  }
  return total == 0.0 ? 0.0 : weighted / total;
}

inline double histogramMeanDeviation(const CGrowArray<int64_t>& histogram, double mean) {
  double deviation = 0.0;
  double total = 0.0;
  for (int32_t i = 0; i < histogram.highWater; ++i) {
    int64_t count = histogram.getAt(i);
    deviation += std::fabs(i - mean) * static_cast<double>(count);
    total += static_cast<double>(count);
  }
  return total == 0.0 ? 0.0 : deviation / total;
}
