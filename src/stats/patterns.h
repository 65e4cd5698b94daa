// The repeated record structure (the pattern).
#pragma once

#include <cstdint>

struct PatternStats {
  int32_t m_nPatterns = 0;
};
