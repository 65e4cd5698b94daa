#include "stats/naming.h"

#include <algorithm>

#include "analyser/app_logic.h"
#include "stats/histogram.h"
#include "model/tree_walk.h"

namespace {
int32_t nameLength(const CNode* node) { return static_cast<int32_t>(node->getNameLength()); }

void addToSlot(CGrowArray<int32_t>& histogram, int32_t length, int32_t n) {
  if (length < 0) return;
  histogram.setAtGrow(length, wrapAdd(histogram.getAt(length), n));
}
}  // namespace

int32_t reducedNameLength(int32_t k) { return k < 26 ? 1 : 2 + (k - 26) / 36; }

int hasEndTag(const CElement* element) { return element->getHasValue() == 1 || element->getChildCount() > 0; }

void CAppLogic::resetStructureStats() {
  m_naming.m_nameCountHistogram.clear();
  m_naming.m_nameBytesHistogram.clear();
  m_naming.m_nMaxCount = 0;
  m_attributeStats = AttributeStats{};
}

void CAppLogic::addNameCount(int32_t length, int32_t n) { addToSlot(m_naming.m_nameCountHistogram, length, n); }

void CAppLogic::addNameBytes(int32_t length, int32_t n) { addToSlot(m_naming.m_nameBytesHistogram, length, n); }

void CAppLogic::computeNaming(CElement* element) {
  forEachElement(element, [&](CElement* node, int32_t) {
    int32_t length = nameLength(node);
    int32_t count = node->getCount();
    m_naming.m_nMaxCount = std::max(m_naming.m_nMaxCount, count);
    node->setMarked(0);
    addNameCount(length, count);
    int32_t bytes = wrapMul(count, length);
    addNameBytes(length, hasEndTag(node) ? wrapMul(bytes, 2) : bytes);
    for (CAttribute* attribute : node->getAttributes()) {
      if (attribute == nullptr) continue;
      int32_t attributeLength = nameLength(attribute);
      int32_t attributeCount = attribute->getCount();
      m_naming.m_nMaxCount = std::max(m_naming.m_nMaxCount, attributeCount);
      attribute->setMarked(0);
      addNameCount(attributeLength, attributeCount);
      addNameBytes(attributeLength, wrapMul(attributeLength, attributeCount));
    }
  });
}

int32_t CAppLogic::getNamingTotalSize() const {
  const CGrowArray<int32_t>& bytes = m_naming.m_nameBytesHistogram;
  int32_t total = 0;
  for (int32_t length = 0; length < bytes.highWater; ++length) total = wrapAdd(total, bytes.getAt(length));
  return total;
}

int32_t CAppLogic::getNamingMin() const {
  const CGrowArray<int32_t>& counts = m_naming.m_nameCountHistogram;
  for (int32_t length = 0; length < counts.highWater; ++length)
    if (counts.getAt(length) != 0) return length;
  return 0;
}

int32_t CAppLogic::getNamingMax() const {
  const CGrowArray<int32_t>& counts = m_naming.m_nameCountHistogram;
  return counts.highWater > 0 ? counts.highWater - 1 : 0;
}

double CAppLogic::getNamingMean() const { return histogramMean(m_naming.m_nameCountHistogram, false); }

double CAppLogic::getNamingStdDev() const {
  return histogramMeanDeviation(m_naming.m_nameCountHistogram, getNamingMean());
}

int32_t CAppLogic::getNamingCount(int32_t length) const {
  const CGrowArray<int32_t>& counts = m_naming.m_nameCountHistogram;
  return length >= 0 && length < counts.highWater ? counts.getAt(length) : 0;
}

int32_t CAppLogic::getNamingBytes(int32_t length) const {
  const CGrowArray<int32_t>& bytes = m_naming.m_nameBytesHistogram;
  return length >= 0 && length < bytes.highWater ? bytes.getAt(length) : 0;
}

void CAppLogic::listNamesOfSize(int32_t length, CStringList& list) const {
  if (length < 0) return;
  size_t wanted = static_cast<size_t>(length);
  forEachElement(m_pRoot, [&](CElement* element, int32_t level) {
    if (level > 0 && element->getName() != nullptr && element->getNameLength() == wanted)
      list.append(new COwnedString(element->getName()));
    for (const CAttribute* attribute : element->getAttributes())
      if (attribute != nullptr && attribute->getName() != nullptr && attribute->getNameLength() == wanted)
        list.append(new COwnedString(attribute->getName()));
  });
}

void CAppLogic::computeReducedSize(CElement* element, int32_t& index, int32_t& size) const {
  forEachElement(element, [&](CElement* node, int32_t) {
    int32_t bytes = wrapMul(reducedNameLength(index), node->getCount());
    index += 1;
    size = wrapAdd(size, hasEndTag(node) ? wrapMul(bytes, 2) : bytes);
    for (const CAttribute* attribute : node->getAttributes()) {
      if (attribute == nullptr) continue;
      size = wrapAdd(size, wrapMul(reducedNameLength(index), attribute->getCount()));
      index += 1;
    }
  });
}
