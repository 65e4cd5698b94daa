// The corpus tree: the structure trees of many documents merged into one,
// with one node per element path and per attribute name on it. A document
// becomes a corpus tree of its own (corpusTreeOf), which is merged into the
// corpus and dropped, so the corpus grows with its distinct paths, not with
// its documents. Every figure merges by sums, minima, maxima, unions and
// intersections, and every listing uses name-byte or canonical order: the
// result is the same whatever order the documents come in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/value_form.h"

class CElement;

// The declarations of one namespace prefix ("" for the default namespace)
// on one element path: the URIs bound and the start tags that bound one.
struct CNamespaceBinding {
  std::set<std::string> uris;
  int64_t occurrences = 0;
};

struct CCorpusNode {
  CCorpusNode(CCorpusNode* parentNode, std::string nodeName, bool isAttribute)
      : name(std::move(nodeName)), attribute(isAttribute), parent(parentNode) {}
  CCorpusNode(const CCorpusNode&) = delete;
  CCorpusNode& operator=(const CCorpusNode&) = delete;

  std::string name;  // as the document tree has it; "" for the corpus root
  bool attribute = false;
  int64_t documents = 0;    // documents that use it
  int64_t occurrences = 0;  // start tags (an attribute: tags that carry it)
  // The fewest occurrences within one occurrence of the parent, over the
  // documents that use it; minPerParent() adds the documents that do not.
  int64_t fewestPresent = 0;
  int64_t maxPerParent = 0;
  bool hadText = false;     // some value (an element: some occurrence carried text)
  bool mixed = false;       // text and child elements in one occurrence
  bool emptyValue = false;  // an attribute written "", or an element occurrence without text
  bool orderUnknown = false;  // too many distinct children for their order to be kept
  uint8_t forms = kAllValueForms;  // the value forms every value is in
  std::array<int64_t, 8> kindCounts{};  // values per value kind code
  CCorpusNode* parent = nullptr;
  std::map<std::string, std::unique_ptr<CCorpusNode>> attributes;
  std::map<std::string, std::unique_ptr<CCorpusNode>> children;
  // (a, b): in some occurrence, some child a came before some child b.
  std::set<std::pair<std::string, std::string>> before;
  std::map<std::string, CNamespaceBinding> namespaces;  // by prefix

  int64_t minPerParent() const;
  // The value kind with the largest count (ties: the lower code); 0 without values.
  int kindByCounts() const;
  // The forms of its values when every value is in them and there is no
  // empty one; 0 otherwise (also without values, or with child elements).
  uint8_t datatypeForms() const;
  // Every occurrence of the parent has it.
  bool required() const { return minPerParent() >= 1; }
};

// The order of an element's children that no occurrence contradicts where
// that is possible: a child seen after another in every occurrence that
// holds both comes after it, ties and cycles broken by name bytes.
// `sequence` is true when every occurrence is in that order.
struct CChildOrder {
  std::vector<const CCorpusNode*> children;
  bool sequence = true;
};
CChildOrder canonicalChildOrder(const CCorpusNode& element);

class CCorpusTree {
 public:
  CCorpusTree() : m_root(nullptr, "", false) {}
  CCorpusTree(const CCorpusTree&) = delete;
  CCorpusTree& operator=(const CCorpusTree&) = delete;
  CCorpusTree(CCorpusTree&&) = delete;
  // Frees the nodes without recursion.
  ~CCorpusTree();

  // The root stands for the documents: its children are their document
  // elements, its `documents` the documents merged.
  CCorpusNode& root() { return m_root; }
  const CCorpusNode& root() const { return m_root; }

  // Adds `document` (a tree of one or more documents); the paths the corpus
  // did not have move over, so `document` is left in pieces (to be dropped).
  void merge(CCorpusTree& document);

  // Calls visit(node, level, order) for every node below the root in
  // canonical order: an element (with the canonical order of its children),
  // its attributes by name (order null), then its children in that order;
  // the document elements at level 0. Without recursion.
  void walk(const std::function<void(const CCorpusNode&, int32_t, const CChildOrder*)>& visit) const;

 private:
  CCorpusNode m_root;
};

// The corpus facts of one analysed document, from its structure tree
// (nodes, counts, the facts the tree builder recorded and the value kinds
// and forms; a tree that recorded no forms gives none). Namespace declarations are not attributes here: they go to
// the namespaces of their element.
void corpusTreeOf(CElement* root, CCorpusTree& into);

// True for "xmlns" and "xmlns:..."; the prefix declared ("" for the default).
bool isNamespaceDeclaration(const std::string& attributeName, std::string& prefix);
