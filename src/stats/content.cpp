/*
 * Sorts percentages into bands and works out figures on content sizes, empty nodes and repeated
 * values. Some figures come from counters and a table of values filled one value at a time, others
 * from walks over the tree. computeRepeatRatios must run once between reset and the duplication
 * mean or deviation, because it adds to the sum that they use. The empty-node figures walk the
 * tree afresh on each call and keep no state.
 */
#include "stats/content.h"

#include <algorithm>
#include <cmath>

#include "model/tree_walk.h"

MultiPartBand multiPartBand(double percent) {
  // Each limit belongs to the band above it: exactly 10 is kSignificant, and exactly 30 is
  // kQuestionable.
  if (percent < 0.1) return MultiPartBand::kNegligible;
  if (percent < 10) return MultiPartBand::kNotSignificant;
  if (percent < 30) return MultiPartBand::kSignificant;
  return MultiPartBand::kQuestionable;
}

CorrelationBand correlationBand(double percent) {
  if (percent < 10) return CorrelationBand::kHighlyUncorrelated;
  if (percent < 20) return CorrelationBand::kSomewhatUncorrelated;
  if (percent < 35) return CorrelationBand::kSomewhatCorrelated;
  if (percent < 50) return CorrelationBand::kCorrelated;
  return CorrelationBand::kHighlyCorrelated;
}

void ContentStats::reset() {
  m_nMinContentSize = kUnsetMinimum;
  m_nMaxContentSize = 0;
  m_nContentBytes = 0;
  m_nContentValues = 0;
  m_nMultiPartValues = 0;
  m_dMaxRepeatRatio = 0.0;
  m_dRepeatRatioSum = 0.0;
  m_dRepeatDeviation = 0.0;
}

void ContentStats::countRepeatedValue(const char* text) {
  if (text == nullptr) return;
  StringHashEntry<int64_t>* entry = m_repeatedValueCounts.lookup(text, -1);
  // A null result gets one more try; if that is null as well, the repeat goes uncounted.
  if (entry == nullptr) entry = m_repeatedValueCounts.lookup(text, -1);
  if (entry == nullptr) return;
  // The -1 mark is replaced by 1 rather than incremented to 0, so three calls for a new text leave
  // 1, 2 and then 3.
  entry->value = entry->value == -1 ? 1 : entry->value + 1;
}

void ContentStats::computeRepeatRatios(CElement* root) {
  forEachNode(root, [&](CNode* node, int32_t) {
    double ratio = node->getRepeatRatio();
    m_dMaxRepeatRatio = std::max(m_dMaxRepeatRatio, ratio);
    m_dRepeatRatioSum += ratio;
  });
}

double ContentStats::getContentMean() const {
  if (m_nContentValues == 0) return 0.0;
  return static_cast<double>(m_nContentBytes) / static_cast<double>(m_nContentValues);
}

// The elements argument selects what is gathered in one walk: nonzero tests the elements
// themselves, zero tests their attributes.
void ContentStats::collectEmptyNodes(CElement* element, int elements, CNodeList& list) {
  forEachElement(element, [&](CElement* node, int32_t) {
    if (elements != 0) {
      if (node->getChildCount() == 0 && node->getValueCount() == 0) list.append(node);
      // Leaves only the callback for this node; the walk goes on.
      return;
    }
    for (CAttribute* attribute : node->getAttributes())
      if (attribute != nullptr && attribute->getValueCount() == 0) list.append(attribute);
  });
}

namespace {
// Weights each listed node by its count. One empty element with a count of 40 gives 40 here but 1
// from emptyNodes.
int64_t occurrencesOf(const CNodeList& list) {
  int64_t total = 0;
  for (const CNode* node : list) total += node->getCount();
  return total;
}

int64_t emptyNodes(CElement* root, int elements) {
  CNodeList list;
  ContentStats::collectEmptyNodes(root, elements, list);
  return list.size;
}

int64_t emptyNodeOccurrences(CElement* root, int elements) {
  CNodeList list;
  ContentStats::collectEmptyNodes(root, elements, list);
  return occurrencesOf(list);
}
}  // namespace

int64_t ContentStats::getNbEmptyElements(CElement* root) { return emptyNodes(root, 1); }

int64_t ContentStats::getEmptyElementOccurences(CElement* root) { return emptyNodeOccurrences(root, 1); }

int64_t ContentStats::getNbEmptyAttributes(CElement* root) { return emptyNodes(root, 0); }

int64_t ContentStats::getEmptyAttributeOccurences(CElement* root) { return emptyNodeOccurrences(root, 0); }

double ContentStats::getContentMultipleParts(int64_t elements) const {
  if (elements == 0) return 0.0;
  return static_cast<double>(m_nMultiPartValues) / static_cast<double>(elements);
}

const char* ContentStats::getMultiPartVerdict(double percent) {
  // The dump gives no verdict of its own to the smallest band.
  static constexpr const char* kTexts[] = {"(not significant)", "(not significant)", "(significant)",
                                           "(questionable)"};
  // The band's enum value is the index, so the texts must keep the enum's order and number. 12.5
  // gives index 2, "(significant)".
  return kTexts[static_cast<int>(multiPartBand(percent))];
}

double ContentStats::getContentDuplicationMean(CElement* root) const {
  if (root == nullptr) return 0.0;
  int32_t nodes = root->countNodes();
  // A lone root would make the divisor below 0. With five nodes and a ratio sum of 120 the mean is
  // 120 / 4 = 30.
  if (nodes == 1) return 0.0;
  return m_dRepeatRatioSum / (nodes - 1);
}

const char* ContentStats::getCorrelationVerdict(double percent) {
  static constexpr const char* kTexts[] = {"(content is highly uncorrelated)", "(content is somewhat uncorrelated)",
                                           "(content is somewhat correlated)", "(content is correlated)",
                                           "(content is highly correlated)"};
  // The same indexing by enum value as in getMultiPartVerdict: 35 falls in kCorrelated, index 3.
  return kTexts[static_cast<int>(correlationBand(percent))];
}

double ContentStats::getContentDuplicationStdDev(CElement* root) const {
  if (root == nullptr) return 0.0;
  double mean = getContentDuplicationMean(root);
  double& sum = m_dRepeatDeviation;
  sum = 0.0;
  // Ratios are read from the nodes again because the stored sum cannot give single distances from
  // the mean.
  forEachNode(root, [&](CNode* node, int32_t) { sum += std::fabs(node->getRepeatRatio() - mean); });
  int32_t nodes = root->countNodes();
  // Uses the same divisor as the mean, with the same guard for a lone root.
  return nodes == 1 ? 0.0 : sum / (nodes - 1);
}

void ContentStats::getTopmostDuplicatedContent(CStringList& list) const {
  StringHashIter<int64_t> cursor;
  const StringHashEntry<int64_t>* kept = nullptr;
  for (const StringHashEntry<int64_t>* entry = StringHashTable<int64_t>::iterStart(cursor, m_repeatedValueCounts);
       entry != nullptr; entry = StringHashTable<int64_t>::iterNext(cursor))
    if (kept == nullptr || entry->value > kept->value) kept = entry;
  if (kept != nullptr) list.append(new COwnedString(kept->key.str().c_str()));
}
