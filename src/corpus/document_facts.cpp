#include "corpus/document_facts.h"

#include <algorithm>

#include "model/element.h"

bool isNamespaceDeclaration(std::string_view attributeName, std::string& prefix) {
  if (attributeName == "xmlns") {
    prefix.clear();
    return true;
  }
  if (attributeName.substr(0, 6) != "xmlns:") return false;
  prefix = attributeName.substr(6);
  return true;
}

namespace {

constexpr int64_t kFewValues = 16;

void countKinds(const CNode& node, std::array<int64_t, 8>& counts) {
  const int64_t values = node.getValueCount();
  if (values < kFewValues) {
    for (int64_t i = 0; i < values; ++i) ++counts[static_cast<size_t>(node.getValueKindAt(i) & 7)];
    return;
  }
  // Four tallies, so that a run of one kind does not wait on one counter.
  int64_t tally[4][8] = {};
  int64_t i = 0;
  for (; i + 4 <= values; i += 4)
    for (int64_t lane = 0; lane < 4; ++lane) ++tally[lane][node.getValueKindAt(i + lane) & 7];
  for (; i < values; ++i) ++tally[0][node.getValueKindAt(i) & 7];
  for (size_t kind = 0; kind < counts.size(); ++kind)
    counts[kind] = tally[0][kind] + tally[1][kind] + tally[2][kind] + tally[3][kind];
}

// The entry of an element (`owner` null) or of an attribute of `owner`, with
// its figures as one document gives them.
int32_t addEntry(const CNode& node, int32_t parent, const CElement* owner, CDocumentFacts& into) {
  const std::string_view name = node.getName() != nullptr ? std::string_view(node.getName(), node.getNameLength())
                                                          : std::string_view();
  CDocumentFacts::Entry& entry = into.entries.emplace_back();
  entry.node = &node;
  entry.parent = parent;
  entry.hash = corpusNameHash(name);
  entry.name = name;
  entry.attribute = owner != nullptr;
  CCorpusFacts& facts = entry.facts;
  facts.documents = 1;
  facts.occurrences = node.getCount();
  countKinds(node, facts.kindCounts);
  facts.emptyValue = node.hadEmptyValue();
  facts.forms = node.hadTextAltered() ? 0 : node.getValueForms();
  if (facts.emptyValue) facts.forms &= valueFormsOf("", 0);
  if (owner != nullptr) {
    facts.fewestPresent = node.getCount() >= owner->getCount() ? 1 : 0;
    facts.maxPerParent = node.getCount() > 0 ? 1 : 0;
    facts.hadText = node.getValueCount() > 0;
  } else {
    const CElement& element = static_cast<const CElement&>(node);
    facts.fewestPresent = element.getMinPerParent();
    facts.maxPerParent = element.getMaxPerParent();
    facts.hadText = element.hadText();
    facts.mixed = element.hadMixedContent();
    facts.orderUnknown = element.isChildOrderUnknown();
  }
  return static_cast<int32_t>(into.entries.size() - 1);
}

}  // namespace

void CDocumentFacts::clear() {
  entries.clear();
  before.clear();
  declarations.clear();
}

void documentFactsOf(CElement* root, CDocumentFacts& into) {
  into.clear();
  if (root == nullptr) return;
  // Elements whose children are still to be listed, with their entries.
  std::vector<std::pair<const CElement*, int32_t>> pending{{root, -1}};
  std::vector<int32_t> byOrdinal;  // entries of the children of one element, by position
  std::string prefix;
  while (!pending.empty()) {
    const auto [element, index] = pending.back();
    pending.pop_back();
    if (index >= 0) {
      for (const CAttribute* attribute : element->getAttributes()) {
        if (attribute == nullptr || attribute->getName() == nullptr) continue;
        const std::string_view name(attribute->getName(), attribute->getNameLength());
        if (isNamespaceDeclaration(name, prefix)) {
          CDocumentFacts::Declaration& declaration =
              into.declarations.emplace_back(CDocumentFacts::Declaration{index, prefix, attribute->getCount(), {}});
          declaration.uris = attribute->getRecentValues();
          if (attribute->hadEmptyValue()) declaration.uris.emplace_back();
          continue;
        }
        addEntry(*attribute, index, element, into);
      }
    }
    byOrdinal.assign(static_cast<size_t>(std::min(element->getChildCount(), CElement::kOrderedChildren)), -1);
    const size_t firstChild = into.entries.size();
    StringHashIter<CElement*> cursor;
    for (auto* entry = StringHashTable<CElement*>::iterStart(cursor, element->children()); entry != nullptr;
         entry = StringHashTable<CElement*>::iterNext(cursor)) {
      const CElement* child = entry->value;
      const int32_t childIndex = addEntry(*child, index, nullptr, into);
      pending.emplace_back(child, childIndex);
      if (child->getOrdinal() < static_cast<int32_t>(byOrdinal.size()))
        byOrdinal[static_cast<size_t>(child->getOrdinal())] = childIndex;
    }
    // Which sibling came before which: the children by their position. No
    // order kept (too many distinct children) means no pairs.
    if (index < 0 || element->isChildOrderUnknown()) continue;
    for (size_t i = firstChild; i < into.entries.size(); ++i) {
      const CElement* child = static_cast<const CElement*>(into.entries[i].node);
      if (child->getOrdinal() >= static_cast<int32_t>(byOrdinal.size())) continue;
      uint64_t before = child->getSiblingsBefore();
      while (before != 0) {
        const size_t k = static_cast<size_t>(__builtin_ctzll(before));
        before &= before - 1;
        if (k < byOrdinal.size() && byOrdinal[k] >= 0)
          into.before.emplace_back(byOrdinal[k], static_cast<int32_t>(i));
      }
    }
  }
}

void corpusTreeOf(CElement* root, CCorpusTree& into) {
  CDocumentFacts facts;
  documentFactsOf(root, facts);
  into.add(facts);
}
