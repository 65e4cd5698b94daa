// The element patterns a corpus schema is written from: one per element
// name (the union of every path where that name occurs, as a DTD gives
// it), or one per element path. Everything here is read from the corpus
// listing in canonical order, so the same corpus gives the same grammar.
//
// The restrictions of RELAX NG (its section 7) hold by construction, since
// corpus nodes are keyed by expanded name: an element's attributes are
// distinct expanded names and stand outside any repetition; its children
// are distinct expanded names, so no name occurs in two operands of an
// interleave, and `mixed` adds the only text; data and value lists stand
// alone or beside attributes, never beside elements or text; `start` holds
// references to elements only (or notAllowed for an empty corpus); a
// reference from inside an attribute names a value list, which the
// simplification puts in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/corpus_tree.h"

enum class SchemaForm { kByElement, kByPath };

// What the values of an attribute, or the texts of an element without
// child elements, allow: the forms every value is in, empty ones included.
struct CSchemaForms {
  ValueForms forms = kAllValueForms;
  bool seen = false;  // some value, empty ones included
};
// An attribute's, with its smallest distinct values and their counts.
struct CSchemaValues : CSchemaForms {
  explicit CSchemaValues(size_t keep = kDefaultEnumerationLimit + 1) : values(keep) {}
  CValueSet values;
};

struct CSchemaAttribute {
  const CCorpusNode* node = nullptr;  // one node of it, for its name
  bool required = true;               // on every occurrence of the element
  CSchemaForms values;                // the forms of its own values
  // The values of every attribute of its name in the grammar: a value list
  // is drawn from these, so that one attribute name has one list.
  const CSchemaValues* pooled = nullptr;
};

struct CSchemaChild {
  size_t element = 0;  // index into CSchemaGrammar::elements
  bool optional = false;
  bool repeated = false;
};

struct CSchemaElement {
  const CCorpusNode* node = nullptr;  // its first node in canonical order, for its name
  std::vector<CSchemaAttribute> attributes;  // by name bytes
  std::vector<CSchemaChild> children;        // in canonical order
  bool sequence = true;  // every occurrence keeps the children's order
  bool text = false;     // some occurrence holds text
  CSchemaForms values;  // its texts, when it has no child elements
  size_t references = 0;  // the places the grammar refers to it from (start included)
};

// A corpus node's expanded name as a key, hashed by the hash the node keeps
// (CCorpusNode::hash), so that a lookup reads no name but on a match.
struct CSchemaNameKey {
  std::string_view name;
  uint32_t hash;
  explicit CSchemaNameKey(const CCorpusNode& node) : name(node.name), hash(node.hash) {}
  bool operator==(const CSchemaNameKey& other) const { return hash == other.hash && name == other.name; }
};
struct CSchemaNameHash {
  size_t operator()(const CSchemaNameKey& key) const { return key.hash; }
};

struct CSchemaGrammar {
  std::vector<CSchemaElement> elements;  // in canonical order from the document elements down
  std::vector<CSchemaChild> start;       // the document elements
  // The pooled values, by expanded name (viewing the corpus nodes' names),
  // over every element. Once a pool holds too many distinct values to be
  // complete it makes no value list, and no further values are merged in.
  std::unordered_map<CSchemaNameKey, CSchemaValues, CSchemaNameHash> attributeValues;
};

// In the form by element, the nodes of one expanded name are one element
// of the schema.

CSchemaGrammar schemaGrammarOf(const CCorpusListing& listing, SchemaForm form);
