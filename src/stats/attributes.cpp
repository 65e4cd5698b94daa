#include "stats/attributes.h"

#include <algorithm>
#include <cmath>

#include "model/tree_walk.h"
#include "stats/wrapping.h"

void AttributeStats::computeAttributes(CElement* root) {
  forEachElement(root, [&](CElement* node, int32_t) {
    int32_t count = node->getAttributeCount();
    m_nMinAttributes = std::min(m_nMinAttributes, count);
    m_nMaxAttributes = std::max(m_nMaxAttributes, count);
    m_nAttributeTotal = wrapAdd(m_nAttributeTotal, wrapMul(count, node->getCount()));
  });
}

double AttributeStats::getAttributesMean(const CElement* root, int32_t elements) const {
  if (root == nullptr || elements == 0) return 0.0;
  return static_cast<double>(m_nAttributeTotal) / elements;
}

double AttributeStats::getAttributesStdDev(CElement* root, int32_t elements) const {
  if (root == nullptr) return 0.0;
  double mean = getAttributesMean(root, elements);
  double& sum = m_dAttributeDeviation;
  sum = 0.0;
  forEachElement(root, [&](CElement* node, int32_t) {
    sum += std::fabs(node->getAttributeCount() - mean) * node->getCount();
  });
  return elements == 0 ? 0.0 : sum / elements;
}

double AttributeStats::getAttributesDisorder(int32_t attributes) const {
  if (attributes == 0) return 0.0;
  return static_cast<double>(m_nDisorderedAttributes) / attributes;
}
