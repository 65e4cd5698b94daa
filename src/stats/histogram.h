// Mean and mean absolute deviation of a histogram whose slot i counts the
// occurrences of the value i (slots 0 to highWater - 1). Both are 0 for an
// empty histogram.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/grow_array.h"

// With int32Products the products i × count are formed as 32-bit integers
// (wrapping) before they are summed, as the depth mean defines them.
inline double histogramMean(const CGrowArray<int32_t>& histogram, bool int32Products) {
  double weighted = 0.0;
  double total = 0.0;
  for (int32_t i = 0; i < histogram.highWater; ++i) {
    int32_t count = histogram.getAt(i);
    weighted += int32Products ? static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(i) *
                                                                          static_cast<uint32_t>(count)))
                              : static_cast<double>(i) * count;
    total += count;
  }
  return total == 0.0 ? 0.0 : weighted / total;
}

inline double histogramMeanDeviation(const CGrowArray<int32_t>& histogram, double mean) {
  double deviation = 0.0;
  double total = 0.0;
  for (int32_t i = 0; i < histogram.highWater; ++i) {
    int32_t count = histogram.getAt(i);
    deviation += std::fabs(i - mean) * count;
    total += count;
  }
  return total == 0.0 ? 0.0 : deviation / total;
}
