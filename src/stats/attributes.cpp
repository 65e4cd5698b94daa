#include "stats/attributes.h"

#include <algorithm>
#include <cmath>

#include "analyser/app_logic.h"
#include "model/tree_walk.h"
#include "stats/naming.h"

void CAppLogic::computeAttributes(CElement* element) {
  AttributeStats& a = m_attributeStats;
  forEachElement(element, [&](CElement* node, int32_t) {
    int32_t count = node->getAttributeCount();
    a.m_nMinAttributes = std::min(a.m_nMinAttributes, count);
    a.m_nMaxAttributes = std::max(a.m_nMaxAttributes, count);
    a.m_nAttributeTotal = wrapAdd(a.m_nAttributeTotal, wrapMul(count, node->getCount()));
  });
}

double CAppLogic::getAttributesMean() const {
  if (m_pRoot == nullptr || m_stream.m_nElements == 0) return 0.0;
  return static_cast<double>(m_attributeStats.m_nAttributeTotal) / m_stream.m_nElements;
}

double CAppLogic::getAttributesStdDev() {
  if (m_pRoot == nullptr) return 0.0;
  double mean = getAttributesMean();
  double& sum = m_attributeStats.m_dAttributeDeviation;
  sum = 0.0;
  forEachElement(m_pRoot, [&](CElement* node, int32_t) {
    sum += std::fabs(node->getAttributeCount() - mean) * node->getCount();
  });
  return m_stream.m_nElements == 0 ? 0.0 : sum / m_stream.m_nElements;
}

double CAppLogic::getAttributesDisorder() const {
  if (m_stream.m_nAttributes == 0) return 0.0;
  return static_cast<double>(m_attributeStats.m_nDisorderedAttributes) / m_stream.m_nAttributes;
}
