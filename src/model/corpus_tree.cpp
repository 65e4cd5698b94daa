/*
 * Gathers what one document shows about its elements and attributes into a tree keyed by name,
 * folds such trees into a corpus-wide one, and reports the result in a stable order. corpusTreeOf
 * fills a fresh tree from the element model, merge adds it to the corpus and takes over nodes the
 * corpus lacks, and walk then visits the sum. Sibling order travels as a set of name pairs, which
 * canonicalChildOrder turns into one list when walk reaches an element. Merging, walking and
 * destruction use explicit stacks, so deep documents do not deepen the call stack.
 */
#include "model/corpus_tree.h"

#include <algorithm>
#include <queue>

#include "model/element.h"
#include "model/tree_walk.h"

// A node found in fewer documents than its parent was absent from some of them, so its minimum is
// 0 whatever fewestPresent says. With the parent in 5 documents, a child in 4 gives 0, while a
// child in all 5 gives fewestPresent.
int64_t CCorpusNode::minPerParent() const {
  if (parent == nullptr || documents == 0) return 0;
  return documents < parent->documents ? 0 : fewestPresent;
}

// The comparison is strict, so a tie goes to the lower kind: counts 0, 3, 3 give 1. With no values
// counted the answer is 0.
int CCorpusNode::kindByCounts() const {
  int best = 0;
  for (int kind = 1; kind < static_cast<int>(kindCounts.size()); ++kind)
    if (kindCounts[static_cast<size_t>(kind)] > kindCounts[static_cast<size_t>(best)]) best = kind;
  return kindCounts[static_cast<size_t>(best)] > 0 ? best : 0;
}

uint8_t CCorpusNode::datatypeForms() const {
  if (!hadText || emptyValue || !children.empty()) return 0;
  return forms;
}

// Sets sequence to true when no pair of children contradicts another, and to false when the list
// is merely a tidy choice. The pointers in the result belong to the element's children and last as
// long as they do.
CChildOrder canonicalChildOrder(const CCorpusNode& element) {
  CChildOrder order;
  if (element.before.empty() || element.orderUnknown) {
    // Nothing to order by (one child, or children whose order is unknown):
    // name bytes.
    for (const auto& [name, child] : element.children) order.children.push_back(child.get());
    order.sequence = !element.orderUnknown;
    return order;
  }
  // Children by name bytes (the map's order); edges a -> b where a came
  // before b in some occurrence and never after it.
  std::vector<const CCorpusNode*> nodes;
  // Positions follow the sorted names, so comparing two positions compares the names; the queue
  // below relies on this.
  std::map<std::string, size_t> index;
  for (const auto& [name, child] : element.children) {
    index.emplace(name, nodes.size());
    nodes.push_back(child.get());
  }
  std::vector<std::vector<size_t>> after(nodes.size());
  std::vector<size_t> pending(nodes.size(), 0);
  for (const auto& [a, b] : element.before) {
    auto from = index.find(a);
    auto to = index.find(b);
    if (from == index.end() || to == index.end() || from->second == to->second) continue;
    // Neither direction becomes an edge, so these two children do not hold each other back.
    // Documents that disagree end up here, as merging keeps the pairs of both.
    if (element.before.count({b, a}) != 0) {
      order.sequence = false;  // seen in both orders
      continue;
    }
    after[from->second].push_back(to->second);
    ++pending[to->second];
  }
  if (element.orderUnknown) order.sequence = false;
  // Kahn's algorithm, the smallest name first; when every child left waits
  // for another (a cycle), the smallest name left goes next.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
  std::vector<bool> placed(nodes.size(), false);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (pending[i] == 0) ready.push(i);
  size_t next = 0;  // smallest candidate for a cycle break
  // With the single pair (b, a), a waits, so the list is b, a. With (a, b), (b, c), (c, a) nothing
  // is ready: a is taken first, which frees b and then c, and sequence becomes false.
  while (order.children.size() < nodes.size()) {
    size_t i;
    if (!ready.empty()) {
      i = ready.top();
      ready.pop();
      if (placed[i]) continue;
    } else {
      while (placed[next]) ++next;
      i = next;
      order.sequence = false;
    }
    placed[i] = true;
    order.children.push_back(nodes[i]);
    // A child placed to break a cycle may still see its count fall to 0 later; the placed test
    // keeps it from being queued again.
    for (size_t j : after[i])
      if (--pending[j] == 0 && !placed[j]) ready.push(j);
  }
  return order;
}

CCorpusTree::~CCorpusTree() {
  // Each node loses its children before it goes, so no destructor recurses.
  std::vector<std::unique_ptr<CCorpusNode>> pending;
  // The null test is needed because merge moves nodes out and leaves empty pointers in the map of
  // the tree it took them from.
  auto takeChildren = [&pending](CCorpusNode& node) {
    for (auto& [name, child] : node.children)
      if (child) pending.push_back(std::move(child));
    node.children.clear();
  };
  takeChildren(m_root);
  while (!pending.empty()) {
    std::unique_ptr<CCorpusNode> node = std::move(pending.back());
    pending.pop_back();
    takeChildren(*node);
  }
}

namespace {

void mergeFacts(CCorpusNode& into, const CCorpusNode& from) {
  // Must come before documents is raised: a count of 0 is how the first merge is recognised, and
  // there the incoming minimum is copied rather than compared with a value that no document
  // supplied.
  into.fewestPresent = into.documents == 0 ? from.fewestPresent : std::min(into.fewestPresent, from.fewestPresent);
  into.documents += from.documents;
  into.occurrences += from.occurrences;
  into.maxPerParent = std::max(into.maxPerParent, from.maxPerParent);
  into.hadText = into.hadText || from.hadText;
  into.mixed = into.mixed || from.mixed;
  into.emptyValue = into.emptyValue || from.emptyValue;
  into.orderUnknown = into.orderUnknown || from.orderUnknown;
  // A form survives only if both sides have it, whereas the flags above stay set once either side
  // had them.
  into.forms &= from.forms;
  for (size_t k = 0; k < into.kindCounts.size(); ++k) into.kindCounts[k] += from.kindCounts[k];
  into.before.insert(from.before.begin(), from.before.end());
  for (const auto& [prefix, binding] : from.namespaces) {
    CNamespaceBinding& target = into.namespaces[prefix];
    target.uris.insert(binding.uris.begin(), binding.uris.end());
    target.occurrences += binding.occurrences;
  }
}

CCorpusNode& childOf(std::map<std::string, std::unique_ptr<CCorpusNode>>& nodes, CCorpusNode* parent,
                     const std::string& name, bool attribute) {
  auto found = nodes.find(name);
  if (found == nodes.end())
    found = nodes.emplace(name, std::make_unique<CCorpusNode>(parent, name, attribute)).first;
  return *found->second;
}

}  // namespace

// Uses up the document's tree: nodes may have moved out, leaving null pointers behind, so it must
// not be walked afterwards.
void CCorpusTree::merge(CCorpusTree& document) {
  std::vector<std::pair<CCorpusNode*, CCorpusNode*>> pending{{&m_root, &document.m_root}};
  // A node the corpus lacks moves over with its subtree: merged into nothing,
  // its figures stay as they are.
  auto adopt = [](std::map<std::string, std::unique_ptr<CCorpusNode>>& into, CCorpusNode* parent,
                  std::unique_ptr<CCorpusNode>& node) {
    // The old parent belongs to the document's tree, and minPerParent reads the parent's count.
    // The node keeps its own count: new in the fourth document, it has 1 against the parent's 4,
    // so its minimum is 0.
    node->parent = parent;
    into.emplace(node->name, std::move(node));
  };
  while (!pending.empty()) {
    auto [into, from] = pending.back();
    pending.pop_back();
    mergeFacts(*into, *from);
    for (auto& [name, attribute] : from->attributes) {
      auto found = into->attributes.find(name);
      if (found == into->attributes.end())
        adopt(into->attributes, into, attribute);
      else
        mergeFacts(*found->second, *attribute);
    }
    for (auto& [name, child] : from->children) {
      auto found = into->children.find(name);
      if (found == into->children.end())
        adopt(into->children, into, child);
      else
        pending.emplace_back(found->second.get(), child.get());
    }
  }
}

// Goes parent first, then its attributes, then its children. The root itself is not visited and
// its children have level 0. Attributes come with their element's level and a null order; an
// element's order is valid only during the call, as it is moved onto the stack afterwards.
void CCorpusTree::walk(const std::function<void(const CCorpusNode&, int32_t, const CChildOrder*)>& visit) const {
  struct Frame {
    CChildOrder order;
    size_t next;
  };
  std::vector<Frame> stack;
  stack.push_back({canonicalChildOrder(m_root), 0});
  while (!stack.empty()) {
    // This reference is dead once push_back below grows the stack, so next is advanced before
    // that.
    Frame& top = stack.back();
    if (top.next == top.order.children.size()) {
      stack.pop_back();
      continue;
    }
    const CCorpusNode& element = *top.order.children[top.next++];
    const int32_t level = static_cast<int32_t>(stack.size()) - 1;
    CChildOrder order = canonicalChildOrder(element);
    visit(element, level, &order);
    for (const auto& [name, attribute] : element.attributes) visit(*attribute, level, nullptr);
    stack.push_back({std::move(order), 0});
  }
}

// "xmlns" gives an empty prefix and "xmlns:a" gives "a"; for other names prefix is left untouched.
bool isNamespaceDeclaration(const std::string& attributeName, std::string& prefix) {
  if (attributeName == "xmlns") {
    prefix.clear();
    return true;
  }
  if (attributeName.rfind("xmlns:", 0) != 0) return false;
  prefix = attributeName.substr(6);
  return true;
}

namespace {

void takeValueFacts(const CNode& node, CCorpusNode& into) {
  into.documents = 1;
  into.occurrences = node.getCount();
  const int32_t values = node.getValueCount();
  // Adds to the counts, so the node must be new. The mask keeps the index within 0 to 7.
  for (int32_t i = 0; i < values; ++i) ++into.kindCounts[static_cast<size_t>(node.getValueKindAt(i) & 7)];
  into.emptyValue = node.hadEmptyValue();
  into.forms = node.hadTextAltered() ? 0 : node.getValueForms();
}

}  // namespace

void corpusTreeOf(CElement* root, CCorpusTree& into) {
  CCorpusNode& top = into.root();
  top.documents = 1;
  top.occurrences = 1;
  // The corpus node of the element last visited at each level.
  std::vector<CCorpusNode*> path{&top};
  forEachElement(root, [&](CElement* element, int32_t level) {
    if (level == 0) return;
    // Entry i of path is the node at level i, so cutting to level entries leaves the parent last.
    // After a level 3 element path holds 4 entries; a level 2 element cuts it to 2, ending with
    // level 1. This needs parents visited before their children.
    path.resize(static_cast<size_t>(level));
    CCorpusNode* parent = path.back();
    CCorpusNode& node = childOf(parent->children, parent, element->getName() != nullptr ? element->getName() : "",
                                false);
    takeValueFacts(*element, node);
    node.fewestPresent = element->getMinPerParent();
    node.maxPerParent = element->getMaxPerParent();
    node.hadText = element->hadText();
    node.mixed = element->hadMixedContent();
    node.orderUnknown = element->isChildOrderUnknown();
    path.push_back(&node);
    if (node.orderUnknown) return;  // no order kept, so no pairs

    const int32_t parentCount = element->getCount();
    for (const CAttribute* attribute : element->getAttributes()) {
      if (attribute == nullptr || attribute->getName() == nullptr) continue;
      const std::string name = attribute->getName();
      std::string prefix;
      if (isNamespaceDeclaration(name, prefix)) {
        CNamespaceBinding& binding = node.namespaces[prefix];
        binding.occurrences += attribute->getCount();
        for (const std::string& uri : attribute->getRecentValues()) binding.uris.insert(uri);
        if (attribute->hadEmptyValue()) binding.uris.insert("");
        continue;
      }
      CCorpusNode& facts = childOf(node.attributes, &node, name, true);
      takeValueFacts(*attribute, facts);
      // An attribute can stand once on a start tag, so a count equal to the element's means it was
      // on each one: 10 of 10 gives 1, 9 of 10 gives 0.
      facts.fewestPresent = attribute->getCount() >= parentCount ? 1 : 0;
      facts.maxPerParent = attribute->getCount() > 0 ? 1 : 0;
      facts.hadText = attribute->getValueCount() > 0;
    }

    // Which sibling came before which: the children by their position.
    std::vector<const CElement*> byOrdinal(static_cast<size_t>(std::min(element->getChildCount(),
                                                                        CElement::kOrderedChildren)),
                                           nullptr);
    StringHashIter<CElement*> cursor;
    for (auto* entry = StringHashTable<CElement*>::iterStart(cursor, element->children()); entry != nullptr;
         entry = StringHashTable<CElement*>::iterNext(cursor))
      if (entry->value->getOrdinal() < static_cast<int32_t>(byOrdinal.size()))
        byOrdinal[static_cast<size_t>(entry->value->getOrdinal())] = entry->value;
    for (const CElement* child : byOrdinal) {
      if (child == nullptr) continue;
      uint64_t before = child->getSiblingsBefore();
      // Bit k set means the child with ordinal k came before this one. Each pass takes the lowest
      // set bit and clears it: binary 101 yields k = 0, then k = 2. The loop test also keeps zero
      // from __builtin_ctzll, whose result is undefined for it.
      while (before != 0) {
        const size_t k = static_cast<size_t>(__builtin_ctzll(before));
        before &= before - 1;
        if (k < byOrdinal.size() && byOrdinal[k] != nullptr)
          node.before.emplace(byOrdinal[k]->getName(), child->getName());
      }
    }
  });
}
