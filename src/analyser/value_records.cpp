/*
 * Packs values and raw chunks into one byte queue as records of varying length, and unpacks them
 * on the consumer's side. A null node pointer marks a chunk, so both kinds share the queue and
 * keep their order. CValueReplay::replay() walks a block and passes each record to record() or
 * countChunk(), the same calls a run without a queue makes itself.
 */
#include "analyser/value_records.h"

#include <cstring>
#include <limits>
#include <new>

#include "analyser/view_values.h"
#include "model/node.h"

namespace {

// A record is the node (null for a chunk), a 32-bit length, for a chunk its
// safe end (64 bits), then the bytes and a 0 byte.
constexpr size_t kHeader = sizeof(CNode*) + sizeof(uint32_t);

// Records follow each other without padding, so their fields may lie at unaligned addresses and
// are copied with memcpy. With 8-byte pointers, a value of 5 bytes takes 8 + 4 + 5 + 1 = 18 bytes
// and a chunk of 5 takes 26.
void put(CEventQueue& queue, CNode* node, const char* bytes, size_t length, const int64_t* safeEnd) {
  // Cut to 32 bits, the length would no longer lead replay() to the next record.
  if (length > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const uint32_t n = static_cast<uint32_t>(length);
  const size_t extra = safeEnd != nullptr ? sizeof *safeEnd : 0;
  char* at = queue.reserve(kHeader + extra + length + 1);
  std::memcpy(at, &node, sizeof node);
  std::memcpy(at + sizeof node, &n, sizeof n);
  if (safeEnd != nullptr) std::memcpy(at + kHeader, safeEnd, extra);
  // The terminating 0 is copied too, because the replay passes on pointers into the block, not
  // copies.
  std::memcpy(at + kHeader + extra, bytes, length + 1);
}

}  // namespace

void recordValue(CEventQueue& queue, CNode* node, const char* text, size_t length) {
  put(queue, node, text, length, nullptr);
}

void recordRawChunk(CEventQueue& queue, const char* chunk, int32_t length, int64_t safeEnd) {
  put(queue, nullptr, chunk, static_cast<size_t>(length), &safeEnd);
}

bool CValueReplay::replay(const char* data, size_t size) {
  for (const char* at = data; at < data + size;) {
    CNode* node;
    uint32_t length;
    std::memcpy(&node, at, sizeof node);
    std::memcpy(&length, at + sizeof node, sizeof length);
    const char* bytes = at + kHeader;
    if (node == nullptr) {
      int64_t safeEnd;
      std::memcpy(&safeEnd, bytes, sizeof safeEnd);
      bytes += sizeof safeEnd;
      countChunk(bytes, static_cast<int32_t>(length), safeEnd);
      at = bytes + length + 1;
      continue;
    }
    at = bytes + length + 1;
    if (!record(node, bytes, length)) return false;
  }
  return true;
}

// With a view queue, addValueOutsideView() runs first, as an argument, and its result travels in
// the view record as the value's hash.
bool CValueReplay::record(CNode* node, const char* text, size_t length) {
  if (m_bStopped) return false;
  try {
    if (m_pView != nullptr && node->recordsValueForms())
      recordViewValue(*m_pView, node, text, length, node->addValueOutsideView(text, length));
    else
      node->addValue(text, length);
  } catch (const std::bad_alloc&) {
    m_flags.outOfMemoryIn("CNode::addValue");
    m_bStopped = true;
    return false;
  }
  return true;
}

void CValueReplay::countChunk(const char* chunk, int32_t length, int64_t safeEnd) {
  m_raw.take(chunk, static_cast<size_t>(length), safeEnd);
}

CValueReplay::ChunkCounts CValueReplay::takeCounts() {
  ChunkCounts counts;
  counts.lineFeeds = m_raw.lineFeeds();
  counts.attributeSpacing = m_raw.attributeSpacing();
  m_raw.reset();
  return counts;
}
