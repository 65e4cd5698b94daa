// Content sizes, multiple part values and content duplication.
#pragma once

#include <cstdint>

#include "model/string_hash_table.h"

struct ContentStats {
  int32_t m_nMinContentSize = 2147483647;
  int32_t m_nMaxContentSize = 0;
  int32_t m_nContentBytes = 0;
  int32_t m_nContentValues = 0;
  int32_t m_nMultiPartValues = 0;
  double m_dMaxRepeatRatio = 0.0;
  double m_dRepeatRatioSum = 0.0;
  double m_dRepeatDeviation = 0.0;
  // Value text -> times a node found it repeated; -1 marks a fresh entry.
  // Written while values are recorded, on a thread of its own, while the
  // counters above are written by another: on cache lines of its own.
  alignas(64) StringHashTable<int32_t> m_repeatedValueCounts;
};
