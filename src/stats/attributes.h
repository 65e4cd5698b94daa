// Attributes per structure element and attribute disorder.
#pragma once

#include <cstdint>

#include "stats/unset_minimum.h"

class CElement;

class AttributeStats {
 public:
  void reset() { *this = AttributeStats{}; }

  // Raised by the start-tag handler: attributes met at another position
  // than the element first had them.
  void addDisorderedAttributes(int64_t n) { m_nDisorderedAttributes += n; }

  // The post-pass: the least and most attributes of any element below root
  // (the root included), and the attribute total over all occurrences.
  void computeAttributes(CElement* root);

  int64_t getAttributesMin() const { return m_nMinAttributes; }
  int64_t getAttributesMax() const { return m_nMaxAttributes; }
  // False while the post-pass left the minimum at its reset value.
  bool hasAttributesMin() const { return m_nMinAttributes != kUnsetMinimum; }
  // Attributes per start tag, over `elements` start tags (0 without a tree
  // or without start tags).
  double getAttributesMean(const CElement* root, int64_t elements) const;
  // Mean absolute deviation of the attributes per start tag; the working sum
  // is kept in m_dAttributeDeviation.
  double getAttributesStdDev(CElement* root, int64_t elements) const;
  // Disordered attributes over all `attributes` attributes (0 without any).
  double getAttributesDisorder(int64_t attributes) const;

 private:
  int64_t m_nMinAttributes = kUnsetMinimum;  // until an element is seen
  int64_t m_nMaxAttributes = 0;
  int64_t m_nAttributeTotal = 0;
  // A working sum only, refreshed by every getAttributesStdDev call.
  mutable double m_dAttributeDeviation = 0.0;
  int64_t m_nDisorderedAttributes = 0;
};
