#include "corpus/document_facts.h"

#include <algorithm>
#include <new>

#include "analyser/app_logic.h"
#include "model/element.h"
#include "stats/naming.h"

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

// The namespace declarations among the attributes of a written element.
void addDeclarations(const CElement& element, int32_t entry, CDocumentFacts& into) {
  std::string prefix;
  for (const CAttribute* attribute : element.getAttributes()) {
    if (attribute == nullptr || attribute->getName() == nullptr) continue;
    if (!isNamespaceDeclaration(std::string_view(attribute->getName(), attribute->getNameLength()), prefix)) continue;
    CDocumentFacts::Declaration& declaration =
        into.declarations.emplace_back(CDocumentFacts::Declaration{entry, prefix, attribute->getCount(), {}});
    declaration.uris = attribute->getRecentValues();
    if (attribute->hadEmptyValue()) declaration.uris.emplace_back();
  }
}

}  // namespace

void CDocumentFacts::clear() {
  entries.clear();
  before.clear();
  declarations.clear();
  valueSets.clear();
  prefixUses.clear();
  name.clear();
  doctype = false;
  takeValues = false;
  indentationBytes = valueBytes = commentBytes = 0;
  fault.clear();
}

void documentFactsOf(const CAppLogic& analysis, std::string_view name, CDocumentFacts& into) {
  into.clear();
  into.name = name;
  into.doctype = analysis.declaredDoctype();
  into.indentationBytes = analysis.getIndentation();
  into.valueBytes = analysis.getContentBytes();
  into.commentBytes = analysis.getCommentBytes();
  const CExpandedNames& names = analysis.getExpandedNames();
  if (names.ranOutOfMemory()) throw std::bad_alloc();
  if (!names.fault().empty()) {
    into.fault = names.fault();
    return;
  }
  const std::deque<CExpandedNames::Node>& nodes = names.nodes();
  const bool forms = analysis.recordsValueForms();
  // The entries are the nodes, in the same order (each after its parent).
  into.entries.reserve(nodes.size());
  std::vector<char> hasChildren(nodes.size(), 0);
  for (const CExpandedNames::Node& node : nodes)
    if (!node.attribute && node.parent >= 0) hasChildren[static_cast<size_t>(node.parent)] = 1;
  // An element that is not shared has the facts of its written element.
  auto writtenElement = [&](size_t index) -> const CElement* {
    const CExpandedNames::Node& node = nodes[index];
    return node.attribute || node.shared ? nullptr : static_cast<const CElement*>(node.first.node);
  };
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CExpandedNames::Node& node = nodes[i];
    const int32_t index = static_cast<int32_t>(i);
    CDocumentFacts::Entry& entry = into.entries.emplace_back();
    entry.parent = node.parent;
    entry.name = node.name;
    entry.hash = corpusNameHash(node.name);
    entry.attribute = node.attribute;
    CCorpusFacts& facts = entry.facts;
    facts.documents = 1;
    facts.occurrences = node.occurrences;
    facts.forms = forms ? kAllValueForms : 0;
    facts.emptyValue = node.emptyValues > 0;
    node.forEachWritten([&](const CExpandedNames::Written& written) {
      const CNode& source = *written.node;
      const bool endTag = !node.attribute && hasEndTag(static_cast<const CElement*>(&source));
      facts.nameBytes += written.occurrences * source.getNameLength() * (endTag ? 2 : 1);
      source.countValueKinds(facts.kindCounts);
      facts.forms &= source.hadTextAltered() ? 0 : source.getValueForms();
      if (source.getValueCount() > 0) facts.hadText = true;
      if (CValueSet* values = source.valueSetToTake()) into.valueSets.push_back({index, values, !node.shared});
      if (node.attribute) return;
      const CElement& element = static_cast<const CElement&>(source);
      addDeclarations(element, index, into);
      // Shared: what holds for every written element it came from, and
      // no order (so no sequence is claimed).
      facts.maxPerParent += element.getMaxPerParent();
      facts.hadText = facts.hadText || element.hadText();
      facts.mixed = facts.mixed || element.hadMixedContent();
    });
    if (facts.emptyValue) facts.forms &= valueFormsOf("", 0);
    if (node.attribute) {
      const int64_t parentOccurrences = nodes[static_cast<size_t>(node.parent)].occurrences;
      facts.fewestPresent = node.occurrences >= parentOccurrences ? 1 : 0;
      facts.maxPerParent = node.occurrences > 0 ? 1 : 0;
      entry.emptyValues = node.emptyValues;
      continue;
    }
    // An element with children in this document has no value "" from its
    // occurrences without text: it is not a value node here.
    entry.emptyValues = hasChildren[i] ? 0 : node.emptyValues;
    if (const CElement* element = writtenElement(i)) {
      // Counted per occurrence of its written parent, which may stand for
      // more than this node's parent: the fewest can only be lower, the
      // most only higher, than this node's own.
      facts.fewestPresent = element->getMinPerParent();
      facts.maxPerParent = element->getMaxPerParent();
      facts.hadText = element->hadText();
      facts.mixed = element->hadMixedContent();
      facts.orderUnknown = element->isChildOrderUnknown();
    } else {
      facts.fewestPresent = 0;
      facts.orderUnknown = true;
    }
  }
  // Which sibling came before which, where both siblings and their parent
  // stand for one written element each: the written siblings' positions
  // among their parent's children. No order kept (too many distinct
  // children) means no pairs; the document elements have none.
  std::vector<int32_t> groupAt(nodes.size() + 1, 0);
  int32_t slots = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    groupAt[i] = slots;
    if (const CElement* element = writtenElement(i))
      if (hasChildren[i] && !element->isChildOrderUnknown())
        slots += std::min<int32_t>(element->getChildCount(), CElement::kOrderedChildren);
  }
  groupAt[nodes.size()] = slots;
  std::vector<int32_t> byOrdinal(static_cast<size_t>(slots), -1);
  auto ordered = [&](size_t i, const CElement*& element) {
    element = writtenElement(i);
    if (element == nullptr || nodes[i].parent < 0) return false;
    const size_t parent = static_cast<size_t>(nodes[i].parent);
    return element->getOrdinal() < groupAt[parent + 1] - groupAt[parent];
  };
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CElement* element = nullptr;
    if (ordered(i, element))
      byOrdinal[static_cast<size_t>(groupAt[static_cast<size_t>(nodes[i].parent)] + element->getOrdinal())] =
          static_cast<int32_t>(i);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CElement* element = nullptr;
    if (!ordered(i, element)) continue;
    const size_t parent = static_cast<size_t>(nodes[i].parent);
    const int32_t count = groupAt[parent + 1] - groupAt[parent];
    uint64_t before = element->getSiblingsBefore();
    while (before != 0) {
      const int32_t k = __builtin_ctzll(before);
      before &= before - 1;
      const int32_t sibling = k < count ? byOrdinal[static_cast<size_t>(groupAt[parent] + k)] : -1;
      if (sibling >= 0) into.before.emplace_back(sibling, static_cast<int32_t>(i));
    }
  }
  for (const CExpandedNames::PrefixUse& use : names.prefixUses())
    into.prefixUses.push_back({names.uris()[use.uri], use.prefix, use.uses});
}

bool corpusTreeOf(const CAppLogic& analysis, std::string_view name, CCorpusTree& into, std::string& fault) {
  CDocumentFacts facts;
  documentFactsOf(analysis, name, facts);
  fault = facts.fault;
  if (!fault.empty()) return false;
  into.add(facts);
  return true;
}
