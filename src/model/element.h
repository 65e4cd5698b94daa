// A distinct path of element names: all start tags with that path share one
// CElement, which owns its attributes (in first-seen order) and its children
// (keyed by name, enumerated in the slot order of the children table).
// Children and attributes live in the pool of the tree (model/node_pool.h),
// which the root owns.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "model/attribute.h"
#include "model/node.h"
#include "model/node_pool.h"
#include "model/occurrence_facts.h"
#include "model/string_hash_table.h"

class CElement : public CNode {
 public:
  // Every node of the subtree hands its values to owner (see CNode), and
  // records value forms when the parent does.
  // An empty name gives "__root__"; a null name leaves the node unnamed.
  CElement(CValueSink* owner, CElement* parent, const char* name);
  // Destroys the attributes and the whole subtree, without recursion; a root
  // frees the tree's pool with it.
  ~CElement() override;

  // Merges one occurrence of an attribute. 1, or 0 when out of memory.
  int addAttribute(const char* name, const char* value, const char* displayName, int valueKind,
                   int32_t initialCount, int tag, int hasValueDefault);
  // The position of the first attribute of that name, or -1 (null or empty
  // name: -1).
  int32_t indexOfAttribute(const char* name) const;
  // addAttribute(name, value, nullptr, 0, 1, 0, 0) for an attribute whose
  // position `index` was just given by indexOfAttribute, and whose value
  // (not null) has `valueLength` bytes.
  int mergeAttributeAt(int32_t index, const char* name, const char* value, size_t valueLength);

  // The child of that name, or null (null or empty name: null).
  CElement* findChild(const char* name);
  // A new child, for a name findChild did not find; null when out of memory.
  CElement* addChild(const char* name);
  int32_t getChildCount() const { return static_cast<int32_t>(m_children.used); }
  // Sequential enumeration: 0 restarts at the first child, any other index
  // gives the child after the one returned last; null at the end.
  CElement* getChild(int32_t index);
  CElement* getParent() const { return m_pParent; }

  const CGrowArray<CAttribute*>& getAttributes() const { return m_attributes; }
  int32_t getAttributeCount() const { return m_attributes.size; }
  // The first attribute of that name, or null (null or empty name: null).
  CAttribute* findAttribute(const char* name) const;
  // 1 when the named attribute is absent or sits at `position`; 0 when it sits
  // elsewhere; 1 for a null or empty name.
  int isAttributeAt(const char* name, int32_t position) const;

  // Elements and attributes in the subtree, this element included.
  int32_t countNodes();
  int containsName(const CNode* node) override;
  void clearValues() override;
  void resetCount() override;

  // The children table itself, for walks that keep their own cursor.
  const StringHashTable<CElement*>& children() const { return m_children; }

  // ---- Facts of each occurrence (the tree builder's thread) ----
  static constexpr int32_t kOrderedChildren = COccurrenceFacts::kOrderedChildren;

  // A start tag of this element, inside the parent's current occurrence
  // (before the count is raised): counts it there and records which
  // siblings came before it.
  void openOccurrence() {
    if (m_pParent != nullptr) m_occurrence.open(m_pParent->m_occurrence, m_pParent->m_count);
  }
  // The current occurrence carried text.
  void markOccurrenceText() { m_occurrence.markText(); }
  bool hasOccurrenceText() const { return m_occurrence.textInOccurrence(); }
  // The end tag of the current occurrence.
  void closeOccurrence() {
    if (m_occurrence.close()) markEmptyValue();
  }

  // Position among the parent's children, in creation order.
  int32_t getOrdinal() const { return m_occurrence.ordinal; }
  // Bit k: the sibling at position k came before this element in some
  // occurrence of the parent where both occurred.
  uint64_t getSiblingsBefore() const { return m_occurrence.siblingsBefore; }
  // The fewest and most occurrences within one occurrence of the parent
  // (the fewest is 0 when some occurrence of the parent lacked it).
  int64_t getMinPerParent() const;
  int64_t getMaxPerParent() const { return m_occurrence.maxPerParent(); }
  // Some occurrence carried text; text and children in one occurrence;
  // children past kOrderedChildren (their order was not recorded).
  bool hadText() const { return m_occurrence.hadText(); }
  bool hadMixedContent() const { return m_occurrence.hadMixedContent(); }
  bool isChildOrderUnknown() const { return m_occurrence.isChildOrderUnknown(); }

 private:
  int addAttributeAt(int32_t index, const char* name, const char* value, size_t valueLength,
                     const char* displayName, int valueKind, int32_t initialCount, int tag, int hasValueDefault);
  // Keeps the attribute index in step with an append at position i.
  void indexAttribute(int32_t i);
  // Memory for a new child or attribute, from the tree's pool (a root
  // creates it on first use); null when out of memory.
  void* allocateNode(size_t size);

  // Attributes are few per element and searched linearly; past this many an
  // element also keeps a name -> position index, so that a tag with a huge
  // number of attributes costs linear time, not quadratic.
  static constexpr int32_t kLinearAttributeSearch = 8;

  COccurrenceFacts m_occurrence;

  StringHashTable<CElement*> m_children;
  StringHashIter<CElement*> m_childCursor;
  CGrowArray<CAttribute*> m_attributes;
  CElement* m_pParent = nullptr;
  // The tree's pool: the parent's, or for a root its own once it has one.
  CNodePool* m_pPool = nullptr;
  std::unique_ptr<CNodePool> m_pOwnedPool;
  // Keys view the attributes' own names, which never change once set. Null
  // while the element has few attributes, or after the index could not be
  // allocated (the linear search is then used: the array stays the truth).
  std::unique_ptr<std::unordered_map<std::string_view, int32_t>> m_pAttributeIndex;
};

using CElementList = CGrowArray<CElement*>;
using CNodeList = CGrowArray<CNode*>;
