// The bytes that shorter names, a flattened pattern and no indentation
// would save, as the text dump adds them up into its cumulated gain. The
// JSON figures and the batch index show the same numbers.
#pragma once

#include <cstdint>

class CAppLogic;

struct CGainFigures {
  int64_t totalSize = 0;     // structure size, taken as 1 when it is 0
  int64_t reducedSize = 0;   // structure size with the shortest names
  int64_t namingSaved = 0;   // totalSize - reducedSize
  int64_t patternSaved = 0;  // occurrences * (size - flattened size); 0 unless exactly one pattern
  int64_t indentation = 0;   // indentation bytes
  int64_t cumulated = 0;     // the three savings added
  int64_t newSize = 0;       // stream size less the cumulated saving
};

// The bytes flattening saves: occurrences × (size − flattened size), in 64
// bits (a pattern of a few bytes met a billion times passes 32).
inline int64_t patternGain(int64_t occurrences, int64_t size, int64_t flattened) {
  return occurrences * (size - flattened);
}

// Reads the analyser's last input.
CGainFigures computeGainFigures(const CAppLogic& analyser);
