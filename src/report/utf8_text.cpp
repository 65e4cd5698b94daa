/*
 * Keeps valid UTF-8 and converts everything else from ISO-8859-1. The choice is made once for the
 * whole text, so a single malformed byte also converts the sequences around it that were well
 * formed.
 */
#include "report/utf8_text.h"

namespace {

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    unsigned long code;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code * 64 + (next & 0x3F);
    }
    // Two-byte forms need no check here, since a lead of 0xC2 already gives at least 0x80. E0 80
    // 80 decodes to 0 and is refused as overlong.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += length;
  }
  return true;
}

std::string latin1ToUtf8(std::string_view text) {
  std::string converted;
  converted.reserve(text.size());
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      converted += c;
    } else {
      // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes C3
      // A9.
      converted += static_cast<char>(0xC0 | (u >> 6));
      converted += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return converted;
}

}  // namespace

std::string nameToUtf8(std::string_view name) {
  return isValidUtf8(name) ? std::string(name) : latin1ToUtf8(name);
}
