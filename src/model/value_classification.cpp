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

// The bucket of each kind code (a half byte), -1 for a kind no bucket counts.
struct BucketTable {
  int8_t bucket[16] = {};
  constexpr BucketTable() {
    for (int kind = 0; kind < 16; ++kind) bucket[kind] = -1;
    for (int i = 0; i < kBucketCount; ++i) bucket[kBucketKinds[i]] = static_cast<int8_t>(i);
  }
};
constexpr BucketTable kBuckets;

int bucketOf(int kind) { return kBuckets.bucket[kind & 0x0F]; }

// Steps of the generator, and the single step that makes that many at once
// (state x multiplier + increment, modulo 2^32).
constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
constexpr int kDraws = 20;
struct Jump {
  uint32_t multiplier = 1;
  uint32_t increment = 0;
  constexpr explicit Jump(int steps) {
    for (int k = 0; k < steps; ++k) {
      multiplier *= kMultiplier;
      increment = increment * kMultiplier + kIncrement;
    }
  }
};
constexpr Jump kDrawsJump(kDraws);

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
  t_randomState = t_randomState * kMultiplier + kIncrement;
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
  if (n == 1) {
    // Every draw picks the one value: the generator moves on as far as the
    // draws would have taken it.
    t_randomState = t_randomState * kDrawsJump.multiplier + kDrawsJump.increment;
    CTally tally;
    tally.add(m_values.kindAt(0));
    return tally.winner();
  }
  CTally tally;
  for (int draw = 0; draw < kDraws; ++draw) tally.add(m_values.kindAt(sampleIndex(nextRandom(), n)));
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
