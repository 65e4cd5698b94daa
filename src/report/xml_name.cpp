/*
 * Decodes UTF-8 one code point at a time and tests each against the character ranges of XML names.
 * isXmlName holds the first character to the narrower start set and lets nameCharsFrom go on from
 * where decoding stopped; isDeclaredPrefix uses the wider set throughout. Malformed UTF-8 decodes
 * to -1, which fails both.
 */
#include "report/xml_name.h"

#include <cstdint>
#include <string>

namespace {

// The next code point of valid UTF-8 (shortest form, no surrogates), or -1.
int32_t nextCodePoint(std::string_view text, size_t& at) {
  // The caller must keep at below the text's size, as the lead byte is read unchecked. at moves
  // only when a code point is returned.
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  int32_t point = 0;
  int32_t least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (text.size() - at < length) return -1;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return -1;
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  // The least value per length catches overlong forms: E0 80 80 gives 0, below 0x800.
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
  at += length;
  return point;
}

// With U+00AA, U+00B5 and U+00BA, which expat takes as letters in an
// ISO-8859-1 document.
bool isNameStartChar(int32_t c) {
  // The gaps at 0xD7 and 0xF7 keep out the multiplication and division signs.
  return c == ':' || c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(int32_t c) {
  return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Every character from `at` on is a NameChar.
bool nameCharsFrom(std::string_view text, size_t at) {
  while (at < text.size()) {
    const int32_t c = nextCodePoint(text, at);
    if (c < 0 || !isNameChar(c)) return false;
  }
  return true;
}

}  // namespace

bool isXmlName(std::string_view name) {
  if (name.empty()) return false;
  size_t at = 0;
  const int32_t first = nextCodePoint(name, at);
  return first >= 0 && isNameStartChar(first) && nameCharsFrom(name, at);
}

// Empty text passes because the loop has nothing to test. A leading digit passes too, since the
// prefix is not the start of the attribute name: "1a" is accepted here but not by isXmlName.
bool isDeclaredPrefix(std::string_view prefix) { return nameCharsFrom(prefix, 0); }
