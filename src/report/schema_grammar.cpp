#include "report/schema_grammar.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

void addForms(CSchemaForms& into, const CCorpusNode& node) {
  if (!node.hadText && !node.emptyValue) return;
  into.seen = true;
  into.forms &= node.forms;
}

// The occurrences of an element that never held text, as empty values.
void addEmpty(CSchemaForms& into) {
  into.seen = true;
  into.forms &= valueFormsOf("", 0);
}

// An element node of the listing, with the element of the schema it
// belongs to and its attributes (by name, as the listing gives them).
struct CElementStep {
  const CCorpusNode* node = nullptr;
  const CChildOrder* order = nullptr;
  size_t element = 0;
  size_t attributesBegin = 0;  // in the listing's attribute nodes
  size_t attributesEnd = 0;
};

// The element of the schema that each element node belongs to, looked up
// by address in a sorted array (one allocation, not one per node).
class CElementIndex {
 public:
  explicit CElementIndex(const std::vector<CElementStep>& steps) {
    m_entries.reserve(steps.size());
    for (const CElementStep& step : steps) m_entries.emplace_back(step.node, step.element);
    std::sort(m_entries.begin(), m_entries.end());
  }
  size_t of(const CCorpusNode* node) const {
    return std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(node, size_t{0}))->second;
  }

 private:
  std::vector<std::pair<const CCorpusNode*, size_t>> m_entries;
};

// The children of the union of `nodes` (their element indices, `byKey`
// by expanded name) in the canonical order of the corpus, as if one node
// had held every context's children and their pairs. `sequence`: one
// order fits every occurrence of every context.
std::vector<size_t> unionOrder(const std::vector<const CCorpusNode*>& nodes,
                               const std::map<std::string, size_t>& byKey, bool& sequence) {
  CCorpusTree scratch;
  CCorpusNode& together = scratch.childOf(scratch.root(), "", false);
  std::map<std::string, CCorpusNode*> children;
  for (const auto& [key, index] : byKey) children[key] = &scratch.childOf(together, key, false);
  for (const CCorpusNode* node : nodes) {
    together.orderUnknown = together.orderUnknown || node->orderUnknown;
    for (const auto& [a, b] : node->beforeByName()) together.addBefore(*children.at(a->name), *children.at(b->name));
  }
  const CChildOrder order = canonicalChildOrder(together);
  sequence = order.sequence;
  std::vector<size_t> indices;
  for (const CCorpusNode* child : order.children) indices.push_back(byKey.at(child->name));
  return indices;
}

}  // namespace

CSchemaGrammar schemaGrammarOf(const CCorpusListing& listing, SchemaForm form) {
  CSchemaGrammar grammar;
  const size_t keep = static_cast<size_t>(listing.tree().enumerationLimit()) + 1;
  std::vector<CElementStep> steps;
  std::vector<const CCorpusNode*> attributeNodes;
  // The form by element: element index by expanded name.
  std::unordered_map<CSchemaNameKey, size_t, CSchemaNameHash> byKey;
  if (form == SchemaForm::kByElement) byKey.reserve(listing.paths());
  size_t elements = 0;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder* order) {
    if (node.attribute) {  // listed right after its element
      attributeNodes.push_back(&node);
      steps.back().attributesEnd = attributeNodes.size();
      return;
    }
    size_t index = elements;
    if (form == SchemaForm::kByElement) index = byKey.try_emplace(CSchemaNameKey(node), elements).first->second;
    if (index == elements) ++elements;
    steps.push_back({&node, order, index, attributeNodes.size(), attributeNodes.size()});
  });
  const CElementIndex indexOf(steps);

  // The steps of each element, in listing order: those of element e are
  // stepsOf[firstStep[e]] to stepsOf[firstStep[e + 1]].
  std::vector<size_t> firstStep(elements + 1, 0);
  for (const CElementStep& step : steps) ++firstStep[step.element + 1];
  for (size_t e = 0; e < elements; ++e) firstStep[e + 1] += firstStep[e];
  std::vector<size_t> stepsOf(steps.size());
  {
    std::vector<size_t> next(firstStep.begin(), firstStep.end() - 1);
    for (size_t s = 0; s < steps.size(); ++s) stepsOf[next[steps[s].element]++] = s;
  }

  grammar.elements.resize(elements);
  for (const CCorpusNode* top : listing.rootOrder().children) {
    const size_t index = indexOf.of(top);
    if (std::none_of(grammar.start.begin(), grammar.start.end(),
                     [index](const CSchemaChild& child) { return child.element == index; }))
      grammar.start.push_back({index, false, false});
  }

  std::vector<const CCorpusNode*> contexts;
  for (size_t e = 0; e < elements; ++e) {
    CSchemaElement& element = grammar.elements[e];
    contexts.clear();
    for (size_t at = firstStep[e]; at < firstStep[e + 1]; ++at) contexts.push_back(steps[stepsOf[at]].node);
    const CElementStep& only = steps[stepsOf[firstStep[e]]];  // its first step: its only one in one context
    element.node = only.node;

    // Attributes: required where every context requires them.
    if (contexts.size() == 1) {
      element.attributes.reserve(only.attributesEnd - only.attributesBegin);
      for (size_t a = only.attributesBegin; a < only.attributesEnd; ++a) {
        const CCorpusNode* attribute = attributeNodes[a];
        element.attributes.push_back({attribute, attribute->required(), {}, nullptr});
        addForms(element.attributes.back().values, *attribute);
      }
    } else {
      std::map<std::string_view, std::pair<CSchemaAttribute, size_t>> attributes;  // by key, with its contexts
      for (const CCorpusNode* node : contexts)
        for (const CCorpusNode* attribute : node->attributes.unordered()) {
          auto& [into, count] = attributes.try_emplace(attribute->name, CSchemaAttribute{attribute, true, {}, nullptr}, 0).first->second;
          into.required = into.required && attribute->required();
          addForms(into.values, *attribute);
          ++count;
        }
      element.attributes.reserve(attributes.size());
      for (auto& [key, entry] : attributes) {
        if (entry.second != contexts.size()) entry.first.required = false;
        element.attributes.push_back(entry.first);
      }
    }
    for (CSchemaAttribute& attribute : element.attributes) {
      // The values go straight from its nodes into the pool of its name. A
      // pool no longer complete makes no value list, so it merges no more.
      CSchemaValues& pooled = grammar.attributeValues.try_emplace(CSchemaNameKey(*attribute.node), keep).first->second;
      pooled.seen = pooled.seen || attribute.values.seen;
      pooled.forms &= attribute.values.forms;
      for (const CCorpusNode* node : contexts) {
        if (!pooled.values.complete()) break;
        const CCorpusNode* values = contexts.size() == 1 ? attribute.node : node->attributeNamed(attribute.node->name);
        if (values != nullptr && (values->hadText || values->emptyValue)) pooled.values.merge(values->values);
      }
      attribute.pooled = &pooled;
    }

    for (const CCorpusNode* node : contexts) {
      element.text = element.text || node->hadText;
      if (node->hadText)
        addForms(element.values, *node);
      else
        addEmpty(element.values);
    }
    if (contexts.size() == 1) {  // one context: its own children, in the listing's order
      element.children.reserve(only.order->children.size());
      for (const CCorpusNode* child : only.order->children)
        element.children.push_back({indexOf.of(child), !child->required(), child->maxPerParent > 1});
      element.sequence = only.order->sequence;
      continue;
    }
    // Children: required where required in every context, repeated where
    // repeated in any.
    std::map<size_t, CSchemaChild> children;  // by element index
    std::map<size_t, size_t> holding;         // contexts that hold the child
    for (const CCorpusNode* node : contexts)
      for (const CCorpusNode* child : node->children.unordered()) {
        const size_t index = indexOf.of(child);
        CSchemaChild& into = children.try_emplace(index, CSchemaChild{index, false, false}).first->second;
        into.optional = into.optional || !child->required();
        into.repeated = into.repeated || child->maxPerParent > 1;
        ++holding[index];
      }
    for (auto& [index, child] : children)
      if (holding[index] != contexts.size()) child.optional = true;
    std::map<std::string, size_t> childKeys;  // expanded name -> element index, the children of this union
    for (const auto& [index, child] : children) childKeys[steps[stepsOf[firstStep[index]]].node->name] = index;
    for (const size_t index : unionOrder(contexts, childKeys, element.sequence))
      element.children.push_back(children.at(index));
  }

  for (const CSchemaChild& child : grammar.start) ++grammar.elements[child.element].references;
  for (const CSchemaElement& element : grammar.elements)
    for (const CSchemaChild& child : element.children) ++grammar.elements[child.element].references;
  return grammar;
}
