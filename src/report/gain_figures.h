// The bytes that shorter names, a flattened pattern and no indentation
// would save, as the text dump adds them up into its cumulated gain. The
// JSON figures and the batch index show the same numbers.
#pragma once

#include <cstdint>

class CAppLogic;

struct CGainFigures {
  int32_t totalSize = 0;     // structure size, taken as 1 when it is 0
  int32_t reducedSize = 0;   // structure size with the shortest names
  int32_t namingSaved = 0;   // totalSize - reducedSize
  int32_t patternSaved = 0;  // occurrences * (size - flattened size); 0 unless exactly one pattern
  int32_t indentation = 0;   // indentation bytes
  int32_t cumulated = 0;     // the three savings added (32 bits, as the counters wrap)
  int32_t newSize = 0;       // stream size less the cumulated saving
};

// Reads the analyser's last input; walks the tree once for the reduced size.
CGainFigures computeGainFigures(const CAppLogic& analyser);
