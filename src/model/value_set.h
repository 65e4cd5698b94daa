// The smallest distinct values of a node, by bytes, each with how often it
// occurred: a set holds at most `keep` values (a run's enumeration limit
// N plus one). A value larger than every held one, once the set is full,
// can never become one of the `keep` smallest, so it is only noted (the set
// is no longer complete); a held value was held from its first occurrence
// on, so its count is exact. Merging keeps the `keep` smallest of the
// union: the result does not depend on the order values or sets come in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The enumeration limit N of a run (--enumerations) by default: a node
// keeps its N + 1 smallest distinct values.
inline constexpr int kDefaultEnumerationLimit = 12;

struct CValueCount {
  std::string text;
  int64_t count = 0;
  uint32_t hash = 0;  // CNodeValues::hashText of the text, where the set keeps it
  bool operator==(const CValueCount& other) const { return text == other.text && count == other.count; }
};

class alignas(64) CValueSet {
 public:
  explicit CValueSet(size_t keep = kDefaultEnumerationLimit + 1) : m_keep(static_cast<uint32_t>(keep < 1 ? 1 : keep)) {}

  size_t keep() const { return m_keep; }
  // The values held, by bytes, with their exact counts.
  const std::vector<CValueCount>& values() const { return m_values; }
  // Every distinct value seen is held: values().size() is their number.
  // Otherwise there were more distinct values than are held.
  bool complete() const { return m_bComplete; }
  bool empty() const { return m_values.empty() && m_bComplete; }

  // `count` more occurrences of `text`.
  void add(std::string_view text, int64_t count = 1);
  // One more occurrence of `text`, whose CNodeValues::hashText is `hash`,
  // as a document's node adds its values: the text holds no zero byte
  // (document text never does). While only this adds to a set that keeps
  // at most 16 values, a byte of each held value's hash and its first bytes
  // sit beside them in this object: a value that is not held is told from
  // the held ones, and found too large, without reading them.
  void addHashed(std::string_view text, uint32_t hash);
  // Adds the values of `other` (occurrences not counted here yet).
  void merge(const CValueSet& other);
  // The same as merge, but `other` may be left empty: into an empty set
  // of the same size its values move, with no copy.
  void take(CValueSet&& other);
  // Sets the content as read back from a file: `values` by bytes, distinct.
  void assign(std::vector<CValueCount> values, bool complete);
  void clear() {
    m_values.clear();
    m_bHashed = true;
    m_bComplete = true;
  }

 private:
  static constexpr size_t kIndexed = 16;

  bool indexed() const { return m_bHashed && m_keep <= kIndexed; }
  // `count` more of `text` into the sorted values (`hash` kept with a new
  // one).
  void addInOrder(std::string_view text, int64_t count, uint32_t hash);
  void addIndexed(std::string_view text, uint32_t hash);

  // The test of a value reads the first cache line (the tags and the
  // largest key); the keys of the held values only when one enters.
  uint32_t m_keep;
  bool m_bComplete = true;
  bool m_bHashed = true;  // every held value has its hash (only addHashed added them)
  // While indexed(): the key of the largest held value (the last), and for
  // held value i a byte of its hash (tagOf) and its key: its first eight
  // bytes as a big-endian number, zero-padded, which orders most texts.
  uint64_t m_largestKey = 0;
  uint8_t m_tags[kIndexed] = {};
  std::vector<CValueCount> m_values;  // in order by bytes
  alignas(64) uint64_t m_keys[kIndexed] = {};
};
