/*
 * Grows and takes apart the merged structure tree, in which start tags with the same path share
 * one element. Children are found or added by name, while an attribute goes through a position
 * lookup and then either merges into the node found there or is appended. Each new node is built
 * in memory from one pool that the root creates and its descendants share, so nodes are destroyed
 * in place and never deleted singly. Whole-subtree operations go through the tree walks rather
 * than recursion.
 */
#include "model/element.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/log.h"
#include "model/tree_walk.h"

CElement::CElement(CValueSink* owner, CElement* parent, const char* name)
    : CNode(1), m_pParent(parent), m_pPool(parent != nullptr ? parent->m_pPool : nullptr) {
  m_pOwner = owner;
  // Copied once, at construction: a later change of these settings on the parent does not reach
  // children that already exist.
  if (parent != nullptr) recordValueForms(parent->recordsValueForms(), parent->keptValues());
  setName(name);
  setDisplayName(name);
}

CElement::~CElement() {
  // Pool nodes are destroyed in place; the pool frees their memory.
  for (CAttribute* attribute : m_attributes) attribute->~CAttribute();
  m_attributes.clear();

  // Take the subtree apart level by level: each element loses its children
  // before it is deleted, so no destructor recurses.
  std::vector<CElement*> pending;
  // The pointers are saved before the table that holds them is destroyed. An element reached this
  // way has an empty table when its destructor runs, so that nested destructor finds nothing
  // pending.
  auto takeChildren = [&pending](CElement* element) {
    StringHashIter<CElement*> cursor;
    for (auto* entry = StringHashTable<CElement*>::iterStart(cursor, element->m_children); entry != nullptr;
         entry = StringHashTable<CElement*>::iterNext(cursor))
      pending.push_back(entry->value);
    element->m_children.destroy();
  };
  takeChildren(this);
  while (!pending.empty()) {
    CElement* element = pending.back();
    pending.pop_back();
    takeChildren(element);
    // An explicit destructor call, since the memory belongs to the pool. A root's pool is a
    // member, released only after this body ends, so it outlasts the nodes destroyed here.
    element->~CElement();
  }
}

int32_t CElement::indexOfAttribute(const char* name) const {
  if (name == nullptr || name[0] == '\0') return -1;
  // Both searches give the first position of a name, so callers cannot tell which one ran.
  if (m_pAttributeIndex) {
    auto found = m_pAttributeIndex->find(std::string_view(name));
    return found != m_pAttributeIndex->end() ? found->second : -1;
  }
  for (int32_t i = 0; i < m_attributes.size; ++i) {
    const CAttribute* attribute = m_attributes.data[i];
    if (attribute != nullptr && attribute->getName() != nullptr && sameText(attribute->getName(), name))
      return i;
  }
  return -1;
}

void CElement::indexAttribute(int32_t i) {
  // Up to 8 attributes there is no index. The 9th append builds it from the whole array, with room
  // reserved for 18 names, and the 10th adds just its own entry.
  if (m_attributes.size <= kLinearAttributeSearch) return;
  try {
    if (!m_pAttributeIndex) {
      auto index = std::make_unique<std::unordered_map<std::string_view, int32_t>>();
      index->reserve(static_cast<size_t>(m_attributes.size) * 2);
      for (int32_t k = 0; k < m_attributes.size; ++k) {
        const CAttribute* attribute = m_attributes.data[k];
        if (attribute != nullptr && attribute->getName() != nullptr)
          index->emplace(std::string_view(attribute->getName()), k);  // keeps the first of a name
      }
      m_pAttributeIndex = std::move(index);
      return;
    }
    const CAttribute* attribute = m_attributes.data[i];
    if (attribute != nullptr && attribute->getName() != nullptr)
      m_pAttributeIndex->emplace(std::string_view(attribute->getName()), i);
  } catch (const std::bad_alloc&) {
    m_pAttributeIndex.reset();  // back to the linear search until the next append
  }
}

CAttribute* CElement::findAttribute(const char* name) const {
  int32_t i = indexOfAttribute(name);
  return i < 0 ? nullptr : m_attributes.data[i];
}

int CElement::isAttributeAt(const char* name, int32_t position) const {
  int32_t i = indexOfAttribute(name);
  return i < 0 || i == position ? 1 : 0;
}

namespace {
// A non-empty value is handed on and sets the flag to 1. An empty one only applies the default,
// and is marked as empty if it was written as "" rather than null. As the flag is stored only
// while it is 0, a default of 0 never undoes an earlier 1.
void mergeValue(CAttribute* attribute, const char* value, size_t valueLength, int hasValueDefault) {
  if (value != nullptr && valueLength != 0) {
    attribute->takeValue(value, valueLength);
    attribute->setHasValue(1);
  } else {
    attribute->setHasValue(hasValueDefault);
    if (value != nullptr) attribute->markEmptyValue();
  }
}
}  // namespace

int CElement::addAttribute(const char* name, const char* value, const char* displayName, int valueKind,
                           int32_t initialCount, int tag, int hasValueDefault) {
  return addAttributeAt(indexOfAttribute(name), name, value, value != nullptr ? std::strlen(value) : 0, displayName,
                        valueKind, initialCount, tag, hasValueDefault);
}

int CElement::mergeAttributeAt(int32_t index, const char* name, const char* value, size_t valueLength) {
  return addAttributeAt(index, name, value, valueLength, nullptr, 0, 1, 0, 0);
}

int CElement::addAttributeAt(int32_t index, const char* name, const char* value, size_t valueLength,
                             const char* displayName, int valueKind, int32_t initialCount, int tag,
                             int hasValueDefault) {
  // For a known attribute the display name, kind, tag and initial count are ignored and the count
  // rises by one: created with 1 and met twice more, it stands at 3.
  if (index >= 0) {
    CAttribute* found = m_attributes.data[index];
    mergeValue(found, value, valueLength, hasValueDefault);
    found->incrementCount();
    return 1;
  }
  void* memory = allocateNode(sizeof(CAttribute));
  if (memory == nullptr) {
    logError(0, "CElement::addAttribute", "Out of memory");
    return 0;
  }
  CAttribute* attribute = new (memory) CAttribute();
  attribute->setName(name);
  attribute->setDisplayName(displayName != nullptr && displayName[0] != '\0' ? displayName : name);
  attribute->setOwner(m_pOwner);
  // Set before the value is merged below, because form recording has to be chosen before a node's
  // first value.
  attribute->recordValueForms(recordsValueForms(), keptValues());
  attribute->setTag(tag);
  attribute->setValueKind(valueKind);
  attribute->setCount(initialCount);
  try {
    m_attributes.append(attribute);
  } catch (const std::bad_alloc&) {
    // The array did not take the pointer, so the destructor in this class would never reach this
    // attribute. It is ended here, and its memory stays with the pool.
    attribute->~CAttribute();
    throw;
  }
  // Runs after the append and after the name is set: the index reads the attribute from the array,
  // and its key views that name.
  indexAttribute(m_attributes.size - 1);
  mergeValue(attribute, value, valueLength, hasValueDefault);
  attribute->setParent(this);
  return 1;
}

CElement* CElement::findChild(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  StringHashEntry<CElement*>* entry = m_children.lookup(name, nullptr);
  return entry != nullptr ? entry->value : nullptr;
}

void* CElement::allocateNode(size_t size) {
  if (m_pPool == nullptr) {
    m_pOwnedPool.reset(new (std::nothrow) CNodePool());
    m_pPool = m_pOwnedPool.get();
    if (m_pPool == nullptr) return nullptr;
  }
  return m_pPool->allocate(size);
}

CElement* CElement::addChild(const char* name) {
  void* memory = allocateNode(sizeof(CElement));
  if (memory == nullptr) return nullptr;
  // allocateNode has made sure of a pool by now, so the child's constructor copies a pointer that
  // is not null.
  CElement* child = new (memory) CElement(m_pOwner, this, name);
  // Serves twice: as the child's ordinal (the third child gets 2) and, after the lookup, to tell
  // whether the insertion happened.
  uint32_t before = m_children.used;
  child->m_occurrence.ordinal = static_cast<int32_t>(before);
  m_children.lookup(name, child);
  if (m_children.used == before) {
    // The table could not take it (out of memory): no child, as if the
    // element had not been created, rather than one the tree cannot reach.
    child->~CElement();
    return nullptr;
  }
  return child;
}

CElement* CElement::getChild(int32_t index) {
  // Only index 0 is told apart; other values just step on. The cursor belongs to the element, so
  // two enumerations of the same element cannot be interleaved.
  StringHashEntry<CElement*>* entry = index == 0 ? StringHashTable<CElement*>::iterStart(m_childCursor, m_children)
                                                 : StringHashTable<CElement*>::iterNext(m_childCursor);
  return entry != nullptr ? entry->value : nullptr;
}

int64_t CElement::getMinPerParent() const {
  // The root is never counted: below it, one occurrence.
  const int64_t parentOccurrences = m_pParent != nullptr && m_pParent->getCount() > 0 ? m_pParent->getCount() : 1;
  return m_occurrence.minPerParent(parentOccurrences);
}

int32_t CElement::countNodes() {
  int32_t total = 0;
  // An element with two attributes and one child that has one attribute gives (1 + 2) + (1 + 1) =
  // 5.
  forEachElement(this, [&](CElement* element, int32_t) { total += 1 + element->getAttributeCount(); });
  return total;
}

int CElement::containsName(const CNode* node) {
  if (node == nullptr) return 0;
  const char* name = node->getName();
  if (name == nullptr) return 0;
  if (findAttribute(name) != nullptr) return 1;
  int found = 0;
  forEachElement(this, [&](CElement* element, int32_t level) {
    // Level 0 is this element: its attributes were tested above and its own name does not count.
    // After a match the remaining visits return at once.
    if (found || level == 0) return;
    if ((element->getName() != nullptr && std::strcmp(element->getName(), name) == 0) ||
        element->findAttribute(name) != nullptr)
      found = 1;
  });
  return found;
}

void CElement::clearValues() {
  // The qualified call clears just the visited node. A virtual call would come back here for an
  // element and start the walk again.
  forEachNode(this, [](CNode* node, int32_t) { node->CNode::clearValues(); });
}

void CElement::resetCount() {
  forEachNode(this, [](CNode* node, int32_t) { node->CNode::resetCount(); });
}
