// Indentation, surplus spaces inside tags, and namespace prefixes.
#pragma once

#include <cstdint>

#include "model/string_list.h"

class SpacingStats {
 public:
  SpacingStats() = default;
  ~SpacingStats() { clearPrefixes(); }
  SpacingStats(const SpacingStats&) = delete;
  SpacingStats& operator=(const SpacingStats&) = delete;

  // The counts to 0; the prefixes stay until clearPrefixes.
  void reset();
  // Forgets the prefixes of the previous input.
  void clearPrefixes() { destroyStringList(m_prefixes); }

  void addIndentation(int64_t n) { m_nIndentation += n; }
  void addAttributeSpacing(int64_t n) { m_nAttributeSpacing += n; }
  // A name with a colon: its prefix is counted (xmlns excepted) and kept in
  // order of first use.
  void countNamespacePrefix(const char* name);

  int64_t getIndentation() const { return m_nIndentation; }
  int64_t getAttributeSpacing() const { return m_nAttributeSpacing; }
  int64_t getNbTotalNamespaces() const { return m_prefixes.size; }
  // Prefixed names over all the element and attribute names met.
  double getNamespacesRatio(int64_t elements, int64_t attributes) const;
  // Appends a copy of each prefix in order of first use; the caller owns them.
  void listNamespaces(CStringList& list) const;

 private:
  int64_t m_nIndentation = 0;
  // Surplus spaces between attributes, counted by the raw markup scanner.
  int64_t m_nAttributeSpacing = 0;
  // Names (one per occurrence) with a prefix other than xmlns.
  int64_t m_nPrefixedNames = 0;
  // Distinct prefixes in order of first use; owned.
  CStringList m_prefixes;
};
