/*
 * Splits each chunk at the safe end: what lies before it goes to the line feed count and the
 * markup scanner, held bytes ahead of new ones, and the rest waits for a later take or for end.
 * The scanner carries its state across calls, so this order must be kept.
 */
#include "stats/raw_stream.h"

#include <algorithm>

#include "stats/stream_counters.h"

void CRawStreamCounts::reset() {
  m_scanner.reset();
  m_nLineFeeds = 0;
  m_nTaken = 0;
  m_nCounted = 0;
  m_held.clear();
  m_nHeldFrom = 0;
}

void CRawStreamCounts::count(const char* bytes, size_t length) {
  m_nLineFeeds += countLineFeeds(bytes, length);
  m_scanner.scan(bytes, length);
  m_nCounted += static_cast<int64_t>(length);
}

void CRawStreamCounts::take(const char* bytes, size_t length, int64_t safeEnd) {
  const int64_t start = m_nTaken;
  m_nTaken += static_cast<int64_t>(length);
  const int64_t safe = std::min(safeEnd, m_nTaken);
  // With 10 bytes taken and 6 counted, a second chunk of 10 with safeEnd 15 counts the 4 held
  // bytes here, then 5 new ones, and holds the last 5.
  if (safe > m_nCounted && m_nCounted < start) {
    // Held bytes first.
    const size_t n = static_cast<size_t>(std::min(safe, start) - m_nCounted);
    count(m_held.data() + m_nHeldFrom, n);
    m_nHeldFrom += n;
    if (m_nHeldFrom == m_held.size()) {
      m_held.clear();
      m_nHeldFrom = 0;
    }
  }
  size_t counted = 0;
  if (safe > m_nCounted) {
    counted = static_cast<size_t>(safe - m_nCounted);
    count(bytes, counted);
  }
  if (counted < length) {
    // Dropped from the front only when that is most of the block, so that
    // holding stays linear.
    if (m_nHeldFrom > 0 && m_nHeldFrom >= m_held.size() / 2) {
      m_held.erase(0, m_nHeldFrom);
      m_nHeldFrom = 0;
    }
    m_held.append(bytes + counted, length - counted);
  }
}

void CRawStreamCounts::end(int64_t end) {
  const int64_t stop = end < 0 ? m_nTaken : std::max(m_nCounted, std::min(end, m_nTaken));
  if (stop > m_nCounted) count(m_held.data() + m_nHeldFrom, static_cast<size_t>(stop - m_nCounted));
  m_held.clear();
  m_nHeldFrom = 0;
  // Dropped bytes no longer count as taken, which keeps the emptied m_held in step with both
  // offsets.
  m_nTaken = m_nCounted;
  m_scanner.end();
}
