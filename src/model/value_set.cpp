#include "model/value_set.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

void CValueSet::add(std::string_view text, int64_t count) {
  m_bHashed = false;
  addInOrder(text, count, 0);
}

void CValueSet::addInOrder(std::string_view text, int64_t count, uint32_t hash) {
  if (m_values.size() == m_keep && text > m_values.back().text) {
    m_bComplete = false;
    return;
  }
  auto at = std::lower_bound(m_values.begin(), m_values.end(), text,
                             [](const CValueCount& held, std::string_view t) { return held.text < t; });
  if (at != m_values.end() && at->text == text) {
    at->count += count;
    return;
  }
  m_values.insert(at, CValueCount{std::string(text), count, hash});
  if (m_values.size() > m_keep) {
    m_values.pop_back();
    m_bComplete = false;
  }
}

namespace {

// The first eight bytes of `text` as a big-endian number, zero-padded. For
// texts without zero bytes, a smaller key is a smaller text and a larger key
// a larger one; equal keys decide nothing.
uint64_t orderKeyOf(std::string_view text) {
  uint64_t key = 0;
  const size_t n = text.size() < 8 ? text.size() : 8;
  for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < n ? static_cast<unsigned char>(text[i]) : 0u);
  return key;
}

uint8_t tagOf(uint32_t hash) { return static_cast<uint8_t>(hash >> 24); }

}  // namespace

void CValueSet::addIndexed(std::string_view text, uint32_t hash) {
  size_t held = m_values.size();
  const uint8_t tag = tagOf(hash);
  for (size_t i = 0; i < held; ++i)
    if (m_tags[i] == tag && m_values[i].hash == hash && m_values[i].text == text) {
      ++m_values[i].count;
      return;
    }
  // Not held (equal texts have equal hashes).
  const uint64_t key = orderKeyOf(text);
  if (held == m_keep) {
    m_bComplete = false;
    // Above the largest, which is the last: not among the smallest.
    if (key > m_largestKey || (key == m_largestKey && text > m_values.back().text)) return;
    m_values.pop_back();  // it takes the largest's place among the smallest
    --held;
  } else if (held == 1) {
    m_values.reserve(m_keep);  // a node with two values likely has more
  }
  size_t at = held;
  while (at > 0 && (m_keys[at - 1] > key || (m_keys[at - 1] == key && m_values[at - 1].text > text))) --at;
  m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(at), CValueCount{std::string(text), 1, hash});
  std::memmove(m_keys + at + 1, m_keys + at, (held - at) * sizeof *m_keys);
  std::memmove(m_tags + at + 1, m_tags + at, held - at);
  m_keys[at] = key;
  m_tags[at] = tag;
  m_largestKey = m_keys[held];
}

void CValueSet::addHashed(std::string_view text, uint32_t hash) {
  if (indexed()) {
    addIndexed(text, hash);
    return;
  }
  if (m_bHashed)
    for (CValueCount& held : m_values)
      if (held.hash == hash && held.text == text) {
        ++held.count;
        return;
      }
  addInOrder(text, 1, hash);  // also finds a value held without its hash
}

void CValueSet::merge(const CValueSet& other) {
  if (other.m_values.empty() && other.m_bComplete) return;
  if (&other == this) {  // this set's values are moved out below
    const CValueSet copy = other;
    merge(copy);
    return;
  }
  const std::vector<CValueCount>& theirs = other.values();
  m_bHashed = false;
  if (m_values.empty() && m_bComplete) {  // the first set merged here: a copy
    m_values = theirs;
    m_bComplete = other.m_bComplete;
    if (m_values.size() > m_keep) {
      m_values.resize(m_keep);
      m_bComplete = false;
    }
    return;
  }
  // An incomplete set holds every one of its values up to its largest held
  // one and none beyond: the union is exact up to the smallest such bound.
  // Held apart: this set's values are moved out as they are merged.
  std::string ownBound;
  const std::string* bound = nullptr;
  if (!m_bComplete && !m_values.empty()) {
    ownBound = m_values.back().text;
    bound = &ownBound;
  }
  if (!other.m_bComplete && !theirs.empty() && (bound == nullptr || theirs.back().text < *bound))
    bound = &theirs.back().text;
  std::vector<CValueCount> merged;
  merged.reserve(std::min<size_t>(m_keep, m_values.size() + theirs.size()));
  auto a = m_values.begin();
  auto b = theirs.begin();
  bool cut = !m_bComplete || !other.m_bComplete;
  while (a != m_values.end() || b != theirs.end()) {
    CValueCount next;
    if (b == theirs.end() || (a != m_values.end() && a->text < b->text)) {
      next = std::move(*a++);  // m_values is replaced below
    } else if (a == m_values.end() || b->text < a->text) {
      next = *b++;
    } else {
      next = CValueCount{std::move(a->text), a->count + b->count};
      ++a;
      ++b;
    }
    if ((bound != nullptr && next.text > *bound) || merged.size() == m_keep) {
      cut = true;
      break;
    }
    merged.push_back(std::move(next));
  }
  m_values = std::move(merged);
  m_bComplete = !cut;
}

void CValueSet::take(CValueSet&& other) {
  if (!(m_values.empty() && m_bComplete && other.m_keep == m_keep && other.m_values.size() <= m_keep)) {
    merge(other);
    return;
  }
  m_bHashed = false;
  m_values = std::move(other.m_values);
  m_bComplete = other.m_bComplete;
  other.clear();
}

void CValueSet::assign(std::vector<CValueCount> values, bool complete) {
  m_bHashed = false;
  m_values = std::move(values);
  m_bComplete = complete;
  if (m_values.size() > m_keep) {
    m_values.resize(m_keep);
    m_bComplete = false;
  }
}
