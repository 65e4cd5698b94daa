#include "report/corpus_names.h"

#include <algorithm>
#include <map>
#include <utility>

#include "corpus/corpus_tree.h"

std::vector<CCorpusName> corpusNamesOf(const CCorpusListing& listing) {
  std::map<std::pair<bool, std::string_view>, CCorpusName> byName;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder*) {
    CCorpusName& name = byName[{node.attribute, node.name}];
    name.name = node.name;
    name.attribute = node.attribute;
    name.occurrences += node.occurrences;
    name.nameBytes += node.nameBytes;
  });
  std::vector<CCorpusName> names;
  names.reserve(byName.size());
  for (const auto& entry : byName) names.push_back(entry.second);
  // byName is in (kind, name) order already: a stable sort keeps it for ties.
  std::stable_sort(names.begin(), names.end(),
                   [](const CCorpusName& a, const CCorpusName& b) { return a.nameBytes > b.nameBytes; });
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
