#include "input/input_name.h"

#include <strings.h>

bool isUrlInputName(std::string_view name) {
  if (name.size() < 8) return false;
  return strncasecmp(name.data(), "http://", 7) == 0 || strncasecmp(name.data(), "ftp://", 6) == 0;
}

std::string displayInputName(std::string_view name) {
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
