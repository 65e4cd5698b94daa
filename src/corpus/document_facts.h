// One document's corpus facts: gathered from its analysis into a flat list
// by the thread that analysed it, then applied to a corpus tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corpus/corpus_tree.h"

class CAppLogic;
class CValueSet;

// One document's corpus facts, flat: its elements and attributes by
// expanded name, each after its parent element's entry, with the pairs of
// siblings seen in order, its namespace declarations and the written nodes
// whose values its entries take. Gathered by the thread that analysed the
// document, without any lock; the entries point into the analysis (names,
// value sets), which must stay unchanged until they are applied.
struct CDocumentFacts {
  struct Entry {
    CCorpusFacts facts;  // all but the values, taken here
    int32_t parent;      // index of the parent element's entry; -1 below the root
    uint32_t hash;       // corpusNameHash of the name
    std::string_view name;  // the expanded name
    bool attribute;
    int64_t emptyValues;  // counted as the value ""
  };
  struct Declaration {
    int32_t element;  // entry index
    std::string prefix;
    int64_t occurrences;
    std::vector<std::string> uris;
  };
  struct PrefixUse {
    std::string_view uri;
    std::string prefix;
    int64_t uses;
  };
  std::vector<Entry> entries;
  std::vector<std::pair<int32_t, int32_t>> before;  // entry indices of two siblings, a before b
  std::vector<Declaration> declarations;
  std::vector<std::pair<int32_t, const CValueSet*>> valueSets;  // entry index, values of one written node
  std::vector<PrefixUse> prefixUses;
  std::string name;  // the document's, as shown
  bool doctype = false;
  // Why the document cannot be merged ("" when it can).
  std::string fault;

  // Empties every list, keeping the storage for the next document.
  void clear();
};

// Gathers (into an emptied `into`) the corpus facts of the document
// `analysis` analysed last, named `name`, from its names by namespace and
// its structure tree (counts, the facts the tree builder recorded, the value
// kinds, forms and sets). An analysis that recorded no value forms gives
// none; one that recorded no names by namespace gives no entries. A
// document that is not namespace-well-formed gives only its fault.
// Namespace declarations are not attributes here: they go to the
// namespaces of their element. Throws std::bad_alloc without memory (also
// when the analysis had none to record the names).
void documentFactsOf(const CAppLogic& analysis, std::string_view name, CDocumentFacts& into);

// The corpus one document makes: documentFactsOf applied to `into`, an
// empty tree; false (with nothing added) when the document is not
// namespace-well-formed, with the reason in `fault`.
bool corpusTreeOf(const CAppLogic& analysis, std::string_view name, CCorpusTree& into, std::string& fault);

// True for "xmlns" and "xmlns:..."; the prefix declared ("" for the default).
bool isNamespaceDeclaration(std::string_view attributeName, std::string& prefix);
