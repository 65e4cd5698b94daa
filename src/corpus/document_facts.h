// One document's corpus facts: gathered from its analysis into a flat list
// by the thread that analysed it, then applied to a corpus tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corpus/corpus_tree.h"

class CElement;
class CNode;

// One document's corpus facts, flat: its elements and attributes, each
// after its parent element's entry, with the pairs of siblings seen in
// order and its namespace declarations. Gathered by the thread that analysed the
// document, without any lock; the entries point into the document's
// structure tree (names, and elements for the order of their children),
// which must stay unchanged until they are applied.
struct CDocumentFacts {
  struct Entry {
    CCorpusFacts facts;  // taken here, so that applying them reads no document node
    const CNode* node;   // a CElement, or a CAttribute when `attribute`
    int32_t parent;      // index of the parent element's entry; -1 below the root
    uint32_t hash;       // corpusNameHash of the name
    std::string_view name;
    bool attribute;
  };
  struct Declaration {
    int32_t element;  // entry index
    std::string prefix;
    int64_t occurrences;
    std::vector<std::string> uris;
  };
  std::vector<Entry> entries;
  std::vector<std::pair<int32_t, int32_t>> before;  // entry indices of two siblings, a before b
  std::vector<Declaration> declarations;

  // Empties every list, keeping the storage for the next document.
  void clear();
};

// Gathers (into an emptied `into`) the corpus facts of one analysed
// document from its structure tree (nodes, counts, the facts the tree
// builder recorded and the value kinds and forms; a tree that recorded no
// forms gives none). Namespace declarations are not attributes here: they
// go to the namespaces of their element.
void documentFactsOf(CElement* root, CDocumentFacts& into);

// The corpus one document makes: documentFactsOf applied to an empty tree.
void corpusTreeOf(CElement* root, CCorpusTree& into);

// True for "xmlns" and "xmlns:..."; the prefix declared ("" for the default).
bool isNamespaceDeclaration(std::string_view attributeName, std::string& prefix);
