/*
 * Merges the structure of many documents into one tree of element and attribute nodes, then lists
 * it in an order that does not depend on the order of merging. CCorpusTree::add takes a document's
 * entries parent before child, and childOf finds or makes the node that receives each entry's
 * facts; merge does the same from another tree. Nodes stay at one address while the tree lives, so
 * plain pointers link them. CCorpusListing walks the finished tree, with canonicalChildOrder
 * arranging each element's children.
 */
#include "corpus/corpus_tree.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <queue>

#include "corpus/document_facts.h"
#include "model/node_values.h"

uint32_t corpusNameHash(std::string_view name) { return CNodeValues::hashText(name.data(), name.size()); }

void CCorpusFacts::merge(const CCorpusFacts& other) {
  // Must come before the sum below: `documents` still tells whether this side holds anything yet.
  // An empty side takes the other's minimum instead of letting its own starting value win;
  // otherwise 2 and 3 give 2.
  fewestPresent = documents == 0 ? other.fewestPresent : std::min(fewestPresent, other.fewestPresent);
  documents += other.documents;
  occurrences += other.occurrences;
  nameBytes += other.nameBytes;
  maxPerParent = std::max(maxPerParent, other.maxPerParent);
  hadText = hadText || other.hadText;
  mixed = mixed || other.mixed;
  emptyValue = emptyValue || other.emptyValue;
  orderUnknown = orderUnknown || other.orderUnknown;
  // A form survives only when both sides have it, unlike the flags above, which one side is enough
  // to set.
  forms &= other.forms;
  for (size_t k = 0; k < kindCounts.size(); ++k) kindCounts[k] += other.kindCounts[k];
}

// Keeps the kNamesKept smallest names in byte order, duplicates included, so the result is the
// same in whatever order documents come. A name sorting after a full list is turned away before
// any string is made.
void CCorpusDocuments::addName(std::string_view name) {
  auto at = std::lower_bound(firstNames.begin(), firstNames.end(), name);
  if (firstNames.size() == kNamesKept && at == firstNames.end()) return;
  firstNames.insert(at, std::string(name));
  if (firstNames.size() > kNamesKept) firstNames.pop_back();
}

void CCorpusDocuments::merge(const CCorpusDocuments& other) {
  for (const auto& [uri, prefixes] : other.prefixUses)
    for (const auto& [prefix, uses] : prefixes) prefixUses[uri][prefix] += uses;
  doctypes += other.doctypes;
  indentationBytes += other.indentationBytes;
  valueBytes += other.valueBytes;
  commentBytes += other.commentBytes;
  for (const std::string& name : other.firstNames) addName(name);
}

// Compares hashes first and names only where they agree, so `hash` must be made the way the stored
// nodes' hashes were. With few children it scans m_hashes, which runs parallel to m_nodes; after
// that it probes the index until a free slot proves the name absent.
CCorpusNode* CCorpusChildren::find(std::string_view name, uint32_t hash) const {
  if (m_index.empty()) {
    for (size_t i = 0; i < m_nodes.size(); ++i)
      if (m_hashes[i] == hash && m_nodes[i]->name == name) return m_nodes[i];
    return nullptr;
  }
  const size_t mask = m_index.size() - 1;
  for (size_t slot = hash & mask; m_index[slot].node != nullptr; slot = (slot + 1) & mask)
    if (m_index[slot].hash == hash && m_index[slot].node->name == name) return m_index[slot].node;
  return nullptr;
}

namespace {

// Eight bytes of a name from `at` as a number that orders as they do;
// zeros past its end (where keys tie, the names themselves decide).
uint64_t bytesAt(const std::string& name, size_t at) {
  uint64_t word = 0;
  // On a little-endian machine the byte swap below makes the first character the most significant:
  // "ab" gives 0x6162000000000000, so comparing numbers compares bytes from the left.
  if (at < name.size()) std::memcpy(&word, name.data() + at, std::min<size_t>(name.size() - at, 8));
  return __builtin_bswap64(word);
}

struct CSortKey {
  uint64_t first;
  uint64_t second;
  const CCorpusNode* node;
};

}  // namespace

std::vector<const CCorpusNode*> CCorpusChildren::byName() const {
  if (m_nodes.size() < 2) return {m_nodes.begin(), m_nodes.end()};
  // Sorted by the 16 leading bytes held beside each node, so that most
  // comparisons neither leave the array nor compare strings.
  std::vector<CSortKey> keyed;
  keyed.reserve(m_nodes.size());
  for (const CCorpusNode* node : m_nodes) keyed.push_back({bytesAt(node->name, 0), bytesAt(node->name, 8), node});
  std::sort(keyed.begin(), keyed.end(), [](const CSortKey& a, const CSortKey& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    return a.node->name < b.node->name;
  });
  std::vector<const CCorpusNode*> sorted;
  sorted.reserve(keyed.size());
  for (const CSortKey& key : keyed) sorted.push_back(key.node);
  return sorted;
}

// Does not look for a duplicate: childOf calls find() first. The ordinal is the node's position in
// m_nodes, and the sibling-order pairs rely on it never changing.
void CCorpusChildren::add(CCorpusNode* node) {
  node->ordinal = static_cast<uint32_t>(m_nodes.size());
  m_nodes.push_back(node);
  if (m_nodes.size() <= kLinear) {
    m_hashes[m_nodes.size() - 1] = node->hash;
    return;
  }
  // Keeps the index at most half full, so a probe always meets a free slot and ends. The first
  // node past kLinear finds the index empty and so builds it here.
  if (m_nodes.size() * 2 > m_index.size()) {
    rebuildIndex();
    return;
  }
  place(node);
}

void CCorpusChildren::place(CCorpusNode* node) {
  const size_t mask = m_index.size() - 1;
  size_t slot = node->hash & mask;
  while (m_index[slot].node != nullptr) slot = (slot + 1) & mask;
  m_index[slot] = {node->hash, node};
}

void CCorpusChildren::rebuildIndex() {
  // A power of two, as the masks need, and at least four times the node count: 9 nodes give 64
  // slots, which serve until the 33rd node brings 256.
  size_t length = 32;
  while (length < m_nodes.size() * 4) length *= 2;
  m_index.assign(length, Slot{0, nullptr});
  for (CCorpusNode* node : m_nodes) place(node);
}

namespace {

size_t pairSlot(uint64_t key, size_t mask) {
  // The product's upper half depends on both ordinals; masking the key directly would use only the
  // low bits of b, and pairs sharing b would collide.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

bool CChildPairs::contains(uint32_t a, uint32_t b) const {
  // Without slots the mask would wrap round to the largest value and the probe would read outside
  // the table.
  if (m_slots.empty()) return false;
  // The pair is ordered: (1, 2) becomes 0x100000002 and (2, 1) becomes 0x200000001.
  const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
  const size_t mask = m_slots.size() - 1;
  for (size_t slot = pairSlot(key, mask); m_slots[slot] != kFree; slot = (slot + 1) & mask)
    if (m_slots[slot] == key) return true;
  return false;
}

void CChildPairs::insert(uint32_t a, uint32_t b) {
  // The table holds 8 slots at first and doubles when the new pair would fill more than half: the
  // fifth pair brings 16. Each key is placed again, because its slot depends on the mask.
  if ((m_count + 1) * 2 > m_slots.size()) {
    std::vector<uint64_t> old(std::max<size_t>(8, m_slots.size() * 2), kFree);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const uint64_t key : old) {
      if (key == kFree) continue;
      size_t slot = pairSlot(key, mask);
      while (m_slots[slot] != kFree) slot = (slot + 1) & mask;
      m_slots[slot] = key;
    }
  }
  const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
  const size_t mask = m_slots.size() - 1;
  size_t slot = pairSlot(key, mask);
  for (; m_slots[slot] != kFree; slot = (slot + 1) & mask)
    if (m_slots[slot] == key) return;
  m_slots[slot] = key;
  ++m_count;
}

std::vector<std::pair<const CCorpusNode*, const CCorpusNode*>> CCorpusNode::beforeByName() const {
  std::vector<std::pair<const CCorpusNode*, const CCorpusNode*>> pairs;
  pairs.reserve(before.size());
  // Ordinals are positions in this list, so they index it directly. They follow the order of
  // arrival, which is why the pairs are then sorted by name.
  const std::vector<CCorpusNode*>& byOrdinal = children.unordered();
  before.forEach([&](uint32_t a, uint32_t b) { pairs.emplace_back(byOrdinal[a], byOrdinal[b]); });
  std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
    const int first = x.first->name.compare(y.first->name);
    return first != 0 ? first < 0 : x.second->name < y.second->name;
  });
  return pairs;
}

int64_t CCorpusNode::minPerParent() const {
  if (parent == nullptr || documents == 0) return 0;
  // A document that has the parent but not this node makes the minimum 0: present in 3 of the
  // parent's 4 documents gives 0, in all 4 gives fewestPresent.
  return documents < parent->documents ? 0 : fewestPresent;
}

int CCorpusNode::kindByCounts() const {
  int best = 0;
  // The strict comparison gives a tie to the lower kind: counts 2, 5, 5 choose kind 1. With no
  // counts at all the result is 0.
  for (int kind = 1; kind < static_cast<int>(kindCounts.size()); ++kind)
    if (kindCounts[static_cast<size_t>(kind)] > kindCounts[static_cast<size_t>(best)]) best = kind;
  return kindCounts[static_cast<size_t>(best)] > 0 ? best : 0;
}

ValueForms CCorpusNode::datatypeForms() const {
  // An element with child elements, or one that never had text, gets no forms; attributes on it
  // make no difference.
  if (!hadText || !children.empty()) return 0;
  return forms;
}

int64_t CCorpusNode::distinctValues() const {
  // -1 means the number is unknown: the size of an incomplete set would understate it.
  return values.complete() ? static_cast<int64_t>(values.values().size()) : -1;
}

// Sorts children topologically by the orders seen, with names settling what those leave open. If b
// came before a and a before c, the result is b, a, c. `sequence` turns false when a pair was seen
// in both orders, a cycle had to be broken, or the order is unknown.
CChildOrder canonicalChildOrder(const CCorpusNode& element) {
  CChildOrder order;
  // Children by name bytes; a child's place there is its index below.
  std::vector<const CCorpusNode*> nodes = element.children.byName();
  if (element.before.empty() || element.orderUnknown) {
    // Nothing to order by (one child, or children whose order is unknown):
    // name bytes.
    order.children = std::move(nodes);
    order.sequence = !element.orderUnknown;
    return order;
  }
  std::vector<size_t> place(nodes.size());
  // The pairs hold ordinals, while the work below uses places in name order; this table translates
  // one to the other.
  for (size_t i = 0; i < nodes.size(); ++i) place[nodes[i]->ordinal] = i;
  // Edges a -> b where a came before b in some occurrence and never after it.
  std::vector<std::vector<size_t>> after(nodes.size());
  std::vector<size_t> pending(nodes.size(), 0);
  element.before.forEach([&](uint32_t a, uint32_t b) {
    if (a >= nodes.size() || b >= nodes.size() || a == b) return;
    // A pair seen both ways makes no edge in either direction, as the visit to its mirror image
    // stops here too.
    if (element.before.contains(b, a)) {
      order.sequence = false;  // seen in both orders
      return;
    }
    after[place[a]].push_back(place[b]);
    ++pending[place[b]];
  });
  // Kahn's algorithm, the smallest name first; when every child left waits
  // for another (a cycle), the smallest name left goes next. The order the
  // edges came in does not matter: the smallest ready child always goes.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
  std::vector<bool> placed(nodes.size(), false);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (pending[i] == 0) ready.push(i);
  size_t next = 0;  // smallest candidate for a cycle break
  order.children.reserve(nodes.size());
  while (order.children.size() < nodes.size()) {
    size_t i;
    if (!ready.empty()) {
      i = ready.top();
      ready.pop();
      if (placed[i]) continue;
    } else {
      while (placed[next]) ++next;
      // `next` only moves forward, since a placed child stays placed, so all cycle breaks together
      // scan the list once.
      i = next;
      order.sequence = false;
    }
    placed[i] = true;
    order.children.push_back(nodes[i]);
    // A child forced out by a cycle may reach zero later and must not be queued again. With a
    // before b, b before c and c before a, a is forced, b and c follow, and c then releases a,
    // which is already placed.
    for (size_t j : after[i])
      if (--pending[j] == 0 && !placed[j]) ready.push(j);
  }
  return order;
}

namespace {

void mergeNamespaces(std::map<std::string, CNamespaceBinding>& into,
                     const std::map<std::string, CNamespaceBinding>& from) {
  for (const auto& [prefix, binding] : from) {
    CNamespaceBinding& target = into[prefix];
    target.uris.insert(binding.uris.begin(), binding.uris.end());
    target.occurrences += binding.occurrences;
  }
}

}  // namespace

CCorpusNode& CCorpusTree::childOf(CCorpusNode& parent, std::string_view name, uint32_t hash, bool attribute) {
  // Attributes and child elements are kept apart, so an attribute and a child of the same name are
  // two nodes.
  CCorpusChildren& siblings = attribute ? parent.attributes : parent.children;
  if (CCorpusNode* found = siblings.find(name, hash)) return *found;
  CCorpusNode* node = newNode(parent, name, hash, attribute);
  siblings.add(node);
  return *node;
}

CCorpusTree::CCorpusTree(int enumerationLimit)
    : m_nEnumerationLimit(enumerationLimit < 0 ? 0 : enumerationLimit), m_root(nullptr, "", 0, false) {
  // The limit plus one, as for every other node: a limit of 20 asks for 21 values, and a negative
  // limit counts as 0 and asks for 1.
  m_root.values = CValueSet(static_cast<size_t>(m_nEnumerationLimit) + 1);
}

CCorpusNode* CCorpusTree::newNode(CCorpusNode& parent, std::string_view name, uint32_t hash, bool attribute) {
  // A full block is never enlarged; another is added. The vector moves only the pointers to
  // blocks, so nodes already handed out keep their addresses.
  if (m_nLastBlockUsed == kBlockNodes) {
    m_blocks.push_back(std::unique_ptr<Block>(new Block));  // left unset: nodes are built in place
    m_nLastBlockUsed = 0;
  }
  void* at = m_blocks.back()->bytes + sizeof(CCorpusNode) * m_nLastBlockUsed;
  CCorpusNode* node = new (at) CCorpusNode(&parent, name, hash, attribute);
  node->values = CValueSet(static_cast<size_t>(m_nEnumerationLimit) + 1);
  ++m_nLastBlockUsed;
  return node;
}

CCorpusTree::~CCorpusTree() {
  for (size_t b = 0; b < m_blocks.size(); ++b) {
    // Nodes were built in place, so they are destroyed by hand. Blocks before the last are full;
    // in the last, only the first m_nLastBlockUsed places hold a node.
    const size_t built = b + 1 == m_blocks.size() ? m_nLastBlockUsed : kBlockNodes;
    CCorpusNode* nodes = reinterpret_cast<CCorpusNode*>(m_blocks[b]->bytes);
    for (size_t i = 0; i < built; ++i) nodes[i].~CCorpusNode();
  }
}

void CCorpusTree::merge(const CCorpusTree& other) {
  m_documents.merge(other.m_documents);
  // An explicit stack in place of recursion, so that deeply nested documents cannot exhaust the
  // call stack.
  std::vector<std::pair<CCorpusNode*, const CCorpusNode*>> pending{{&m_root, &other.m_root}};
  std::vector<CCorpusNode*> mapped;  // the corpus node of each child of `from`, by ordinal
  while (!pending.empty()) {
    // Named, not bound: the lambda below takes `into`.
    CCorpusNode* into = pending.back().first;
    const CCorpusNode* from = pending.back().second;
    pending.pop_back();
    into->CCorpusFacts::merge(*from);
    into->values.merge(from->values);
    mergeNamespaces(into->namespaces, from->namespaces);
    for (const CCorpusNode* attribute : from->attributes.unordered()) {
      CCorpusNode& target = childOf(*into, attribute->name, attribute->hash, true);
      target.CCorpusFacts::merge(*attribute);
      target.values.merge(attribute->values);
    }
    mapped.clear();
    for (const CCorpusNode* child : from->children.unordered()) {
      CCorpusNode& target = childOf(*into, child->name, child->hash, false);
      mapped.push_back(&target);
      pending.emplace_back(&target, child);
    }
    // Runs after the loop above, as it needs a target for each child. The two trees number the
    // same children differently, so ordinals of `from` are turned into nodes of this tree first.
    from->before.forEach([&](uint32_t a, uint32_t b) { into->addBefore(*mapped[a], *mapped[b]); });
  }
}

void CCorpusTree::add(const CDocumentFacts& document) {
  // The root has no entry of its own, so the document is counted on it here; other nodes get their
  // counts from the entries' facts.
  ++m_root.documents;
  ++m_root.occurrences;
  const std::vector<CDocumentFacts::Entry>& entries = document.entries;
  std::vector<CCorpusNode*>& resolved = m_resolved;  // by entry
  resolved.assign(entries.size(), nullptr);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CDocumentFacts::Entry& entry = entries[i];
    // A parent's entry must come before its children's, or its slot here would still be null. A
    // negative parent means the entry hangs from the root.
    CCorpusNode& parent = entry.parent < 0 ? m_root : *resolved[static_cast<size_t>(entry.parent)];
    CCorpusNode& node = childOf(parent, entry.name, entry.hash, entry.attribute);
    node.CCorpusFacts::merge(entry.facts);
    if (entry.emptyValues > 0) node.values.add("", entry.emptyValues);
    resolved[i] = &node;
  }
  for (const CDocumentFacts::ValueSource& source : document.valueSets) {
    CValueSet& values = resolved[static_cast<size_t>(source.entry)]->values;
    // A set is moved only when the caller allows it and the source is marked sole. This empties
    // sets the document merely points to, though it is const, so such a document must not be added
    // a second time.
    if (document.takeValues && source.sole)
      values.take(std::move(*source.values));
    else
      values.merge(*source.values);
  }
  for (const CDocumentFacts::PrefixUse& use : document.prefixUses)
    m_documents.prefixUses[std::string(use.uri)][use.prefix] += use.uses;
  if (document.doctype) ++m_documents.doctypes;
  m_documents.indentationBytes += document.indentationBytes;
  m_documents.valueBytes += document.valueBytes;
  m_documents.commentBytes += document.commentBytes;
  m_documents.addName(document.name);
  for (const auto& [a, b] : document.before) {
    const CCorpusNode& first = *resolved[static_cast<size_t>(a)];
    // Both entries must be children of one parent, since ordinals mean nothing across different
    // parents.
    first.parent->addBefore(first, *resolved[static_cast<size_t>(b)]);
  }
  for (const CDocumentFacts::Declaration& declaration : document.declarations) {
    CNamespaceBinding& binding = resolved[static_cast<size_t>(declaration.element)]->namespaces[declaration.prefix];
    binding.occurrences += declaration.occurrences;
    binding.uris.insert(declaration.uris.begin(), declaration.uris.end());
  }
}

// Lists each element, then its attributes, then its children, depth first. An element a with
// attribute x and child b gives a at level 0, x at level 0 and b at level 1. An element's step
// carries the index of its child order in m_orders, where 0 is the root's; an attribute carries
// -1.
CCorpusListing::CCorpusListing(const CCorpusTree& tree) : m_tree(tree) {
  struct Frame {
    // An index, not a pointer: m_orders grows during the walk and may move its elements.
    size_t order;
    size_t next;
  };
  m_orders.push_back(canonicalChildOrder(tree.root()));
  // Counted as the nodes are listed, rather than in a walk of their own.
  const int64_t merged = tree.root().documents;
  auto list = [&](const CCorpusNode& node, int32_t level, int32_t order) {
    m_steps.push_back({&node, level, order});
    // The two counts overlap: in a corpus of one document every path counts in both.
    if (node.documents == merged) ++m_nInEveryDocument;
    if (node.documents == 1) ++m_nInOneDocument;
  };
  std::vector<Frame> stack{{0, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const std::vector<const CCorpusNode*>& children = m_orders[top.order].children;
    if (top.next == children.size()) {
      stack.pop_back();
      continue;
    }
    // Refers to the node itself, so it outlives the push_back below, which may leave `children`
    // dangling. The place is advanced now because `top` may not be used once the stack grows.
    const CCorpusNode& element = *children[top.next++];
    const int32_t level = static_cast<int32_t>(stack.size()) - 1;
    const size_t order = m_orders.size();
    m_orders.push_back(canonicalChildOrder(element));
    list(element, level, static_cast<int32_t>(order));
    if (element.attributes.size() == 1)
      list(*element.attributes.unordered().front(), level, -1);
    else if (!element.attributes.empty())
      for (const CCorpusNode* attribute : element.attributes.byName()) list(*attribute, level, -1);
    stack.push_back({order, 0});
  }
}
