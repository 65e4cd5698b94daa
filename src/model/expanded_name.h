// An expanded name (namespace URI and local name) in one string, as the
// corpus keys, lists and writes its nodes: the local name alone in no
// namespace, else "{URI}local". A local name holds no '}', so the last one
// ends the URI.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline std::string expandedName(std::string_view uri, std::string_view local) {
  if (uri.empty()) return std::string(local);
  std::string name;
  name.reserve(uri.size() + local.size() + 2);
  name += '{';
  name += uri;
  name += '}';
  name += local;
  return name;
}

// Where the local name of an expanded name starts (0 in no namespace).
inline size_t localNameAt(std::string_view expanded) {
  if (expanded.empty() || expanded.front() != '{') return 0;
  const size_t close = expanded.rfind('}');
  return close == std::string_view::npos ? 0 : close + 1;
}
