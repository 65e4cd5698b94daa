#include "input/input_name.h"

#include <strings.h>

bool isUrlInputName(std::string_view name) {
  if (name.size() < 8) return false;
  for (std::string_view scheme : {"http://", "https://", "ftp://", "ftps://"})
    if (name.size() > scheme.size() && strncasecmp(name.data(), scheme.data(), scheme.size()) == 0) return true;
  return false;
}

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
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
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
  size_t at = shown.rfind('@', authorityEnd - 1);
  if (at == std::string::npos || at < authorityStart) return shown;
  size_t colon = shown.find(':', authorityStart);
  if (colon == std::string::npos || colon > at) return shown;  // a user name alone is no secret
  return shown.replace(colon + 1, at - colon - 1, "***");
}
}  // namespace

std::string displayInputName(std::string_view name) {
  if (name == kStandardInputName) return "standard input";
  return escapeControlCharacters(withoutPassword(name));
}
