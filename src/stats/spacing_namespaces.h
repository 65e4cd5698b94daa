// Indentation, surplus spaces inside tags, and namespace prefixes.
#pragma once

#include <cstdint>

#include "model/string_list.h"

struct SpacingStats {
  int32_t m_nIndentation = 0;
  // Surplus spaces between attributes, counted by the raw markup scanner.
  int32_t m_nAttributeSpacing = 0;
  // Names (one per occurrence) with a prefix other than xmlns.
  int32_t m_nPrefixedNames = 0;
  // Distinct prefixes in order of first use; owned.
  CStringList m_prefixes;
};
