#include "stats/markup_scanner.h"

#include <cstring>

namespace {
// The bytes that end an attribute name in readToken: space, '=' and '>'.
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

// Moves p past a run of spaces and counts the surplus of the run.
void skipSpaces(const char* text, int32_t length, int32_t& p, int32_t& count) {
  int32_t run = 0;
  while (p < length && text[p] == ' ') {
    ++p;
    ++run;
  }
  if (run >= 2) count += run - 1;
}
}  // namespace

bool readToken(const char* text, int32_t length, int32_t start, int32_t& count, int32_t& resume) {
  int32_t p = start;
  skipSpaces(text, length, p, count);
  if (p >= length || text[p] == '>') return false;

  int32_t nameStart = p;
  while (p < length && !kNameStops.stop[static_cast<unsigned char>(text[p])]) ++p;
  bool nameFound = p > nameStart;
  int32_t nameEnd = p - 1;
  if (p >= length || text[p] == '>') {
    resume = p - 1;
    return nameFound;
  }
  if (text[p] == ' ') {
    skipSpaces(text, length, p, count);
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
  skipSpaces(text, length, p, count);
  if (p >= length) {
    resume = p;
    return nameFound;
  }
  char quote = text[p];
  if (quote == '"' || quote == '\'') {
    const char* closing = findByte(text + p + 1, quote, static_cast<size_t>(length - p - 1));
    resume = closing != nullptr ? static_cast<int32_t>(closing - text) : length;
  } else {
    while (p < length && text[p] != ' ' && text[p] != '>') ++p;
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
