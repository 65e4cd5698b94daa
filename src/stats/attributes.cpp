/*
 * Works out attribute figures by walking the tree. computeAttributes has to run once after reset
 * and before the mean or deviation is read, since a second run would add the total again. The
 * minimum and maximum take each element once, while the total and deviation weight it by its
 * count.
 */
#include "stats/attributes.h"

#include <algorithm>
#include <cmath>

#include "model/tree_walk.h"

void AttributeStats::computeAttributes(CElement* root) {
  forEachElement(root, [&](CElement* node, int32_t) {
    int64_t count = node->getAttributeCount();
    m_nMinAttributes = std::min(m_nMinAttributes, count);
    m_nMaxAttributes = std::max(m_nMaxAttributes, count);
    // An element with 3 attributes and a count of 5 adds 15.
    m_nAttributeTotal += count * node->getCount();
  });
}

double AttributeStats::getAttributesMean(const CElement* root, int64_t elements) const {
  if (root == nullptr || elements == 0) return 0.0;
  return static_cast<double>(m_nAttributeTotal) / static_cast<double>(elements);
}

double AttributeStats::getAttributesStdDev(CElement* root, int64_t elements) const {
  if (root == nullptr) return 0.0;
  double mean = getAttributesMean(root, elements);
  double& sum = m_dAttributeDeviation;
  // The sum is a member, so it must restart here or earlier calls would add to it.
  sum = 0.0;
  forEachElement(root, [&](CElement* node, int32_t) {
    sum += std::fabs(node->getAttributeCount() - mean) * static_cast<double>(node->getCount());
  });
  return elements == 0 ? 0.0 : sum / static_cast<double>(elements);
}

double AttributeStats::getAttributesDisorder(int64_t attributes) const {
  if (attributes == 0) return 0.0;
  return static_cast<double>(m_nDisorderedAttributes) / static_cast<double>(attributes);
}
