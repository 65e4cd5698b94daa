// The names of a corpus (expanded name, element or attribute) with the bytes
// their written names take in the stream: the list a designer renames from.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class CCorpusListing;

struct CCorpusName {
  std::string_view name;  // the expanded name, viewing the tree's node
  bool attribute = false;
  int64_t occurrences = 0;
  int64_t nameBytes = 0;
};

// Every name of the listing's tree, its paths summed: most name bytes
// first, ties by elements before attributes, then by name bytes. Valid
// while the tree is unchanged.
std::vector<CCorpusName> corpusNamesOf(const CCorpusListing& listing);

// The corpus's stream bytes by what they hold; `otherMarkup` is what is
// left of the total (never below 0: values are counted as analysed).
struct CCorpusByteSplit {
  int64_t elementNames = 0;
  int64_t attributeNames = 0;
  int64_t indentation = 0;
  int64_t values = 0;
  int64_t comments = 0;
  int64_t otherMarkup = 0;
};
CCorpusByteSplit corpusByteSplitOf(const std::vector<CCorpusName>& names, const CCorpusListing& listing,
                                   int64_t totalBytes);

// `part` of `total` in hundredths of a percent, rounded half up, exact for
// every 64-bit count; 0 for a total of 0.
int64_t shareInHundredths(int64_t part, int64_t total);
