#include "model/node_values.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int CNodeValues::isRecent(const char* text, size_t length, uint32_t hash) const {
  // All hashes first, without an early exit, so that the loop runs as
  // vector compares; only the slots whose hash matches compare their text.
  const size_t held = m_hashes.size();
  const uint32_t* hashes = m_hashes.data();
  uint64_t matches = 0;
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi32(static_cast<int>(hash));
  for (; k + 4 <= held; k += 4) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hashes + k));
    uint64_t equal = static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(block, wanted))));
    matches |= equal << k;
  }
#endif
  for (; k < held; ++k) matches |= static_cast<uint64_t>(hashes[k] == hash) << k;
  while (matches != 0) {
    const std::string& recent = m_texts[static_cast<size_t>(__builtin_ctzll(matches))];
    if (recent.size() == length && std::memcmp(recent.data(), text, length) == 0) return 1;
    matches &= matches - 1;
  }
  return 0;
}

void CNodeValues::append(const char* text, size_t length, uint32_t hash, int kind) {
  // Nothing changes when an allocation fails.
  const bool newByte = (m_count & 1) == 0;
  if (newByte) m_kinds.push_back(0);
  try {
    const size_t held = m_texts.size();
    if (static_cast<int32_t>(held) < kRecentWindow) {
      if (held == m_texts.capacity() || held == m_hashes.capacity()) {
        size_t wanted = std::min<size_t>(kRecentWindow, held < 2 ? 2 : held * 2);
        m_texts.reserve(wanted);
        m_hashes.reserve(wanted);
      }
      m_texts.emplace_back(text, length);
      m_hashes.push_back(hash);  // reserved: cannot fail
    } else {
      // The slot's text keeps its block when the new text fits in it.
      m_texts[static_cast<size_t>(m_next)].assign(text, length);
      m_hashes[static_cast<size_t>(m_next)] = hash;
      m_next = m_next + 1 == kRecentWindow ? 0 : m_next + 1;
    }
  } catch (...) {
    if (newByte) m_kinds.pop_back();
    throw;
  }
  m_kinds.back() = static_cast<uint8_t>(m_kinds.back() | ((kind & 0x0F) << ((m_count & 1) * 4)));
  ++m_count;
}

std::vector<std::string> CNodeValues::recentTexts() const {
  std::vector<std::string> texts;
  const size_t held = m_texts.size();
  for (size_t k = 0; k < held; ++k) texts.push_back(m_texts[(static_cast<size_t>(m_next) + k) % held]);
  return texts;
}

void CNodeValues::clear() {
  m_count = 0;
  m_next = 0;
  std::vector<uint32_t>().swap(m_hashes);
  std::vector<std::string>().swap(m_texts);
  std::vector<uint8_t>().swap(m_kinds);
}
