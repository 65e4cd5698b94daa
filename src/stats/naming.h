// Name length histograms of the structure tree and the largest node count.
#pragma once

#include <cstdint>

#include "model/grow_array.h"

class CElement;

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

// 1 when the element is written with an end tag: some occurrence held text,
// or it has children. Otherwise it is taken to be an empty-element tag.
int hasEndTag(const CElement* element);

// 32-bit products and sums that wrap like the counters they come from.
inline int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
