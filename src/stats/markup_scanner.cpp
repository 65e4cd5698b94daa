#include "stats/markup_scanner.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The bytes that end an attribute name in readToken: space, '=' and '>',
// and the chunk's terminating 0.
struct NameStops {
  bool stop[256] = {};
  constexpr NameStops() {
    stop[0] = true;
    stop[static_cast<unsigned char>(' ')] = true;
    stop[static_cast<unsigned char>('=')] = true;
    stop[static_cast<unsigned char>('>')] = true;
  }
};
constexpr NameStops kNameStops;

// memchr, the first 16 bytes looked at inline: in markup the byte sought is
// mostly close.
const char* findByte(const char* text, char wanted, size_t length) {
  size_t near = length < 16 ? length : 16;
  for (size_t k = 0; k < near; ++k)
    if (text[k] == wanted) return text + k;
  if (length <= 16) return nullptr;
  return static_cast<const char*>(std::memchr(text + 16, wanted, length - 16));
}

// Moves p past a run of spaces and counts the surplus of the run (the
// terminating 0 ends it).
void skipSpaces(const char* text, int32_t& p, int32_t& count) {
  int32_t run = 0;
  while (text[p] == ' ') {
    ++p;
    ++run;
  }
  if (run >= 2) count += run - 1;
}

// The first byte at or after p that ends a name (see NameStops), sixteen
// bytes a step while they lie inside the chunk.
int32_t nameEnd(const char* text, int32_t length, int32_t p) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i close = _mm_set1_epi8('>');
  for (; p + 16 <= length; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, equals)),
                                       _mm_cmpeq_epi8(block, close));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#else
  (void)length;
#endif
  while (!kNameStops.stop[static_cast<unsigned char>(text[p])]) ++p;
  return p;
}
}  // namespace

bool readToken(const char* text, int32_t length, int32_t start, int32_t& count, int32_t& resume) {
  // A token after a value cut by the chunk's end starts past the terminator.
  if (start >= length) return false;
  int32_t p = start;
  skipSpaces(text, p, count);
  if (p >= length || text[p] == '>') return false;

  int32_t nameStart = p;
  p = nameEnd(text, length, p);
  bool nameFound = p > nameStart;
  int32_t nameEnd = p - 1;
  if (p >= length || text[p] == '>') {
    resume = p - 1;
    return nameFound;
  }
  if (text[p] == ' ') {
    skipSpaces(text, p, count);
    if (p >= length) {
      resume = p - 1;
      return nameFound;
    }
    if (text[p] != '=') {
      // No value: the next token starts at the spaces just counted.
      resume = nameEnd;
      return nameFound;
    }
  }

  ++p;  // past "="
  skipSpaces(text, p, count);
  if (p >= length) {
    resume = p;
    return nameFound;
  }
  char quote = text[p];
  if (quote == '"' || quote == '\'') {
    const char* closing = findByte(text + p + 1, quote, static_cast<size_t>(length - p - 1));
    resume = closing != nullptr ? static_cast<int32_t>(closing - text) : length;
  } else {
    while (text[p] != ' ' && text[p] != '>' && text[p] != '\0') ++p;
    resume = p - 1;
  }
  return nameFound;
}

TagScan findTag(const char* text, int32_t length, int32_t from) {
  TagScan scan;
  if (from < 0 || from >= length) return scan;
  const char* open = findByte(text + from, '<', static_cast<size_t>(length - from));
  if (open == nullptr) return scan;
  int32_t tagStart = static_cast<int32_t>(open - text);
  if (tagStart == length - 1) return scan;

  int32_t resume = tagStart + 1;
  char next = text[tagStart + 1];
  if (next != '!' && next != '?') {
    bool nameFound = readToken(text, length, tagStart + 1, scan.count, resume);
    while (nameFound) nameFound = readToken(text, length, resume + 1, scan.count, resume);
  }

  int32_t tagEnd = length;
  if (resume + 1 < length) {
    const char* close = findByte(text + resume + 1, '>', static_cast<size_t>(length - resume - 1));
    if (close != nullptr) tagEnd = static_cast<int32_t>(close - text);
  }
  scan.found = true;
  scan.tagStart = tagStart;
  scan.tagEnd = tagEnd;
  return scan;
}

int32_t countAttributeSpacing(const char* text) {
  if (text == nullptr) return 0;
  int32_t length = static_cast<int32_t>(std::strlen(text));
  TagScan scan = findTag(text, length, 0);
  int32_t total = scan.count;
  while (scan.found) {
    scan = findTag(text, length, scan.tagEnd + 1);
    total += scan.count;
  }
  return total;
}
