// The figures read from the raw bytes of the stream rather than from the
// parser's events: its line feeds and the markup scanner's surplus spaces.
// They are counted on the stream as one whole, however it was cut into
// chunks, up to where the stream ends for the figures: its last byte, or
// the offset of a parse error. That offset is never before the end of what
// the parser had consumed (its "safe end", given with each chunk), so the
// bytes behind the safe end are held until a later chunk or the end of the
// stream says whether they count. Used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "stats/markup_scanner.h"

class CRawStreamCounts {
 public:
  // A new stream: nothing taken, nothing counted.
  void reset();
  // The next `length` bytes of the stream. Every byte before the offset
  // safeEnd (from the stream's start; a smaller one than before, or -1,
  // moves nothing) is counted now, the others are held.
  void take(const char* bytes, size_t length, int64_t safeEnd);
  // The stream ends at offset `end` for the figures (-1: after every byte
  // taken; otherwise kept between the last safe end and the bytes taken):
  // the bytes held before it are counted, the rest dropped, the scanner's
  // last tag ends there.
  void end(int64_t end);

  int64_t lineFeeds() const { return m_nLineFeeds; }
  int64_t attributeSpacing() const { return m_scanner.count(); }

 private:
  void count(const char* bytes, size_t length);

  CMarkupScanner m_scanner;
  int64_t m_nLineFeeds = 0;
  int64_t m_nTaken = 0;    // bytes taken
  int64_t m_nCounted = 0;  // bytes counted: the stream's first ones
  // The bytes from m_nCounted to m_nTaken, from m_nHeldFrom in m_held.
  std::string m_held;
  size_t m_nHeldFrom = 0;
};
