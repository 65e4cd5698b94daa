#include "report/corpus_json.h"

#include <tuple>
#include <unordered_map>
#include <vector>

#include "model/value_kind.h"
#include "report/corpus_outputs.h"
#include "report/utf8_text.h"

using Json = nlohmann::ordered_json;

namespace {

Json formsJson(ValueForms forms) {
  Json names = Json::array();
  for (int i = 0; i < kValueFormCount; ++i)
    if ((forms & (1u << i)) != 0) names.push_back(valueFormName(i));
  return names;
}

Json nodeJson(const CCorpusNode& node, const CChildOrder* order, const Json& parent) {
  const char* datatype = datatypeOfForms(node.datatypeForms());
  Json out{
      {"parent", parent},
      {"type", node.attribute ? "attribute" : "element"},
      {"name", nameToUtf8(node.name)},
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
  };
  if (node.attribute) return out;
  out["mixed"] = node.mixed;
  out["childOrderKnown"] = !node.orderUnknown;
  Json before = Json::array();
  for (const auto& [a, b] : node.beforeByName())
    before.push_back(Json::array({nameToUtf8(a->name), nameToUtf8(b->name)}));
  out["before"] = before;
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

}  // namespace

Json corpusTreeJson(const CCorpusListing& listing) {
  Json nodes = Json::array();
  std::unordered_map<const CCorpusNode*, size_t> index;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder* order) {
    const auto parent = index.find(node.parent);
    index.emplace(&node, nodes.size());
    nodes.push_back(nodeJson(node, order, parent != index.end() ? Json(parent->second) : Json(nullptr)));
  });
  return Json{{"documents", listing.tree().root().documents}, {"nodes", nodes}};
}

bool readCorpusTree(const Json& facts, CCorpusTree& into, std::string& reason) {
  try {
    into.root().documents = facts.at("documents").get<int64_t>();
    into.root().occurrences = into.root().documents;
    std::vector<CCorpusNode*> elements;  // by node index; null for attributes
    // Pairs name children that may come later in the list: resolved at the end.
    std::vector<std::tuple<CCorpusNode*, std::string, std::string>> pairs;
    for (const Json& entry : facts.at("nodes")) {
      CCorpusNode* parent = &into.root();
      const Json& parentIndex = entry.at("parent");
      if (!parentIndex.is_null()) {
        const size_t at = parentIndex.get<size_t>();
        if (at >= elements.size() || elements[at] == nullptr) throw std::out_of_range("a parent after its child");
        parent = elements[at];
      }
      const bool attribute = entry.at("type").get<std::string>() == "attribute";
      const std::string name = entry.at("name").get<std::string>();
      if ((attribute ? parent->attributes : parent->children).find(name) != nullptr)
        throw std::out_of_range("a node twice: " + name);
      CCorpusNode& node = into.childOf(*parent, name, attribute);
      node.documents = entry.at("documents").get<int64_t>();
      node.occurrences = entry.at("occurrences").get<int64_t>();
      node.fewestPresent = entry.at("minPerParent").get<int64_t>();
      node.maxPerParent = entry.at("maxPerParent").get<int64_t>();
      node.hadText = entry.at("text").get<bool>();
      node.emptyValue = entry.at("emptyValue").get<bool>();
      node.forms = 0;
      for (const Json& form : entry.at("forms"))
        for (int i = 0; i < kValueFormCount; ++i)
          if (form.get<std::string>() == valueFormName(i)) node.forms |= static_cast<ValueForms>(1u << i);
      node.kindCounts = entry.at("valueKinds").get<std::array<int64_t, 8>>();
      elements.push_back(attribute ? nullptr : &node);
      if (attribute) continue;
      node.mixed = entry.at("mixed").get<bool>();
      node.orderUnknown = !entry.at("childOrderKnown").get<bool>();
      for (const Json& pair : entry.at("before"))
        pairs.emplace_back(&node, pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
      for (const Json& binding : entry.at("namespaces")) {
        CNamespaceBinding& target = node.namespaces[binding.at("prefix").get<std::string>()];
        target.occurrences = binding.at("occurrences").get<int64_t>();
        for (const Json& uri : binding.at("uris")) target.uris.insert(uri.get<std::string>());
      }
    }
    for (const auto& [element, a, b] : pairs) {
      const CCorpusNode* first = element->child(a);
      const CCorpusNode* second = element->child(b);
      if (first == nullptr || second == nullptr) throw std::out_of_range("an order of children it does not have");
      element->addBefore(*first, *second);
    }
  } catch (const Json::exception& error) {
    reason = std::string("corpus facts: ") + error.what();
    return false;
  } catch (const std::out_of_range& error) {
    reason = std::string("corpus facts: ") + error.what();
    return false;
  }
  return true;
}

void writeCorpusJson(const CCorpusListing& listing, const CCorpusSummary& summary, const CTextSink& sink) {
  Json unmerged = Json::array();
  for (const CUnmergedInput& input : summary.unmerged)
    unmerged.push_back(Json{{"input", nameToUtf8(input.name)}, {"status", nameToUtf8(input.status)}});
  const Json document{
      {"format", "quarvel-corpus"},
      {"version", 1},
      {"summary",
       Json{
           {"merged", summary.merged},
           {"notMerged", static_cast<int64_t>(summary.unmerged.size())},
           {"bytes", summary.bytes},
           {"paths", summary.paths},
           {"pathsInEveryDocument", summary.inEveryDocument},
           {"pathsInOneDocument", summary.inOneDocument},
       }},
      {"notMerged", unmerged},
      {"tree", corpusTreeJson(listing)},
  };
  sink(document.dump(2) + "\n");
}
