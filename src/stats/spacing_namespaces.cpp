/*
 * Cuts each name at its first colon, keeps the part before it once in the prefix list and counts
 * the name, for the ratio and the listing read later.
 */
#include "stats/spacing_namespaces.h"

#include <cstring>
#include <strings.h>

void SpacingStats::reset() {
  m_nIndentation = 0;
  m_nAttributeSpacing = 0;
  m_nPrefixedNames = 0;
}

void SpacingStats::countNamespacePrefix(const char* name) {
  if (name == nullptr) return;
  const char* colon = std::strchr(name, ':');
  if (colon == nullptr || colon == name) return;
  size_t length = static_cast<size_t>(colon - name);
  if (length == 5 && strncasecmp(name, "xmlns", 5) == 0) return;
  bool known = false;
  // This search minds case, unlike the xmlns test, and only decides whether to store: a:x, a:y and
  // b:z give two prefixes but three prefixed names.
  for (const COwnedString* prefix : m_prefixes) {
    if (prefix != nullptr && prefix->length() == length && std::memcmp(prefix->str().data(), name, length) == 0) {
      known = true;
      break;
    }
  }
  if (!known) m_prefixes.append(new COwnedString(name, length));
  m_nPrefixedNames += 1;
}

double SpacingStats::getNamespacesRatio(int64_t elements, int64_t attributes) const {
  int64_t names = attributes + elements;
  if (names == 0) return 0.0;
  return static_cast<double>(m_nPrefixedNames) / static_cast<double>(names);
}

void SpacingStats::listNamespaces(CStringList& list) const {
  for (const COwnedString* prefix : m_prefixes)
    if (prefix != nullptr) list.append(new COwnedString(prefix->str().c_str()));
}
