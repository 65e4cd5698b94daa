/*
 * Writes a corpus tree as JSON and reads it back, checking it on the way. writeCorpusJson puts the
 * summary and the list of unmerged inputs before the tree, which writeCorpusTreeJson sends out
 * node by node; readCorpusTree rebuilds a tree from such facts. A node names its parent by index
 * in the list, so parents have to come before their children in both directions. Pairs about the
 * order of children are held back until all nodes are read. Facts that break a rule end in a
 * CJsonFieldError that names the node.
 */
#include "report/corpus_json.h"

#include <tuple>
#include <unordered_map>
#include <vector>

#include "model/value_kind.h"
#include "corpus/corpus_builder.h"
#include "corpus/document_facts.h"
#include "model/expanded_name.h"
#include "report/json_fields.h"
#include "report/utf8_text.h"
#include "report/xml_name.h"

using Json = nlohmann::ordered_json;

namespace {

// Bit i of the mask becomes the name of form i, so a mask of binary 101 gives names 0 and 2. The
// reader finds the bits again by name, so the JSON does not depend on their positions.
Json formsJson(ValueForms forms) {
  Json names = Json::array();
  for (int i = 0; i < kValueFormCount; ++i)
    if ((forms & (1u << i)) != 0) names.push_back(valueFormName(i));
  return names;
}

// The set has to give its values in ascending byte order, because readCorpusTree refuses a list in
// any other order.
Json valuesJson(const CValueSet& values) {
  Json out = Json::array();
  for (const CValueCount& value : values.values())
    out.push_back(Json{{"value", nameToUtf8(value.text)}, {"count", value.count}});
  return out;
}

// order is used only after the return for attributes, so it may be null for an attribute but never
// for an element.
Json nodeJson(const CCorpusNode& node, const CChildOrder* order, const Json& parent) {
  const char* datatype = datatypeOfForms(node.datatypeForms());
  const int64_t distinct = node.distinctValues();
  Json out{
      {"parent", parent},
      {"type", node.attribute ? "attribute" : "element"},
      {"name", nameToUtf8(node.name)},
      {"namespace", nameToUtf8(node.uri())},
      {"local", nameToUtf8(node.local())},
      {"documents", node.documents},
      {"occurrences", node.occurrences},
      {"minPerParent", node.minPerParent()},
      {"maxPerParent", node.maxPerParent},
      {"required", node.required()},
      {"text", node.hadText},
      {"emptyValue", node.emptyValue},
      {"forms", formsJson(node.forms)},
      {"valueKinds", node.kindCounts},
      {"kind", valueKindName(node.kindByCounts())},
      {"datatype", datatype != nullptr ? Json(datatype) : Json(nullptr)},
      {"values", valuesJson(node.values)},
      {"valuesComplete", node.values.complete()},
      {"distinctValues", distinct >= 0 ? Json(distinct) : Json(nullptr)},
  };
  if (node.attribute) return out;
  out["mixed"] = node.mixed;
  // The sense is turned round here, from unknown to known, and readCorpusTree turns it back.
  out["childOrderKnown"] = !node.orderUnknown;
  Json before = Json::array();
  for (const auto& [a, b] : node.beforeByName())
    before.push_back(Json::array({nameToUtf8(a->name), nameToUtf8(b->name)}));
  out["before"] = before;
  // "order" and "sequence" come from the child order passed in. readCorpusTree does not take them,
  // nor "required", "kind" or "datatype", so editing them in the JSON does not change the tree
  // read back.
  Json children = Json::array();
  for (const CCorpusNode* child : order->children) children.push_back(nameToUtf8(child->name));
  out["order"] = children;
  out["sequence"] = order->sequence;
  Json namespaces = Json::array();
  for (const auto& [prefix, binding] : node.namespaces) {
    Json uris = Json::array();
    for (const std::string& uri : binding.uris) uris.push_back(uri);
    namespaces.push_back(Json{{"prefix", nameToUtf8(prefix)}, {"uris", uris}, {"occurrences", binding.occurrences}});
  }
  out["namespaces"] = namespaces;
  return out;
}

// A name as the corpus keys its nodes: a local name (an XML name without a
// colon), alone or after its namespace URI as "{URI}local".
bool isExpandedName(std::string_view name) {
  const size_t at = localNameAt(name);
  const std::string_view local = name.substr(at);
  if (local.find(':') != std::string_view::npos || !isXmlName(local)) return false;
  // In "{u}a" the local part starts at 3, and the URI is the at - 2 = 1 byte after the brace. A
  // start of 2 would mean empty braces and is refused, as is a NUL within the URI.
  return at == 0 || (at > 2 && name.substr(1, at - 2).find('\0') == std::string_view::npos);
}

}  // namespace

// The members go into an object that the caller has opened and closes; only the array of nodes is
// opened and ended here.
void writeCorpusTreeJson(CJsonWriter& out, const CCorpusListing& listing) {
  const CCorpusDocuments& documents = listing.tree().documents();
  Json names = Json::array();
  for (const std::string& name : documents.firstNames) names.push_back(nameToUtf8(name));
  Json prefixes = Json::array();
  for (const auto& [uri, uses] : documents.prefixUses)
    for (const auto& [prefix, count] : uses)
      prefixes.push_back(Json{{"namespace", nameToUtf8(uri)}, {"prefix", nameToUtf8(prefix)}, {"uses", count}});
  out.member("documents", listing.tree().root().documents);
  out.member("firstDocuments", names);
  out.member("doctypes", documents.doctypes);
  out.member("prefixUses", prefixes);
  out.beginArray("nodes");
  std::unordered_map<const CCorpusNode*, size_t> index;
  size_t count = 0;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder* order) {
    // A parent not listed before its child is not found and gives null, which readCorpusTree takes
    // to mean a child of the root.
    const auto parent = index.find(node.parent);
    const Json parentIndex = parent != index.end() ? Json(parent->second) : Json(nullptr);
    // Only elements can be parents, so only they enter the index, but count goes up for attributes
    // too. An element, its attribute and then its child element get 0, 1 and 2, their places in
    // the array.
    if (!node.attribute) index.emplace(&node, count);
    ++count;
    out.element(nodeJson(node, order, parentIndex));
  });
  out.end();
}

// The tree is filled while the checks run, so an exception leaves part of the facts in it and the
// caller must not go on using it.
void readCorpusTree(const Json& facts, CCorpusTree& into, CJsonFieldReader& fields) {
  size_t at = 0;  // the node being read, for the reason
  try {
    const int64_t documents = fields.count(facts, "documents");
    // The root has no entry among the nodes; its counts are set here from the number of documents.
    into.root().documents = documents;
    into.root().occurrences = documents;
    CCorpusDocuments& documented = into.documents();
    for (const Json& name : fields.array(facts, "firstDocuments"))
      documented.addName(fields.textValue(name, "a document name"));
    documented.doctypes = fields.count(facts, "doctypes");
    if (documented.doctypes > documents) throw CJsonFieldError("more \"doctypes\" than \"documents\"");
    for (const Json& use : fields.array(facts, "prefixUses")) {
      const std::string& uri = fields.text(use, "namespace");
      const std::string& prefix = fields.text(use, "prefix");
      if (uri.find('\0') != std::string::npos) throw CJsonFieldError("a namespace URI holds a NUL");
      if (!isDeclaredPrefix(prefix)) throw CJsonFieldError("prefix " + shortJson(prefix) + " is no prefix");
      // Uses are added up, so two entries for the same URI and prefix with 2 and 3 uses give 5.
      documented.prefixUses[uri][prefix] += fields.count(use, "uses");
    }
    std::vector<CCorpusNode*> elements;  // by node index; null for attributes
    // Pairs name children that may come later in the list: resolved at the end.
    std::vector<std::tuple<size_t, CCorpusNode*, std::string, std::string>> pairs;
    for (const Json& entry : fields.array(facts, "nodes")) {
      // Each entry read adds one place to elements, so its size is the index of the entry now
      // starting.
      at = elements.size();
      CCorpusNode* parent = &into.root();
      const Json& parentIndex = fields.field(entry, "parent");
      if (!parentIndex.is_null()) {
        const int64_t index = fields.countValue(parentIndex, "\"parent\"");
        // The current entry is added to elements only further down, so its own index is out of
        // range here too. Entry 3 may name 0 to 2 as its parent, and of these only elements.
        if (static_cast<uint64_t>(index) >= elements.size() || elements[static_cast<size_t>(index)] == nullptr)
          throw CJsonFieldError("\"parent\" " + std::to_string(index) + " is no element before it");
        parent = elements[static_cast<size_t>(index)];
      }
      const std::string& type = fields.text(entry, "type");
      if (type != "element" && type != "attribute") throw CJsonFieldError("\"type\" " + shortJson(type) + " unknown");
      const bool attribute = type == "attribute";
      const std::string& name = fields.text(entry, "name");
      // Only expanded names of what the parser gives: nothing else may reach
      // the schema.
      std::string prefix;
      // An attribute that is a namespace declaration is refused, because declarations are read
      // from "namespaces" below.
      if (!isExpandedName(name) || (attribute && isNamespaceDeclaration(name, prefix)))
        throw CJsonFieldError("\"name\" " + shortJson(name) + " is no " + type + " name");
      // Attributes and children are looked up apart, so an element may have one of each with the
      // same name. The test has to come before childOf puts the name into the tree.
      if ((attribute ? parent->attributes : parent->children).find(name) != nullptr)
        throw CJsonFieldError(type + " " + shortJson(name) + " twice");
      CCorpusNode& node = into.childOf(*parent, name, attribute);
      node.documents = fields.count(entry, "documents");
      node.occurrences = fields.count(entry, "occurrences");
      node.fewestPresent = fields.count(entry, "minPerParent");
      node.maxPerParent = fields.count(entry, "maxPerParent");
      if (node.documents < 1 || node.documents > documents)
        throw CJsonFieldError("\"documents\" " + std::to_string(node.documents) + " not from 1 to the " +
                              std::to_string(documents) + " of the tree");
      if (node.occurrences < node.documents) throw CJsonFieldError("fewer \"occurrences\" than \"documents\"");
      // The counts must satisfy minimum <= maximum <= occurrences: 1, 3 and 5 pass, while a
      // maximum of 6 with 5 occurrences is refused.
      if (node.fewestPresent > node.maxPerParent || node.maxPerParent > node.occurrences)
        throw CJsonFieldError("\"minPerParent\" above \"maxPerParent\", or that above \"occurrences\"");
      node.hadText = fields.flag(entry, "text");
      node.emptyValue = fields.flag(entry, "emptyValue");
      // Cleared first, because the loop only adds bits and one set beforehand would stay.
      node.forms = 0;
      for (const Json& form : fields.array(entry, "forms")) {
        const std::string& formName = fields.textValue(form, "a form");
        int i = 0;
        while (i < kValueFormCount && formName != valueFormName(i)) ++i;
        if (i == kValueFormCount) throw CJsonFieldError("form " + shortJson(formName) + " unknown");
        node.forms |= static_cast<ValueForms>(1u << i);
      }
      const Json& kinds = fields.array(entry, "valueKinds");
      // The sizes must be equal before the loop, which stores into kindCounts by the index of the
      // JSON list.
      if (kinds.size() != node.kindCounts.size()) throw CJsonFieldError("\"valueKinds\" not 8 counts");
      for (size_t k = 0; k < kinds.size(); ++k) node.kindCounts[k] = fields.countValue(kinds[k], "a value kind count");
      std::vector<CValueCount> values;
      for (const Json& value : fields.array(entry, "values")) {
        values.push_back({fields.text(value, "value"), fields.count(value, "count")});
        if (values.back().count < 1) throw CJsonFieldError("a value counted 0 times");
        // Strictly ascending: "a", "b" passes, but "a", "a" is refused, so this also keeps out
        // duplicates.
        if (values.size() > 1 && !(values[values.size() - 2].text < values.back().text))
          throw CJsonFieldError("\"values\" not in byte order");
      }
      node.values.assign(std::move(values), fields.flag(entry, "valuesComplete"));
      // An attribute takes up a place as well, as null; without it the indexes of all later nodes
      // would be off by one.
      elements.push_back(attribute ? nullptr : &node);
      if (attribute) continue;
      node.mixed = fields.flag(entry, "mixed");
      node.orderUnknown = !fields.flag(entry, "childOrderKnown");
      for (const Json& pair : fields.array(entry, "before")) {
        if (!pair.is_array() || pair.size() != 2) throw CJsonFieldError("a \"before\" pair is " + shortJson(pair));
        // The node's address is kept until the whole list is read, so adding further nodes must
        // not move those already in the tree.
        pairs.emplace_back(at, &node, fields.textValue(pair[0], "a child name"), fields.textValue(pair[1], "a child name"));
      }
      for (const Json& binding : fields.array(entry, "namespaces")) {
        const std::string& declared = fields.text(binding, "prefix");
        if (!isDeclaredPrefix(declared)) throw CJsonFieldError("prefix " + shortJson(declared) + " is no prefix");
        // Tested before the lookup by operator[], which would create the entry and make every
        // prefix look like a repeat.
        if (node.namespaces.count(declared) != 0) throw CJsonFieldError("prefix " + shortJson(declared) + " twice");
        CNamespaceBinding& target = node.namespaces[declared];
        target.occurrences = fields.count(binding, "occurrences");
        for (const Json& uri : fields.array(binding, "uris")) {
          const std::string& text = fields.textValue(uri, "a namespace URI");
          if (text.find('\0') != std::string::npos) throw CJsonFieldError("a namespace URI holds a NUL");
          target.uris.insert(text);
        }
      }
    }
    for (const auto& [index, element, a, b] : pairs) {
      // Set back to the entry the pair came from; otherwise the reason would name the last node
      // read.
      at = index;
      const CCorpusNode* first = element->child(a);
      const CCorpusNode* second = element->child(b);
      if (first == nullptr || second == nullptr)
        throw CJsonFieldError("\"before\" names a child the element does not have");
      element->addBefore(*first, *second);
    }
  } catch (const CJsonFieldError& error) {
    throw CJsonFieldError("corpus facts, node " + std::to_string(at) + ": " + error.what());
  }
}

// The list of unmerged inputs is built whole, while the nodes go through the writer one at a time,
// so the JSON of the full tree is never held as one value.
void writeCorpusJson(const CCorpusListing& listing, const CCorpusSummary& summary, const CTextSink& sink) {
  Json unmerged = Json::array();
  for (const CUnmergedInput& input : summary.unmerged)
    unmerged.push_back(Json{{"input", nameToUtf8(input.name)}, {"status", nameToUtf8(input.status)}});
  CJsonWriter out(sink);
  out.beginObject();
  out.member("format", "quarvel-corpus");
  out.member("version", kJsonLayoutVersion);
  out.member("summary", Json{
                            {"merged", summary.merged},
                            {"notMerged", static_cast<int64_t>(summary.unmerged.size())},
                            {"bytes", summary.bytes},
                            {"paths", summary.paths},
                            {"pathsInEveryDocument", summary.inEveryDocument},
                            {"pathsInOneDocument", summary.inOneDocument},
                        });
  out.member("notMerged", unmerged);
  out.beginObject("tree");
  writeCorpusTreeJson(out, listing);
  // Closes the "tree" object; the next call closes the document, so the calls have to match the
  // two beginObject calls above.
  out.end();
  out.end();
}
