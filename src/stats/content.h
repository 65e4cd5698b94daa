// Content sizes, empty tags, multiple part values and content duplication.
#pragma once

#include <cstdint>

#include "model/element.h"
#include "model/string_hash_table.h"
#include "model/string_list.h"
#include "stats/unset_minimum.h"

// Where a multiple part percentage falls; the writers give each band its
// text (in this order: they index by it).
enum class MultiPartBand {
  kNegligible,      // below 0.1
  kNotSignificant,  // below 10
  kSignificant,     // below 30
  kQuestionable,
};
MultiPartBand multiPartBand(double percent);

// Where a mean content duplication percentage falls (in this order).
enum class CorrelationBand {
  kHighlyUncorrelated,    // below 10
  kSomewhatUncorrelated,  // below 20
  kSomewhatCorrelated,    // below 35
  kCorrelated,            // below 50
  kHighlyCorrelated,
};
CorrelationBand correlationBand(double percent);

class ContentStats {
 public:
  // The sizes and ratios to their starting values; the repeated-value table
  // stays until clearRepeatedValues.
  void reset();
  void clearRepeatedValues() { m_repeatedValueCounts.destroy(); }

  // One content value (an element's text or an attribute's value) of `size`
  // bytes: the smallest and largest sizes and their sum.
  void addContentValue(int64_t size) {
    if (size < m_nMinContentSize) m_nMinContentSize = size;
    if (size > m_nMaxContentSize) m_nMaxContentSize = size;
    m_nContentBytes += size;
    m_nContentValues += 1;
  }
  void addMultiPartValue(int64_t n) { m_nMultiPartValues += n; }
  // Counts one more repeat of the text over all nodes.
  void countRepeatedValue(const char* text);

  // The post-pass: the largest and the summed repeat ratios of every node
  // below root (the root included).
  void computeRepeatRatios(CElement* root);

  int64_t getContentMin() const { return m_nMinContentSize; }
  int64_t getContentMax() const { return m_nMaxContentSize; }
  double getContentMean() const;
  int64_t getContentBytes() const { return m_nContentBytes; }
  // False while no value lowered the minimum from its reset value.
  bool hasContentMin() const { return m_nMinContentSize != kUnsetMinimum; }
  // Appends the elements without children and values (elements != 0), or
  // the attributes without values, below element, in walk order.
  static void collectEmptyNodes(CElement* element, int elements, CNodeList& list);
  static int64_t getNbEmptyElements(CElement* root);
  static int64_t getEmptyElementOccurences(CElement* root);
  static int64_t getNbEmptyAttributes(CElement* root);
  static int64_t getEmptyAttributeOccurences(CElement* root);
  // Multiple part values per start tag, over `elements` start tags.
  double getContentMultipleParts(int64_t elements) const;
  static const char* getMultiPartVerdict(double percent);
  double getContentDuplicationMax() const { return m_dMaxRepeatRatio; }
  // Summed repeat ratios over the nodes of the tree, the root not counted.
  double getContentDuplicationMean(CElement* root) const;
  static const char* getCorrelationVerdict(double percent);
  // Mean absolute deviation of the repeat ratios; the working sum is kept in
  // m_dRepeatDeviation.
  double getContentDuplicationStdDev(CElement* root) const;
  // Appends a copy of the most repeated value (nothing when none repeated).
  void getTopmostDuplicatedContent(CStringList& list) const;

 private:
  int64_t m_nMinContentSize = kUnsetMinimum;  // until a value is seen
  int64_t m_nMaxContentSize = 0;
  int64_t m_nContentBytes = 0;
  int64_t m_nContentValues = 0;
  int64_t m_nMultiPartValues = 0;
  double m_dMaxRepeatRatio = 0.0;
  double m_dRepeatRatioSum = 0.0;
  // A working sum only, refreshed by every getContentDuplicationStdDev call.
  mutable double m_dRepeatDeviation = 0.0;
  // Value text -> times a node found it repeated; -1 marks a fresh entry.
  // While an analysis runs it is written by the thread that records values,
  // and the counters above by the thread that builds the tree: on cache
  // lines of its own.
  alignas(64) StringHashTable<int64_t> m_repeatedValueCounts;
};
