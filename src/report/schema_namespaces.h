// The namespaces of a corpus schema: the default namespace is the one most
// element occurrences use; every other namespace a name uses gets the
// prefix the documents wrote most often for it, or, where that prefix is
// another namespace's, the next one they wrote, else a new one.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "corpus/corpus_tree.h"

class CSchemaNamespaces {
 public:
  explicit CSchemaNamespaces(const CCorpusListing& listing);

  // The `default namespace` and `namespace` lines.
  const std::string& declarations() const { return m_declarations; }
  // Appends a name as the schema writes it: unprefixed for an element in the
  // default namespace (or in none, without a default), and for an attribute
  // in no namespace; else prefix:local.
  void appendName(std::string& out, const CCorpusNode& node) const;
  // The prefix the schema writes the node's name with; "" for none.
  std::string_view prefixOf(const CCorpusNode& node) const;

 private:
  std::string m_default;  // the default namespace's URI ("" for none)
  std::map<std::string, std::string, std::less<>> m_prefixes;  // URI -> prefix
  std::string m_declarations;
};
