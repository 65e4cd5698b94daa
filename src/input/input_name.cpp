/*
 * Classifies input names by their scheme or suffix and turns them into text fit to show.
 * displayInputName first has withoutPassword mask a URL's password, then escapes the result;
 * isUrlInputName decides which names have a scheme to parse. The functions share no state and work
 * on bytes, ignoring letter case where a scheme or suffix is matched.
 */
#include "input/input_name.h"

#include <strings.h>

bool isUrlInputName(std::string_view name) {
  if (name.size() < 8) return false;
  // The strict size comparison demands at least one character after the scheme, and it keeps
  // strncasecmp inside the view, which need not end in a null.
  for (std::string_view scheme : {"http://", "https://", "ftp://", "ftps://"})
    if (name.size() > scheme.size() && strncasecmp(name.data(), scheme.data(), scheme.size()) == 0) return true;
  return false;
}

namespace {

// The code point of the direction mark that `text` starts with, else 0:
// U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069, which
// reorder or hide what follows them and show nothing themselves.
char32_t directionMarkAt(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() >= 2 && byte(0) == 0xD8 && byte(1) == 0x9C) return 0x061C;
  if (text.size() < 3 || byte(0) != 0xE2) return 0;
  // A three-byte UTF-8 sequence led by 0xE2 has 0x2000 as its top bits: E2 81 A6 gives 0x2000 |
  // 0x40 | 0x26 = 0x2066.
  const char32_t point = 0x2000 | static_cast<char32_t>((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  if ((byte(1) & 0xC0) != 0x80 || (byte(2) & 0xC0) != 0x80) return 0;
  const bool mark = point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
                    (point >= 0x2066 && point <= 0x2069);
  return mark ? point : 0;
}

}  // namespace

size_t compressionSuffixLength(std::string_view name) {
  for (std::string_view suffix : {".gz", ".bz2", ".xz", ".zst"})
    if (name.size() >= suffix.size() &&
        strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0)
      return suffix.size();
  return 0;
}

std::string escapeControlCharacters(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (const char32_t mark = byte == 0xD8 || byte == 0xE2 ? directionMarkAt(text.substr(i)) : 0) {
      static const char kUpperHex[] = "0123456789ABCDEF";
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kUpperHex[(mark >> shift) & 0xF];
      // The loop's own ++i steps over the lead byte, so only the one or two continuation bytes are
      // added here.
      i += mark == 0x061C ? 1 : 2;
      continue;
    }
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    shown += '\\';
    switch (byte) {
      case '\a': shown += 'a'; break;
      case '\b': shown += 'b'; break;
      case '\t': shown += 't'; break;
      case '\n': shown += 'n'; break;
      case '\v': shown += 'v'; break;
      case '\f': shown += 'f'; break;
      case '\r': shown += 'r'; break;
      case 0x1B: shown += 'e'; break;
      default:
        shown += 'x';
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

namespace {
std::string withoutPassword(std::string_view name) {
  std::string shown(name);
  if (!isUrlInputName(name)) return shown;
  size_t authorityStart = shown.find("://") + 3;
  size_t authorityEnd = shown.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = shown.size();
  // The last '@' of the authority ends the user information, so a password may hold one itself:
  // u:p@q@host becomes u:***@host.
  size_t at = shown.rfind('@', authorityEnd - 1);
  if (at == std::string::npos || at < authorityStart) return shown;
  size_t colon = shown.find(':', authorityStart);
  // A first colon beyond the '@' belongs to the port, as in u@host:80.
  if (colon == std::string::npos || colon > at) return shown;  // a user name alone is no secret
  return shown.replace(colon + 1, at - colon - 1, "***");
}
}  // namespace

std::string displayInputName(std::string_view name) {
  if (name == kStandardInputName) return "standard input";
  return escapeControlCharacters(withoutPassword(name));
}
