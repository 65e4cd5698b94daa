#include "report/corpus_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "corpus/corpus_tree.h"

namespace {

// The names gathered so far, found by the hash each node keeps of its name
// (open addressing over indexes into the list): a corpus may have many
// thousands of names, and a tree keyed by strings compares long shared
// prefixes ("{http://...}") at every step.
class CNameIndex {
 public:
  explicit CNameIndex(size_t nodes) : m_slots(std::bit_ceil(nodes * 2 + 2), kFree) { m_names.reserve(nodes); }

  CCorpusName& of(const CCorpusNode& node) {
    const uint32_t hash = node.hash ^ (node.attribute ? 0x9E3779B9u : 0u);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      if (m_slots[slot] == kFree) {
        m_slots[slot] = static_cast<uint32_t>(m_names.size());
        m_names.push_back(CCorpusName{node.name, node.attribute, 0, 0});
        return m_names.back();
      }
      CCorpusName& name = m_names[m_slots[slot]];
      if (name.attribute == node.attribute && name.name == node.name) return name;
    }
  }
  std::vector<CCorpusName> take() { return std::move(m_names); }

 private:
  static constexpr uint32_t kFree = ~uint32_t{0};
  std::vector<uint32_t> m_slots;  // at most half full
  std::vector<CCorpusName> m_names;
};

}  // namespace

std::vector<CCorpusName> corpusNamesOf(const CCorpusListing& listing) {
  size_t nodes = 0;
  listing.forEach([&](const CCorpusNode&, int32_t, const CChildOrder*) { ++nodes; });
  CNameIndex index(nodes);
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder*) {
    CCorpusName& name = index.of(node);
    name.occurrences += node.occurrences;
    name.nameBytes += node.nameBytes;
  });
  std::vector<CCorpusName> names = index.take();
  // (kind, name) is unique: one sort gives a total order.
  std::sort(names.begin(), names.end(), [](const CCorpusName& a, const CCorpusName& b) {
    if (a.nameBytes != b.nameBytes) return a.nameBytes > b.nameBytes;
    if (a.attribute != b.attribute) return b.attribute;
    return a.name < b.name;
  });
  return names;
}

CCorpusByteSplit corpusByteSplitOf(const std::vector<CCorpusName>& names, const CCorpusListing& listing,
                                   int64_t totalBytes) {
  CCorpusByteSplit split;
  for (const CCorpusName& name : names) (name.attribute ? split.attributeNames : split.elementNames) += name.nameBytes;
  const CCorpusDocuments& documents = listing.tree().documents();
  split.indentation = documents.indentationBytes;
  split.values = documents.valueBytes;
  split.comments = documents.commentBytes;
  const int64_t counted =
      split.elementNames + split.attributeNames + split.indentation + split.values + split.comments;
  split.otherMarkup = std::max<int64_t>(0, totalBytes - counted);
  return split;
}

int64_t shareInHundredths(int64_t part, int64_t total) {
  if (total <= 0) return 0;
  // 10000 x a 64-bit count needs more than 64 bits.
  const __int128 scaled = static_cast<__int128>(part) * 10000;
  return static_cast<int64_t>((scaled * 2 + total) / (static_cast<__int128>(total) * 2));
}
