// The corpus tree: the structure trees of many documents merged into one,
// with one node per element path and per attribute name on it. A document's
// facts are gathered into a flat list (CDocumentFacts, document_facts.h),
// then applied to the corpus, so the corpus grows with its
// distinct paths, not with its documents. Every figure merges by sums,
// minima, maxima, unions and intersections, and every listing uses
// name-byte or canonical order (never the order nodes were created in, nor
// their addresses): the result is the same whatever order the documents
// come in.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/expanded_name.h"
#include "model/value_form.h"
#include "model/value_set.h"

struct CCorpusNode;
struct CDocumentFacts;

// The hash that corpus children are looked up by.
uint32_t corpusNameHash(std::string_view name);

// The declarations of one namespace prefix ("" for the default namespace)
// on one element path: the URIs bound and the start tags that bound one.
struct CNamespaceBinding {
  std::set<std::string> uris;
  int64_t occurrences = 0;
};

// What merges per node, for a corpus node and for one document's node alike.
struct CCorpusFacts {
  int64_t documents = 0;    // documents that use it
  int64_t occurrences = 0;  // start tags (an attribute: tags that carry it)
  // The fewest occurrences within one occurrence of the parent, over the
  // documents that use it; CCorpusNode::minPerParent() adds the documents
  // that do not.
  int64_t fewestPresent = 0;
  int64_t maxPerParent = 0;
  bool hadText = false;     // some value (an element: some occurrence carried text)
  bool mixed = false;       // text and child elements in one occurrence
  bool emptyValue = false;  // an attribute written "", or an element occurrence without text
  bool orderUnknown = false;  // too many distinct children for their order to be kept
  // The value forms every value is in, empty values included (an empty
  // value takes the forms valueFormsOf gives "").
  ValueForms forms = kAllValueForms;
  std::array<int64_t, 8> kindCounts{};  // values per value kind code
  // The bytes its written names take in the stream: an element's twice
  // where it was written with an end tag, as the naming figures count them.
  int64_t nameBytes = 0;

  // Adds `other` (facts of documents not counted here yet).
  void merge(const CCorpusFacts& other);
};

// The children (or the attributes) of one corpus node, by name; names are
// unique. Looked up by hash; listed by name bytes (byName), as every output
// wants them. The nodes belong to their tree.
class CCorpusChildren {
 public:
  size_t size() const { return m_nodes.size(); }
  bool empty() const { return m_nodes.empty(); }
  // In the order they were added: for lookups and sums, never for output.
  const std::vector<CCorpusNode*>& unordered() const { return m_nodes; }
  CCorpusNode* find(std::string_view name, uint32_t hash) const;
  CCorpusNode* find(std::string_view name) const { return find(name, corpusNameHash(name)); }
  std::vector<const CCorpusNode*> byName() const;
  // Takes a node whose name is not here yet; sets its ordinal.
  void add(CCorpusNode* node);

 private:
  void rebuildIndex();
  void place(CCorpusNode* node);  // into m_index

  static constexpr size_t kLinear = 8;
  std::vector<CCorpusNode*> m_nodes;
  // Up to kLinear nodes: their hashes, in the node list's order, searched
  // in turn (held here: most nodes have a few children or attributes).
  std::array<uint32_t, kLinear> m_hashes{};
  // Past kLinear: open addressing, each slot a node (null: free) and its
  // hash; a power of two long, at most half full.
  struct Slot {
    uint32_t hash;
    CCorpusNode* node;
  };
  std::vector<Slot> m_index;
};

// Pairs (a, b) of child ordinals: in some occurrence, child a came before
// child b. A set, hashed; listed through forEach in no particular order.
class CChildPairs {
 public:
  bool empty() const { return m_count == 0; }
  size_t size() const { return m_count; }
  bool contains(uint32_t a, uint32_t b) const;
  void insert(uint32_t a, uint32_t b);
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const uint64_t slot : m_slots)
      if (slot != kFree) visit(static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot));
  }

 private:
  static constexpr uint64_t kFree = ~uint64_t{0};
  std::vector<uint64_t> m_slots;  // a power of two long, at most half full
  size_t m_count = 0;
};

struct CCorpusNode : CCorpusFacts {
  CCorpusNode(CCorpusNode* parentNode, std::string_view nodeName, uint32_t nameHash, bool isAttribute)
      : name(nodeName), attribute(isAttribute), hash(nameHash), parent(parentNode) {}
  CCorpusNode(const CCorpusNode&) = delete;
  CCorpusNode& operator=(const CCorpusNode&) = delete;

  // The expanded name (model/expanded_name.h): namespace URI and local
  // name; "" for the corpus root.
  std::string name;
  bool attribute = false;
  uint32_t hash = 0;     // corpusNameHash(name)
  uint32_t ordinal = 0;  // its position among its parent's children (or attributes)
  CCorpusNode* parent = nullptr;
  CCorpusChildren attributes;
  CCorpusChildren children;
  CChildPairs before;  // by the ordinals of children
  // The smallest distinct values with their counts (as many as the tree
  // keeps); an empty value (an attribute written "", an occurrence without
  // text of an element without children in its document) counts as "".
  CValueSet values;
  // The namespace declarations on this element, by prefix ("" for the
  // default namespace).
  std::map<std::string, CNamespaceBinding> namespaces;

  // The namespace URI ("" for none) and the local name.
  std::string_view uri() const {
    const size_t at = localNameAt(name);
    return at == 0 ? std::string_view() : std::string_view(name).substr(1, at - 2);
  }
  std::string_view local() const { return std::string_view(name).substr(localNameAt(name)); }

  // By expanded name.
  const CCorpusNode* child(std::string_view childName) const { return children.find(childName); }
  const CCorpusNode* attributeNamed(std::string_view attributeName) const { return attributes.find(attributeName); }
  // Records that child a came before child b (both children of this node).
  void addBefore(const CCorpusNode& a, const CCorpusNode& b) { before.insert(a.ordinal, b.ordinal); }
  bool cameBefore(const CCorpusNode& a, const CCorpusNode& b) const { return before.contains(a.ordinal, b.ordinal); }
  // The pairs of `before` as children, by the name bytes of a, then of b.
  std::vector<std::pair<const CCorpusNode*, const CCorpusNode*>> beforeByName() const;

  int64_t minPerParent() const;
  // The value kind with the largest count (ties: the lower code); 0 without values.
  int kindByCounts() const;
  // The forms of its values (empty ones included); 0 without values, or
  // with child elements.
  ValueForms datatypeForms() const;
  // The number of distinct values when the node holds every one of them
  // (at most the enumeration limit); -1 when there were more.
  int64_t distinctValues() const;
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

// What a corpus keeps besides its nodes: for the schema's prefixes and its
// header comment.
struct CCorpusDocuments {
  // How many element and attribute names were written with each prefix
  // ("" for an unprefixed element name in the default namespace), by
  // namespace URI, then prefix.
  std::map<std::string, std::map<std::string, int64_t>> prefixUses;
  // Documents that declared a document type (<!DOCTYPE ...>).
  int64_t doctypes = 0;
  // The names of the documents merged that come first in byte order, at
  // most kNamesKept (their number is the root's `documents`).
  static constexpr size_t kNamesKept = 5;
  std::vector<std::string> firstNames;
  // Stream bytes of the documents merged, by what they hold (beside the
  // name bytes of the nodes): indentation, content values (texts and
  // attribute values) and comments.
  int64_t indentationBytes = 0;
  int64_t valueBytes = 0;
  int64_t commentBytes = 0;

  void addName(std::string_view name);
  void merge(const CCorpusDocuments& other);
};

class CCorpusTree {
 public:
  // Its nodes keep `enumerationLimit` + 1 values each.
  explicit CCorpusTree(int enumerationLimit = kDefaultEnumerationLimit);
  CCorpusTree(const CCorpusTree&) = delete;
  CCorpusTree& operator=(const CCorpusTree&) = delete;
  CCorpusTree(CCorpusTree&&) = delete;
  ~CCorpusTree();

  // The root stands for the documents: its children are their document
  // elements, its `documents` the documents merged.
  CCorpusNode& root() { return m_root; }
  const CCorpusNode& root() const { return m_root; }
  CCorpusDocuments& documents() { return m_documents; }
  const CCorpusDocuments& documents() const { return m_documents; }
  int enumerationLimit() const { return m_nEnumerationLimit; }

  // Adds one document.
  void add(const CDocumentFacts& document);
  // Adds `other` (a tree of one or more documents), which stays as it is.
  void merge(const CCorpusTree& other);

  // The child (or attribute) of `parent` of that name, created (with no
  // facts) when it is not there yet.
  CCorpusNode& childOf(CCorpusNode& parent, std::string_view name, uint32_t hash, bool attribute);
  CCorpusNode& childOf(CCorpusNode& parent, std::string_view name, bool attribute) {
    return childOf(parent, name, corpusNameHash(name), attribute);
  }


 private:
  // Every node but the root, built in blocks of kBlockNodes (a node is too
  // big for a deque to hold more than one a block); freed flat.
  static constexpr size_t kBlockNodes = 256;
  struct Block {
    alignas(CCorpusNode) unsigned char bytes[sizeof(CCorpusNode) * kBlockNodes];
  };
  CCorpusNode* newNode(CCorpusNode& parent, std::string_view name, uint32_t hash, bool attribute);

  int m_nEnumerationLimit;
  CCorpusNode m_root;
  CCorpusDocuments m_documents;
  std::vector<CCorpusNode*> m_resolved;  // add's corpus node of each entry, kept between documents
  std::vector<std::unique_ptr<Block>> m_blocks;
  size_t m_nLastBlockUsed = kBlockNodes;  // nodes built in the last block
};

// Every node below the root of a tree in canonical order, computed once for
// all the outputs: an element (with the canonical order of its children),
// its attributes by name (order null), then its children in that order; the
// document elements at level 0. Valid while the tree is unchanged.
class CCorpusListing {
 public:
  explicit CCorpusListing(const CCorpusTree& tree);

  const CCorpusTree& tree() const { return m_tree; }
  const CChildOrder& rootOrder() const { return m_orders.front(); }
  // Its nodes, and those of them in every document merged, and in one.
  int64_t paths() const { return static_cast<int64_t>(m_steps.size()); }
  int64_t inEveryDocument() const { return m_nInEveryDocument; }
  int64_t inOneDocument() const { return m_nInOneDocument; }
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const Step& step : m_steps)
      visit(*step.node, step.level, step.order >= 0 ? &m_orders[static_cast<size_t>(step.order)] : nullptr);
  }

 private:
  struct Step {
    const CCorpusNode* node;
    int32_t level;
    int32_t order;  // index into m_orders; -1 for an attribute
  };
  const CCorpusTree& m_tree;
  std::vector<Step> m_steps;
  std::vector<CChildOrder> m_orders;  // the root's first
  int64_t m_nInEveryDocument = 0;
  int64_t m_nInOneDocument = 0;
};
