/*
 * Turns a walk over the structure tree into two histograms indexed by name length, one of
 * occurrences and one of bytes, and answers later questions from their slots. The same walk feeds
 * a table of distinct names, ranked once the walk is done to price the structure with short names.
 * The histograms and the largest count add up from one computeNaming to the next, so reset has to
 * come before a new tree.
 */
#include "stats/naming.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/tree_walk.h"
#include "stats/histogram.h"

namespace {
int32_t nameLength(const CNode* node) { return static_cast<int32_t>(node->getNameLength()); }

void addToSlot(CGrowArray<int64_t>& histogram, int32_t length, int64_t n) {
  if (length < 0) return;
  histogram.setAtGrow(length, histogram.getAt(length) + n);
}
}  // namespace

// Whole blocks of names are taken off k until it falls inside one. For k = 962, 26 and then 936
// are taken off and 0 is left in the third block, so the length is 3; k = 961 stops at 935 in the
// second and gives 2.
int32_t reducedNameLength(int64_t k) {
  // 26 names of one letter, then 26 x 36 of a letter and a letter or
  // digit, 26 x 36^2 of three, and so on.
  int32_t length = 1;
  int64_t names = 26;
  while (k >= names) {
    k -= names;
    names *= 36;
    ++length;
  }
  return length;
}

int hasEndTag(const CElement* element) { return element->getHasValue() == 1 || element->getChildCount() > 0; }

namespace {
// The distinct names of a tree with the times each is written in the stream
// (an element with an end tag twice per occurrence), and the structure size
// once each has its reduced name.
class CReducedNames {
 public:
  void add(const CNode* node, int64_t written) {
    // The key is a view of the node's own name, not a copy, so the names in the tree must stay
    // unchanged until size() has run. An element and an attribute of the same name share one
    // entry.
    m_written[std::string_view(node->getName(), node->getNameLength())] += written;
  }
  // Every node of the element but the root (level 0).
  void addElement(const CElement* element, int32_t level) {
    if (level > 0) add(element, hasEndTag(element) ? element->getCount() * 2 : element->getCount());
    for (const CAttribute* attribute : element->getAttributes())
      if (attribute != nullptr) add(attribute, attribute->getCount());
  }
  // The names ranked by the bytes they take, most first, ties in byte order
  // of the names; the k-th gets the k-th reduced name.
  int64_t size() const {
    std::vector<std::pair<std::string_view, int64_t>> ranked(m_written.begin(), m_written.end());
    // Bytes decide, not occurrences: a 10-byte name written 3 times (30) goes before a 2-byte name
    // written 12 times (24). As the names are distinct, the tie rule leaves nothing to the order
    // of the hash map.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      const int64_t aBytes = a.second * static_cast<int64_t>(a.first.size());
      const int64_t bBytes = b.second * static_cast<int64_t>(b.first.size());
      return aBytes != bBytes ? aBytes > bBytes : a.first < b.first;
    });
    int64_t size = 0;
    // The name at k = 26 is the first to need two bytes; written 10 times, it adds 20.
    for (size_t k = 0; k < ranked.size(); ++k) size += reducedNameLength(static_cast<int64_t>(k)) * ranked[k].second;
    return size;
  }

 private:
  std::unordered_map<std::string_view, int64_t> m_written;
};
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
  CReducedNames reduced;
  forEachElement(root, [&](CElement* node, int32_t level) {
    reduced.addElement(node, level);
    int32_t length = nameLength(node);
    int64_t count = node->getCount();
    m_nMaxCount = std::max(m_nMaxCount, count);
    // The pattern pass sets marks on frequent nodes but does not clear the others first, so a mark
    // left from an earlier run would pass for a frequent node.
    node->setMarked(0);
    addNameCount(length, count);
    // A 4-byte name with count 3 adds 3 to count slot 4 and 12 to byte slot 4, or 24 with an end
    // tag.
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
  m_nReducedSize = reduced.size();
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

// The mean absolute deviation, not the root of squares: length 2 three times and length 6 once
// have mean 3 and give (3 × 1 + 1 × 3) / 4 = 1.5.
double NamingStats::getNamingStdDev() const { return histogramMeanDeviation(m_nameCountHistogram, getNamingMean()); }

int64_t NamingStats::getNamingCount(int32_t length) const {
  return length >= 0 && length < m_nameCountHistogram.highWater ? m_nameCountHistogram.getAt(length) : 0;
}

int64_t NamingStats::getNamingBytes(int32_t length) const {
  return length >= 0 && length < m_nameBytesHistogram.highWater ? m_nameBytesHistogram.getAt(length) : 0;
}

void NamingStats::listNamesOfSize(CElement* root, int32_t length, CStringList& list) {
  // A negative length would become a huge size_t below.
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

int64_t NamingStats::computeReducedSize(CElement* root) {
  CReducedNames reduced;
  forEachElement(root, [&](CElement* node, int32_t level) { reduced.addElement(node, level); });
  return reduced.size();
}
