#include "model/value_classification.h"

#include <algorithm>

#include "model/element.h"
#include "model/node.h"
#include "model/tree_walk.h"
#include "model/value_kind.h"

namespace {
// The generator of the runtime library the reports were first made with, so
// that the sampled kinds come out the same. One per thread: analyses that
// run at once on different threads draw apart.
thread_local uint32_t t_randomState = 1;

// Buckets in their tie-breaking order, with the kind each stands for.
constexpr int kBucketKinds[] = {kValueFloat, kValueNumber, kValueDate, kValueCurrency, kValueUrl, kValueEmail};
constexpr int kBucketCount = 6;

int bucketOf(int kind) {
  for (int i = 0; i < kBucketCount; ++i)
    if (kBucketKinds[i] == kind) return i;
  return -1;
}

class CTally {
 public:
  void add(int kind) {
    int bucket = bucketOf(kind);
    if (bucket >= 0) ++m_counts[bucket];
  }
  // The bucket with the highest counter, the first on a tie; 0 when empty.
  int winner() const {
    int best = 0;
    for (int i = 1; i < kBucketCount; ++i)
      if (m_counts[i] > m_counts[best]) best = i;
    return m_counts[best] == 0 ? kValueNone : kBucketKinds[best];
  }

 private:
  int32_t m_counts[kBucketCount] = {};
};
}  // namespace

int32_t nextRandom() {
  t_randomState = t_randomState * 214013u + 2531011u;
  return static_cast<int32_t>((t_randomState >> 16) & 0x7FFF);
}

void resetRandom() { t_randomState = 1; }

int64_t sampleIndex(int32_t r, int64_t n) {
  int64_t index = r * n / 32767;
  return index == n ? 0 : index;
}

int CNode::classifyFirstValues() const {
  int64_t n = m_values.count();
  if (n == 0) return kValueNone;
  CTally tally;
  for (int64_t i = 0; i < std::min<int64_t>(n, 20); ++i) tally.add(m_values.kindAt(i));
  return tally.winner();
}

int CNode::classifyLastValues() const {
  int64_t n = m_values.count();
  if (n == 0) return kValueNone;
  CTally tally;
  for (int64_t i = n - 1; i >= std::max<int64_t>(0, n - 19); --i) tally.add(m_values.kindAt(i));
  return tally.winner();
}

int CNode::classifySampledValues() const {
  int64_t n = m_values.count();
  if (n == 0) return kValueNone;
  CTally tally;
  for (int draw = 0; draw < 20; ++draw) tally.add(m_values.kindAt(sampleIndex(nextRandom(), n)));
  return tally.winner();
}

void CNode::voteValueKind(int first, int last, int sampled) {
  setValueKind(kValueNone);
  if (first == last)
    setValueKind(first);
  else if (first == sampled)
    setValueKind(first);
  else if (last == sampled)
    setValueKind(last);
}

void classifyValues(CElement* element) {
  forEachNode(element, [](CNode* node, int32_t) {
    int sampled = node->classifySampledValues();
    int last = node->classifyLastValues();
    int first = node->classifyFirstValues();
    node->voteValueKind(first, last, sampled);
  });
}
