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

void addValues(CSchemaValues& into, const CCorpusNode& node) {
  addForms(into, node);
  if (node.hadText || node.emptyValue) into.values.merge(node.values);
}

// The occurrences of an element that never held text, as empty values.
void addEmpty(CSchemaForms& into) {
  into.seen = true;
  into.forms &= valueFormsOf("", 0);
}

// One element of the schema, as its nodes are gathered.
struct CUnion {
  std::vector<const CCorpusNode*> nodes;
  const CChildOrder* order = nullptr;  // the listing's order of the children, when it has one node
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
  std::vector<CUnion> unions;
  std::unordered_map<std::string_view, size_t> byKey;  // the form by element: element index by key
  std::unordered_map<const CCorpusNode*, size_t> indexOf;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder* order) {
    if (node.attribute) return;
    size_t index = unions.size();
    if (form == SchemaForm::kByElement)
      index = byKey.try_emplace(node.name, unions.size()).first->second;
    if (index == unions.size()) unions.emplace_back();
    unions[index].nodes.push_back(&node);
    unions[index].order = order;
    indexOf[&node] = index;
  });
  grammar.elements.resize(unions.size());
  for (const CCorpusNode* top : listing.rootOrder().children) {
    const size_t index = indexOf.at(top);
    if (std::none_of(grammar.start.begin(), grammar.start.end(),
                     [index](const CSchemaChild& child) { return child.element == index; }))
      grammar.start.push_back({index, false, false});
  }

  for (size_t e = 0; e < unions.size(); ++e) {
    const CUnion& all = unions[e];
    CSchemaElement& element = grammar.elements[e];
    element.node = all.nodes.front();

    // Attributes: required where every context requires them.
    std::map<std::string_view, std::pair<CSchemaAttribute, size_t>> attributes;  // by key, with its contexts
    for (const CCorpusNode* node : all.nodes)
      for (const CCorpusNode* attribute : node->attributes.unordered()) {
        auto& [into, contexts] = attributes.try_emplace(attribute->name, CSchemaAttribute{attribute, true, CSchemaValues(keep)}, 0).first->second;
        into.required = into.required && attribute->required();
        addValues(into.values, *attribute);
        ++contexts;
      }
    for (auto& [key, attribute] : attributes) {
      if (attribute.second != all.nodes.size()) attribute.first.required = false;
      element.attributes.push_back(std::move(attribute.first));
    }

    for (const CCorpusNode* node : all.nodes) {
      element.text = element.text || node->hadText;
      if (node->hadText)
        addForms(element.values, *node);
      else
        addEmpty(element.values);
    }
    if (all.nodes.size() == 1) {  // one context: its own children, in the listing's order
      for (const CCorpusNode* child : all.order->children)
        element.children.push_back({indexOf.at(child), !child->required(), child->maxPerParent > 1});
      element.sequence = all.order->sequence;
      continue;
    }
    // Children: required where required in every context, repeated where
    // repeated in any.
    std::map<size_t, CSchemaChild> children;  // by element index
    std::map<size_t, size_t> contexts;        // contexts that hold the child
    for (const CCorpusNode* node : all.nodes)
      for (const CCorpusNode* child : node->children.unordered()) {
        const size_t index = indexOf.at(child);
        CSchemaChild& into = children.try_emplace(index, CSchemaChild{index, false, false}).first->second;
        into.optional = into.optional || !child->required();
        into.repeated = into.repeated || child->maxPerParent > 1;
        ++contexts[index];
      }
    for (auto& [index, child] : children)
      if (contexts[index] != all.nodes.size()) child.optional = true;
    std::map<std::string, size_t> childKeys;  // expanded name -> element index, the children of this union
    for (const auto& [index, child] : children) childKeys[unions[index].nodes.front()->name] = index;
    for (const size_t index : unionOrder(all.nodes, childKeys, element.sequence))
      element.children.push_back(children.at(index));
  }

  // A name that one attribute has alone pools its own values, with no copy.
  std::unordered_map<std::string_view, size_t> attributesNamed;
  for (const CSchemaElement& element : grammar.elements)
    for (const CSchemaAttribute& attribute : element.attributes) ++attributesNamed[attribute.node->name];
  for (CSchemaElement& element : grammar.elements)
    for (CSchemaAttribute& attribute : element.attributes) {
      if (attributesNamed[attribute.node->name] == 1) {
        attribute.pooled = &attribute.values;
        continue;
      }
      CSchemaValues& pooled = grammar.attributeValues.try_emplace(attribute.node->name, CSchemaValues(keep)).first->second;
      pooled.seen = pooled.seen || attribute.values.seen;
      pooled.forms &= attribute.values.forms;
      pooled.values.merge(attribute.values.values);
      attribute.pooled = &pooled;
    }
  for (const CSchemaChild& child : grammar.start) ++grammar.elements[child.element].references;
  for (const CSchemaElement& element : grammar.elements)
    for (const CSchemaChild& child : element.children) ++grammar.elements[child.element].references;
  return grammar;
}
