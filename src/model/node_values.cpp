/*
 * Records each value as a half-byte kind and keeps the newest texts in a ring, where a repeat is
 * found by tag, then full hash, then bytes. append secures the kind byte first, then the ring
 * slot, and raises m_count last, since the byte and the half to fill both follow from the old
 * count. The hash given to isRecent must come from the same function as the one given to append,
 * or equal texts go unnoticed.
 */
#include "model/node_values.h"

#include <cstdlib>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
uint8_t tagOf(uint32_t hash) { return static_cast<uint8_t>(hash >> 24); }
}  // namespace

int CNodeValues::isRecent(const char* text, size_t length, uint32_t hash) const {
  // All tags first, without an early exit; only the slots whose tag matches
  // are read, and compare their full hash, then their text.
  const uint8_t tag = tagOf(hash);
  uint64_t matches = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(tag));
  for (int k = 0; k < 48; k += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_tags + k));
    matches |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))) << k;
  }
#else
  for (int k = 0; k < 48; ++k) matches |= static_cast<uint64_t>(m_tags[k] == tag) << k;
#endif
  // Drops the slots not in use, whose zero tags would match a hash with a zero top byte; with 3
  // held the mask is 0b111.
  matches &= (uint64_t{1} << m_held) - 1;
  while (matches != 0) {
    const Slot& recent = m_slots[__builtin_ctzll(matches)];
    if (recent.hash == hash && recent.length == length && std::memcmp(recent.data(), text, length) == 0) return 1;
    // Clears the lowest set bit, so 0b0110 becomes 0b0100 and slot 2 is next.
    matches &= matches - 1;
  }
  return 0;
}

void CNodeValues::assign(Slot& slot, const char* text, size_t length, uint32_t hash) {
  if (length <= Slot::kInline) {
    std::free(slot.heap);
    slot.heap = nullptr;
    std::memcpy(slot.inl, text, length);
  } else {
    size_t capacity = 0;
    // While heap is set, inl holds the block's capacity, not text.
    if (slot.heap != nullptr) std::memcpy(&capacity, slot.inl, sizeof capacity);
    if (capacity < length) {
      // The slot's block is kept when the new text fits in it.
      char* block = static_cast<char*>(std::malloc(length));
      // Thrown before the slot changes, so its old text stays valid.
      if (block == nullptr) throw std::bad_alloc();
      std::free(slot.heap);
      slot.heap = block;
      capacity = length;
      std::memcpy(slot.inl, &capacity, sizeof capacity);
    }
    std::memcpy(slot.heap, text, length);
  }
  slot.hash = hash;
  slot.length = static_cast<uint32_t>(length);
}

void CNodeValues::append(const char* text, size_t length, uint32_t hash, int kind) {
  // Nothing changes when an allocation fails.
  if (length > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  uint8_t* const kindByte = kindByteForNext();
  size_t slot = 0;
  if (m_held < kRecentWindow) {
    if (m_held == m_capacity) {
      // Capacity runs 2, 4, 8, 16, 32, then 40.
      size_t wanted = m_capacity < 2 ? 2 : m_capacity * 2u;
      if (wanted > static_cast<size_t>(kRecentWindow)) wanted = kRecentWindow;
      Slot* grown = static_cast<Slot*>(std::realloc(m_slots, wanted * sizeof(Slot)));
      if (grown == nullptr) throw std::bad_alloc();
      m_slots = grown;
      m_capacity = static_cast<uint8_t>(wanted);
    }
    slot = m_held;
    Slot& fresh = m_slots[slot];
    // realloc leaves the new slot uninitialised, and assign reads and frees heap.
    fresh.heap = nullptr;
    assign(fresh, text, length, hash);  // on failure the slot is not held
    ++m_held;
  } else {
    // The ring is full, so this is the oldest value; m_next moves on only once assign has
    // succeeded.
    slot = m_next;
    assign(m_slots[slot], text, length, hash);
    m_next = static_cast<uint8_t>(m_next + 1 == kRecentWindow ? 0 : m_next + 1);
  }
  m_tags[slot] = tagOf(hash);
  *kindByte = static_cast<uint8_t>(*kindByte | ((kind & 0x0F) << ((m_count & 1) * 4)));
  ++m_count;
}

std::vector<std::string> CNodeValues::recentTexts() const {
  std::vector<std::string> texts;
  const size_t held = m_held;
  for (size_t k = 0; k < held; ++k) {
    // m_next stays 0 until the ring is full; at m_next 3 the order is slots 3 to 39, then 0 to 2.
    const Slot& slot = m_slots[(m_next + k) % held];
    texts.emplace_back(slot.data(), slot.length);
  }
  return texts;
}

void CNodeValues::release() {
  for (size_t k = 0; k < m_held; ++k) std::free(m_slots[k].heap);
  std::free(m_slots);
  std::free(m_pKinds);
}

void CNodeValues::clear() {
  release();
  m_slots = nullptr;
  m_count = 0;
  m_held = 0;
  m_capacity = 0;
  m_next = 0;
  std::memset(m_tags, 0, sizeof m_tags);
  m_pKinds = nullptr;
  m_nKindBytes = 0;
  std::memset(m_inlineKinds, 0, sizeof m_inlineKinds);
}

uint8_t* CNodeValues::kindByteForNext() {
  // Value 16 is the first to need byte 8, which moves the kinds to a 32-byte block.
  const size_t byte = static_cast<size_t>(m_count) >> 1;
  if (m_pKinds == nullptr && byte < kInlineKindBytes) return m_inlineKinds + byte;
  if (m_pKinds == nullptr || byte >= m_nKindBytes) {
    // Doubled (at least 32 bytes); the new bytes are 0.
    const size_t held = m_pKinds != nullptr ? m_nKindBytes : kInlineKindBytes;
    const size_t wanted = held * 2 < 32 ? 32 : held * 2;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_pKinds, wanted));
    if (grown == nullptr) throw std::bad_alloc();
    if (m_pKinds == nullptr) std::memcpy(grown, m_inlineKinds, kInlineKindBytes);
    // append ORs the kind in, so each half must start at 0.
    std::memset(grown + held, 0, wanted - held);
    m_pKinds = grown;
    m_nKindBytes = wanted;
  }
  return m_pKinds + byte;
}

void CNodeValues::countKinds(std::array<int64_t, 8>& counts) const {
  const uint8_t* kinds = m_pKinds != nullptr ? m_pKinds : m_inlineKinds;
  const size_t pairs = static_cast<size_t>(m_count) >> 1;
  // A tally per half of a byte, so that two values of one kind do not wait
  // on one counter.
  int64_t tally[2][8] = {};
  for (size_t i = 0; i < pairs; ++i) {
    ++tally[0][kinds[i] & 7];
    ++tally[1][(kinds[i] >> 4) & 7];
  }
  // With an odd count the last value sits alone in the low half.
  if ((m_count & 1) != 0) ++tally[0][kinds[pairs] & 7];
  for (size_t kind = 0; kind < counts.size(); ++kind) counts[kind] += tally[0][kind] + tally[1][kind];
}
