#include "stats/naming.h"

#include <algorithm>

#include "model/tree_walk.h"
#include "stats/histogram.h"

namespace {
int32_t nameLength(const CNode* node) { return static_cast<int32_t>(node->getNameLength()); }

void addToSlot(CGrowArray<int64_t>& histogram, int32_t length, int64_t n) {
  if (length < 0) return;
  histogram.setAtGrow(length, histogram.getAt(length) + n);
}
}  // namespace

int32_t reducedNameLength(int32_t k) { return k < 26 ? 1 : 2 + (k - 26) / 36; }

int hasEndTag(const CElement* element) { return element->getHasValue() == 1 || element->getChildCount() > 0; }

namespace {
// The reduced-name bytes of one element and its attributes, numbered from
// index on (in-out).
int64_t reducedBytes(const CElement* node, int32_t& index) {
  int64_t bytes = reducedNameLength(index) * node->getCount();
  index += 1;
  int64_t size = hasEndTag(node) ? bytes * 2 : bytes;
  for (const CAttribute* attribute : node->getAttributes()) {
    if (attribute == nullptr) continue;
    size += reducedNameLength(index) * attribute->getCount();
    index += 1;
  }
  return size;
}
}  // namespace

void NamingStats::reset() {
  m_nameCountHistogram.clear();
  m_nameBytesHistogram.clear();
  m_nMaxCount = 0;
  m_nReducedSize = 0;
  m_bReducedSizeKnown = false;
}

void NamingStats::addNameCount(int32_t length, int64_t n) { addToSlot(m_nameCountHistogram, length, n); }

void NamingStats::addNameBytes(int32_t length, int64_t n) { addToSlot(m_nameBytesHistogram, length, n); }

void NamingStats::computeNaming(CElement* root) {
  int32_t index = 0;
  forEachElement(root, [&](CElement* node, int32_t) {
    m_nReducedSize += reducedBytes(node, index);
    int32_t length = nameLength(node);
    int64_t count = node->getCount();
    m_nMaxCount = std::max(m_nMaxCount, count);
    node->setMarked(0);
    addNameCount(length, count);
    int64_t bytes = count * length;
    addNameBytes(length, hasEndTag(node) ? bytes * 2 : bytes);
    for (CAttribute* attribute : node->getAttributes()) {
      if (attribute == nullptr) continue;
      int32_t attributeLength = nameLength(attribute);
      int64_t attributeCount = attribute->getCount();
      m_nMaxCount = std::max(m_nMaxCount, attributeCount);
      attribute->setMarked(0);
      addNameCount(attributeLength, attributeCount);
      addNameBytes(attributeLength, attributeLength * attributeCount);
    }
  });
  m_bReducedSizeKnown = true;
}

int64_t NamingStats::getNamingTotalSize() const {
  int64_t total = 0;
  for (int32_t length = 0; length < m_nameBytesHistogram.highWater; ++length)
    total += m_nameBytesHistogram.getAt(length);
  return total;
}

int32_t NamingStats::getNamingMin() const {
  for (int32_t length = 0; length < m_nameCountHistogram.highWater; ++length)
    if (m_nameCountHistogram.getAt(length) != 0) return length;
  return 0;
}

int32_t NamingStats::getNamingMax() const {
  return m_nameCountHistogram.highWater > 0 ? m_nameCountHistogram.highWater - 1 : 0;
}

double NamingStats::getNamingMean() const { return histogramMean(m_nameCountHistogram); }

double NamingStats::getNamingStdDev() const { return histogramMeanDeviation(m_nameCountHistogram, getNamingMean()); }

int64_t NamingStats::getNamingCount(int32_t length) const {
  return length >= 0 && length < m_nameCountHistogram.highWater ? m_nameCountHistogram.getAt(length) : 0;
}

int64_t NamingStats::getNamingBytes(int32_t length) const {
  return length >= 0 && length < m_nameBytesHistogram.highWater ? m_nameBytesHistogram.getAt(length) : 0;
}

void NamingStats::listNamesOfSize(CElement* root, int32_t length, CStringList& list) {
  if (length < 0) return;
  size_t wanted = static_cast<size_t>(length);
  forEachElement(root, [&](CElement* element, int32_t level) {
    if (level > 0 && element->getName() != nullptr && element->getNameLength() == wanted)
      list.append(new COwnedString(element->getName()));
    for (const CAttribute* attribute : element->getAttributes())
      if (attribute != nullptr && attribute->getName() != nullptr && attribute->getNameLength() == wanted)
        list.append(new COwnedString(attribute->getName()));
  });
}

void NamingStats::computeReducedSize(CElement* element, int32_t& index, int64_t& size) {
  forEachElement(element, [&](CElement* node, int32_t) { size += reducedBytes(node, index); });
}
