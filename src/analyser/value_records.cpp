#include "analyser/value_records.h"

#include <cstring>
#include <limits>
#include <new>

#include "base/error_codes.h"
#include "base/log.h"
#include "model/node.h"
#include "stats/markup_scanner.h"
#include "stats/stream_counters.h"

namespace {

// A record is the node (null for a chunk), a 32-bit length, the bytes and a
// 0 byte.
constexpr size_t kHeader = sizeof(CNode*) + sizeof(uint32_t);

void put(CEventQueue& queue, CNode* node, const char* bytes, size_t length) {
  if (length > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const uint32_t n = static_cast<uint32_t>(length);
  char* at = queue.reserve(kHeader + length + 1);
  std::memcpy(at, &node, sizeof node);
  std::memcpy(at + sizeof node, &n, sizeof n);
  std::memcpy(at + kHeader, bytes, length + 1);
}

}  // namespace

void recordValue(CEventQueue& queue, CNode* node, const char* text, size_t length) { put(queue, node, text, length); }

void recordRawChunk(CEventQueue& queue, const char* chunk, int32_t length) {
  put(queue, nullptr, chunk, static_cast<size_t>(length));
}

bool CValueReplay::replay(const char* data, size_t size) {
  for (const char* at = data; at < data + size;) {
    CNode* node;
    uint32_t length;
    std::memcpy(&node, at, sizeof node);
    std::memcpy(&length, at + sizeof node, sizeof length);
    const char* bytes = at + kHeader;
    at = bytes + length + 1;
    if (node == nullptr)
      countChunk(bytes, static_cast<int32_t>(length));
    else if (!record(node, bytes, length))
      return false;
  }
  return true;
}

bool CValueReplay::record(CNode* node, const char* text, size_t length) {
  if (m_bStopped) return false;
  try {
    node->addValue(text, length);
  } catch (const std::bad_alloc&) {
    g_nLastError = kErrorOutOfMemory;
    logError(0, "CNode::addValue", "Out of memory");
    m_flags.m_bOutOfMemory = 1;
    m_bStopped = true;
    return false;
  }
  return true;
}

void CValueReplay::countChunk(const char* chunk, int32_t length) {
  m_counts.lineFeeds += countLineFeeds(chunk, length);
  m_counts.attributeSpacing += countAttributeSpacing(chunk);
}

CValueReplay::ChunkCounts CValueReplay::takeCounts() {
  ChunkCounts counts = m_counts;
  m_counts = ChunkCounts{};
  return counts;
}
