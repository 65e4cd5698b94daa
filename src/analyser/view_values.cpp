/*
 * Carries values with their hashes through a queue and gathers their facts per node in a hash
 * table keyed by node address. replay() decodes each record, slotOf() finds or takes the node's
 * slot, and the facts object there takes in the text. Nodes are first touched in handBack(), so
 * begin(), the replays and handBack() must follow in that order for each input.
 */
#include "analyser/view_values.h"

#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "model/node.h"

namespace {

// A record is the node, the value's hash, its 32-bit length, then its bytes.
constexpr size_t kHeader = sizeof(CNode*) + 2 * sizeof(uint32_t);

size_t slotHash(const CNode* node) {
  // Nodes are at least 64 bytes apart: the low bits say nothing.
  const uint64_t address = reinterpret_cast<uintptr_t>(node) >> 6;
  // The low bits of a product depend on the low bits of the address alone, so the better mixed
  // upper half is returned.
  return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

void recordViewValue(CEventQueue& queue, CNode* node, const char* text, size_t length, uint32_t hash) {
  if (length > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const uint32_t n = static_cast<uint32_t>(length);
  char* at = queue.reserve(kHeader + length);
  std::memcpy(at, &node, sizeof node);
  std::memcpy(at + sizeof node, &hash, sizeof hash);
  std::memcpy(at + sizeof node + sizeof hash, &n, sizeof n);
  std::memcpy(at + kHeader, text, length);
}

void CViewValueReplay::begin(uint32_t keep) {
  m_nKeep = keep;
  m_bStopped = false;
  // Swapping with an empty vector gives the memory back, where clear() would keep it.
  std::vector<Slot>().swap(m_slots);
  m_nUsed = 0;
}

// Every slot is placed anew because the longer mask changes positions. When the allocation throws,
// m_slots is still untouched.
void CViewValueReplay::grow() {
  std::vector<Slot> grown(m_slots.empty() ? 1024 : m_slots.size() * 2);
  const size_t mask = grown.size() - 1;
  for (Slot& slot : m_slots) {
    if (slot.node == nullptr) continue;
    size_t at = slotHash(slot.node) & mask;
    while (grown[at].node != nullptr) at = (at + 1) & mask;
    grown[at] = std::move(slot);
  }
  m_slots = std::move(grown);
}

CViewValueReplay::Slot& CViewValueReplay::slotOf(CNode* node) {
  // Growing before the search gives an empty table its length and keeps slots free, which ends the
  // probe below. With 1024 slots the 512th node still fits; the next call grows the table to 2048,
  // and references returned earlier become invalid.
  if (2 * (m_nUsed + 1) > m_slots.size()) grow();
  const size_t mask = m_slots.size() - 1;
  size_t at = slotHash(node) & mask;
  for (; m_slots[at].node != nullptr; at = (at + 1) & mask)
    if (m_slots[at].node == node) return m_slots[at];
  m_slots[at].node = node;
  ++m_nUsed;
  return m_slots[at];
}

bool CViewValueReplay::replay(const char* data, size_t size) {
  if (m_bStopped) return false;
  try {
    for (const char* at = data; at < data + size;) {
      CNode* node;
      uint32_t hash;
      uint32_t length;
      std::memcpy(&node, at, sizeof node);
      std::memcpy(&hash, at + sizeof node, sizeof hash);
      std::memcpy(&length, at + sizeof node + sizeof hash, sizeof length);
      const char* text = at + kHeader;
      at = text + length;
      slotOf(node).facts.add(std::string_view(text, length), hash, m_nKeep);
    }
  } catch (const std::bad_alloc&) {
    m_flags.outOfMemoryIn("CViewValueReplay::replay");
    m_bStopped = true;
    return false;
  }
  return true;
}

void CViewValueReplay::handBack() {
  for (Slot& slot : m_slots)
    if (slot.node != nullptr) slot.node->takeViewFacts(std::move(slot.facts));
  std::vector<Slot>().swap(m_slots);
  m_nUsed = 0;
}
