#include "stats/content.h"

#include <algorithm>
#include <cmath>

#include "analyser/app_logic.h"
#include "model/tree_walk.h"
#include "stats/naming.h"

void CAppLogic::resetContentStats() {
  ContentStats& c = m_content;
  c.m_nMinContentSize = 2147483647;
  c.m_nMaxContentSize = 0;
  c.m_nContentBytes = 0;
  c.m_nContentValues = 0;
  c.m_nMultiPartValues = 0;
  c.m_dMaxRepeatRatio = 0.0;
  c.m_dRepeatRatioSum = 0.0;
  c.m_dRepeatDeviation = 0.0;
}

void CAppLogic::countRepeatedValue(const COwnedString* value) {
  if (value != nullptr) countRepeatedValue(value->str().c_str());
}

void CAppLogic::countRepeatedValue(const char* text) {
  if (text == nullptr) return;
  StringHashTable<int32_t>& counts = m_content.m_repeatedValueCounts;
  StringHashEntry<int32_t>* entry = counts.lookup(text, -1);
  if (entry == nullptr) entry = counts.lookup(text, -1);
  if (entry == nullptr) return;
  entry->value = entry->value == -1 ? 1 : entry->value + 1;
}

void CAppLogic::computeRepeatRatios(CElement* element) {
  ContentStats& c = m_content;
  forEachNode(element, [&](CNode* node, int32_t) {
    double ratio = node->getRepeatRatio();
    c.m_dMaxRepeatRatio = std::max(c.m_dMaxRepeatRatio, ratio);
    c.m_dRepeatRatioSum += ratio;
  });
}

double CAppLogic::getContentMean() const {
  if (m_content.m_nContentValues == 0) return 0.0;
  return static_cast<double>(m_content.m_nContentBytes) / m_content.m_nContentValues;
}

void CAppLogic::collectEmptyNodes(CElement* element, int elements, CNodeList& list) const {
  forEachElement(element, [&](CElement* node, int32_t) {
    if (elements != 0) {
      if (node->getChildCount() == 0 && node->getValueCount() == 0) list.append(node);
      return;
    }
    for (CAttribute* attribute : node->getAttributes())
      if (attribute != nullptr && attribute->getValueCount() == 0) list.append(attribute);
  });
}

namespace {
int32_t occurrencesOf(const CNodeList& list) {
  int32_t total = 0;
  for (const CNode* node : list) total = wrapAdd(total, node->getCount());
  return total;
}
}  // namespace

int32_t CAppLogic::getNbEmptyElements() const {
  CNodeList list;
  collectEmptyNodes(m_pRoot, 1, list);
  return list.size;
}

int32_t CAppLogic::getEmptyElementOccurences() const {
  CNodeList list;
  collectEmptyNodes(m_pRoot, 1, list);
  return occurrencesOf(list);
}

void CAppLogic::listEmptyElements(CNodeList& list) const { collectEmptyNodes(m_pRoot, 1, list); }

int32_t CAppLogic::getNbEmptyAttributes() const {
  CNodeList list;
  collectEmptyNodes(m_pRoot, 0, list);
  return list.size;
}

int32_t CAppLogic::getEmptyAttributeOccurences() const {
  CNodeList list;
  collectEmptyNodes(m_pRoot, 0, list);
  return occurrencesOf(list);
}

void CAppLogic::listEmptyAttributes(CNodeList& list) const { collectEmptyNodes(m_pRoot, 0, list); }

double CAppLogic::getContentMultipleParts() const {
  if (m_stream.m_nElements == 0) return 0.0;
  return static_cast<double>(m_content.m_nMultiPartValues) / m_stream.m_nElements;
}

const char* CAppLogic::getMultiPartVerdict(double percent) {
  if (percent < 10) return "(not significant)";
  if (percent < 30) return "(significant)";
  return "(questionable)";
}

double CAppLogic::getContentDuplicationMean() const {
  if (m_pRoot == nullptr) return 0.0;
  int32_t nodes = m_pRoot->countNodes();
  if (nodes == 1) return 0.0;
  return m_content.m_dRepeatRatioSum / (nodes - 1);
}

const char* CAppLogic::getCorrelationVerdict(double percent) {
  if (percent < 10) return "(content is highly uncorrelated)";
  if (percent < 20) return "(content is somewhat uncorrelated)";
  if (percent < 35) return "(content is somewhat correlated)";
  if (percent < 50) return "(content is correlated)";
  return "(content is highly correlated)";
}

double CAppLogic::getContentDuplicationStdDev() {
  if (m_pRoot == nullptr) return 0.0;
  double mean = getContentDuplicationMean();
  double& sum = m_content.m_dRepeatDeviation;
  sum = 0.0;
  forEachNode(m_pRoot, [&](CNode* node, int32_t) { sum += std::fabs(node->getRepeatRatio() - mean); });
  int32_t nodes = m_pRoot->countNodes();
  return nodes == 1 ? 0.0 : sum / (nodes - 1);
}

void CAppLogic::getTopmostDuplicatedContent(CStringList& list) const {
  const StringHashTable<int32_t>& counts = m_content.m_repeatedValueCounts;
  StringHashIter<int32_t> cursor;
  const StringHashEntry<int32_t>* kept = nullptr;
  for (const StringHashEntry<int32_t>* entry = StringHashTable<int32_t>::iterStart(cursor, counts); entry != nullptr;
       entry = StringHashTable<int32_t>::iterNext(cursor))
    if (kept == nullptr || entry->value > kept->value) kept = entry;
  if (kept != nullptr) list.append(new COwnedString(kept->key.str().c_str()));
}
