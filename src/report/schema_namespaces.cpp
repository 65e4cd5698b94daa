#include "report/schema_namespaces.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "report/schema_layout.h"
#include "report/schema_text.h"

namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// `namespace p = "..."`, a long URI wrapped between literal pieces.
void appendDeclaration(std::string& out, const std::string& head, std::string_view uri) {
  const std::vector<std::string> pieces = rncLiteralPieces(uri, kSchemaColumns / 2);
  CLayout layout;
  if (pieces.size() > 1) layout.openList('~', false, true);
  for (const std::string& piece : pieces) layout.atom(piece);
  if (pieces.size() > 1) layout.close();
  appendDefinition(out, head, "=", layout);
}

}  // namespace

CSchemaNamespaces::CSchemaNamespaces(const CCorpusListing& listing) {
  std::map<std::string, int64_t, std::less<>> elementUses;  // URI -> element occurrences
  std::set<std::string, std::less<>> attributeUris;
  // Neighbours in the listing mostly share their namespace: the last one
  // found is tried first.
  std::string_view lastElementUri, lastAttributeUri;
  int64_t* lastUses = nullptr;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder*) {
    const std::string_view uri = node.uri();
    if (node.attribute) {
      if (uri.empty() || uri == lastAttributeUri) return;
      lastAttributeUri = uri;
      // Looked up first: emplace would build a string for every attribute.
      if (attributeUris.find(uri) == attributeUris.end()) attributeUris.emplace(uri);
      return;
    }
    if (lastUses == nullptr || uri != lastElementUri) {
      auto uses = elementUses.find(uri);
      if (uses == elementUses.end()) uses = elementUses.emplace(std::string(uri), 0).first;
      lastElementUri = uri;
      lastUses = &uses->second;
    }
    *lastUses += node.occurrences;
  });
  int64_t most = -1;
  for (const auto& [uri, uses] : elementUses)
    if (uses > most) {  // ties: the first URI in byte order
      most = uses;
      m_default = uri;
    }

  // The URIs that need a prefix, and the prefixes the documents used for
  // them, most used first.
  std::set<std::string> needed(attributeUris.begin(), attributeUris.end());
  for (const auto& [uri, uses] : elementUses)
    if (uri != m_default) needed.insert(uri);
  needed.erase(std::string(kXmlNamespace));
  std::set<std::string> taken = {"xml", "xmlns"};
  std::vector<std::tuple<int64_t, std::string, std::string>> candidates;  // -uses, prefix, URI
  for (const auto& [uri, prefixes] : listing.tree().documents().prefixUses)
    if (needed.count(uri) != 0)
      for (const auto& [prefix, uses] : prefixes)
        if (!prefix.empty() && taken.count(prefix) == 0) candidates.emplace_back(-uses, prefix, uri);
  std::sort(candidates.begin(), candidates.end());
  for (const auto& [uses, prefix, uri] : candidates) {
    if (m_prefixes.count(uri) != 0 || taken.count(prefix) != 0) continue;
    m_prefixes.emplace(uri, prefix);
    taken.insert(prefix);
  }
  for (const std::string& uri : needed) {
    if (m_prefixes.count(uri) != 0) continue;
    // A new prefix: the documents' own with a number, "local" for no
    // namespace, else "ns".
    std::string base = uri.empty() ? "local" : "ns";
    for (const auto& [uses, prefix, candidateUri] : candidates)
      if (candidateUri == uri) {
        base = prefix;
        break;
      }
    std::string prefix = base;
    for (int n = 2; taken.count(prefix) != 0; ++n) prefix = base + std::to_string(n);
    m_prefixes.emplace(uri, prefix);
    taken.insert(prefix);
  }

  const auto defaultPrefix = m_prefixes.find(m_default);
  if (!m_default.empty())
    appendDeclaration(m_declarations,
                      defaultPrefix == m_prefixes.end() ? "default namespace" : "default namespace " + defaultPrefix->second,
                      m_default);
  std::map<std::string, std::string_view> byPrefix;
  for (const auto& [uri, prefix] : m_prefixes)
    if (uri != m_default) byPrefix.emplace(prefix, uri);
  for (const auto& [prefix, uri] : byPrefix) appendDeclaration(m_declarations, "namespace " + prefix, uri);
}

std::string_view CSchemaNamespaces::prefixOf(const CCorpusNode& node) const {
  const std::string_view uri = node.uri();
  if (uri == kXmlNamespace) return "xml";
  if (node.attribute ? uri.empty() : uri == m_default) return {};
  if (m_prefixes.size() <= 8) {  // few: a scan is quicker than a search
    for (const auto& [prefixedUri, prefix] : m_prefixes)
      if (prefixedUri == uri) return prefix;
    return {};
  }
  const auto prefix = m_prefixes.find(uri);
  return prefix == m_prefixes.end() ? std::string_view() : std::string_view(prefix->second);
}

void CSchemaNamespaces::appendName(std::string& out, const CCorpusNode& node) const {
  const std::string_view prefix = prefixOf(node);
  if (!prefix.empty()) {
    out += prefix;
    out += ':';
  }
  out += node.local();
}
