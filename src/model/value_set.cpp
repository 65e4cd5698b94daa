#include "model/value_set.h"

#include <algorithm>

void CValueSet::add(std::string_view text, int64_t count) {
  m_bHashed = false;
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
  m_values.insert(at, CValueCount{std::string(text), count});
  if (m_values.size() > m_keep) {
    m_values.pop_back();
    m_bComplete = false;
  }
}

void CValueSet::addHashed(std::string_view text, uint32_t hash) {
  if (m_bHashed)
    for (CValueCount& held : m_values)
      if (held.hash == hash && held.text == text) {
        ++held.count;
        return;
      }
  if (m_values.size() == m_keep && text > m_values.back().text) {
    m_bComplete = false;
    return;
  }
  auto at = std::lower_bound(m_values.begin(), m_values.end(), text,
                             [](const CValueCount& held, std::string_view t) { return held.text < t; });
  if (at != m_values.end() && at->text == text) {  // held, but without its hash
    ++at->count;
    return;
  }
  m_values.insert(at, CValueCount{std::string(text), 1, hash});
  if (m_values.size() > m_keep) {
    m_values.pop_back();
    m_bComplete = false;
  }
}

void CValueSet::merge(const CValueSet& other) {
  if (other.m_values.empty() && other.m_bComplete) return;
  m_bHashed = false;
  // An incomplete set holds every one of its values up to its largest held
  // one and none beyond: the union is exact up to the smallest such bound.
  const std::string* bound = nullptr;
  if (!m_bComplete && !m_values.empty()) bound = &m_values.back().text;
  if (!other.m_bComplete && !other.m_values.empty() && (bound == nullptr || other.m_values.back().text < *bound))
    bound = &other.m_values.back().text;
  std::vector<CValueCount> merged;
  merged.reserve(std::min<size_t>(m_keep, m_values.size() + other.m_values.size()));
  auto a = m_values.begin();
  auto b = other.m_values.begin();
  bool cut = !m_bComplete || !other.m_bComplete;
  while (a != m_values.end() || b != other.m_values.end()) {
    CValueCount next;
    if (b == other.m_values.end() || (a != m_values.end() && a->text < b->text)) {
      next = *a++;
    } else if (a == m_values.end() || b->text < a->text) {
      next = *b++;
    } else {
      next = CValueCount{a->text, a->count + b->count};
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

void CValueSet::assign(std::vector<CValueCount> values, bool complete) {
  m_bHashed = false;
  m_values = std::move(values);
  m_bComplete = complete;
  if (m_values.size() > m_keep) {
    m_values.resize(m_keep);
    m_bComplete = false;
  }
}
