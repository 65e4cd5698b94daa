// Attributes per structure element and attribute disorder.
#pragma once

#include <cstdint>

struct AttributeStats {
  int32_t m_nMinAttributes = 2147483647;
  int32_t m_nMaxAttributes = 0;
  int32_t m_nAttributeTotal = 0;
  double m_dAttributeDeviation = 0.0;
  int32_t m_nDisorderedAttributes = 0;
};
