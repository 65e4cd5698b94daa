// Counters raised while the input is read and parsed, and the depth
// histogram kept by the start-tag handler.
#pragma once

#include <cstdint>

#include "model/grow_array.h"

struct StreamCounters {
  int32_t m_nStreamSize = 0;
  int32_t m_bFullStream = 0;
  int32_t m_nLineFeeds = 0;
  int32_t m_nElements = 0;
  int32_t m_nAttributes = 0;
  int32_t m_nComments = 0;
  int32_t m_nCommentBytes = 0;
  int32_t m_nCDataSections = 0;
  int32_t m_nCDataBytes = 0;
  int32_t m_nPInstructions = 0;
  int32_t m_bInCData = 0;
  int32_t m_nDepth = 0;
  // Slot d: start tags at level d + 1; highWater: the number of levels seen.
  CGrowArray<int32_t> m_depthHistogram;
};
