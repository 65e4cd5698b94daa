#include "stats/markup_scanner.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The bytes that end a name: space, '=' and '>'.
struct NameStops {
  bool stop[256] = {};
  constexpr NameStops() {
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

// The first byte of [p, end) that ends a name (a space, "=" or ">"), or end;
// sixteen bytes a step.
const char* nameEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i close = _mm_set1_epi8('>');
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, equals)),
                                       _mm_cmpeq_epi8(block, close));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p < end && !kNameStops.stop[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Past the spaces at p (at most to end), adding them to run.
const char* skipSpaces(const char* p, const char* end, int64_t& run) {
  const char* start = p;
  while (p < end && *p == ' ') ++p;
  run += p - start;
  return p;
}
}  // namespace

void CMarkupScanner::scan(const char* bytes, size_t length) {
  const char* p = bytes;
  const char* const stop = bytes + length;
  while (p < stop) {
    const char* zero = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(stop - p)));
    if (zero == nullptr) {
      scanText(p, stop);
      return;
    }
    scanText(p, zero);
    end();
    p = zero + 1;
  }
}

void CMarkupScanner::end() {
  if (m_state == kLeadingSpaces || m_state == kSpacesAfterName || m_state == kSpacesAfterEquals) endRun();
  m_state = kOutside;
  m_nRun = 0;
  m_bNameFound = false;
}

void CMarkupScanner::scanText(const char* p, const char* const end) {
  while (p < end) {
    switch (m_state) {
      case kOutside: {
        const char* open = findByte(p, '<', static_cast<size_t>(end - p));
        if (open == nullptr) return;
        p = open + 1;
        m_state = kAfterOpen;
        break;
      }
      case kAfterOpen:
        // "<!", "<?": passed over. A ">" right after "<" is passed over too:
        // the search for the tag's end starts behind it.
        if (*p == '!' || *p == '?' || *p == '>') {
          ++p;
          m_state = kSkipToClose;
        } else {
          m_nRun = 0;
          m_state = kLeadingSpaces;
        }
        break;
      case kSkipToClose: {
        const char* close = findByte(p, '>', static_cast<size_t>(end - p));
        if (close == nullptr) return;
        p = close + 1;
        m_state = kOutside;
        break;
      }
      case kLeadingSpaces:
        p = skipSpaces(p, end, m_nRun);
        if (p == end) return;
        endRun();
        if (*p == '>') {
          m_state = kOutside;
        } else if (*p == '=') {
          m_bNameFound = false;
          m_state = kSpacesAfterEquals;
        } else {
          m_bNameFound = true;
          m_state = kName;
        }
        ++p;
        break;
      case kName: {
        p = nameEnd(p, end);
        if (p == end) return;
        const char c = *p++;
        if (c == '>') {
          m_state = kOutside;
        } else if (c == ' ') {
          m_nRun = 1;
          m_state = kSpacesAfterName;
        } else {
          m_state = kSpacesAfterEquals;
        }
        break;
      }
      case kSpacesAfterName: {
        p = skipSpaces(p, end, m_nRun);
        if (p == end) return;
        if (*p == '=') {
          endRun();
          ++p;
          m_state = kSpacesAfterEquals;
          break;
        }
        // A name without a value: the next token starts at these spaces and
        // counts them again.
        const int64_t run = m_nRun;
        endRun();
        m_nRun = run;
        endRun();
        m_state = *p == '>' ? kOutside : kName;
        m_bNameFound = true;
        ++p;
        break;
      }
      case kSpacesAfterEquals:
        p = skipSpaces(p, end, m_nRun);
        if (p == end) return;
        endRun();
        if (*p == '"' || *p == '\'') {
          m_quote = *p;
          m_state = kQuoted;
        } else {
          m_state = *p == '>' ? kOutside : kUnquoted;
        }
        ++p;
        break;
      case kQuoted: {
        const char* closing = findByte(p, m_quote, static_cast<size_t>(end - p));
        if (closing == nullptr) return;
        p = closing + 1;
        // A token without a name ends the tokens of its tag.
        m_state = m_bNameFound ? kLeadingSpaces : kSkipToClose;
        break;
      }
      case kUnquoted:
        while (p < end && *p != ' ' && *p != '>') ++p;
        if (p == end) return;
        // The byte that ended the value is looked at again.
        m_state = m_bNameFound ? kLeadingSpaces : kSkipToClose;
        break;
    }
  }
}

int64_t countAttributeSpacing(const char* text) {
  if (text == nullptr) return 0;
  CMarkupScanner scanner;
  scanner.scan(text, std::strlen(text));
  scanner.end();
  return scanner.count();
}
