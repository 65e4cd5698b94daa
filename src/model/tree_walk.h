// The one walk of the structure tree: every element of a subtree, each
// before its children, the children in enumeration order (slot order of the
// children table), each child in full before the next. Iterative with an
// explicit stack, so depth is bounded by memory, not by the machine stack.
#pragma once

#include <cstdint>
#include <vector>

#include "model/element.h"

// Calls visit(element, level) for every element of the subtree of root; the
// root is at level 0. A walk keeps its own cursors, so it does not disturb
// getChild enumerations. The tree must not change during the walk.
template <typename Visit>
void forEachElement(CElement* root, Visit&& visit) {
  if (root == nullptr) return;
  struct Frame {
    const CElement* element;
    StringHashIter<CElement*> cursor;
    bool started;
  };
  std::vector<Frame> stack;
  visit(root, 0);
  stack.push_back({root, {}, false});
  while (!stack.empty()) {
    Frame& top = stack.back();
    StringHashEntry<CElement*>* entry;
    if (!top.started) {
      top.started = true;
      entry = StringHashTable<CElement*>::iterStart(top.cursor, top.element->children());
    } else {
      entry = StringHashTable<CElement*>::iterNext(top.cursor);
    }
    if (entry == nullptr) {
      stack.pop_back();
      continue;
    }
    CElement* child = entry->value;
    visit(child, static_cast<int32_t>(stack.size()));
    stack.push_back({child, {}, false});
  }
}

// Calls visit(node, level) for every element and attribute of the subtree:
// an element, then its attributes in array order (empty slots skipped, at
// the element's level), then its children.
template <typename Visit>
void forEachNode(CElement* root, Visit&& visit) {
  forEachElement(root, [&](CElement* element, int32_t level) {
    visit(static_cast<CNode*>(element), level);
    for (CAttribute* attribute : element->getAttributes())
      if (attribute != nullptr) visit(static_cast<CNode*>(attribute), level);
  });
}
