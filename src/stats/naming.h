// Name length histograms of the structure tree and the largest node count.
#pragma once

#include <cstdint>

#include "model/grow_array.h"

struct NamingStats {
  // Slot L: summed counts of the nodes whose name is L bytes long.
  CGrowArray<int32_t> m_nameCountHistogram;
  // Slot L: bytes that names of length L take in the stream.
  CGrowArray<int32_t> m_nameBytesHistogram;
  // Largest count of any node: the pattern's occurrences.
  int32_t m_nMaxCount = 0;
};

// Length of the reduced name given to node number k of the walk.
int32_t reducedNameLength(int32_t k);
