// quarvel-corpus.rnc: the RELAX NG schema (compact syntax) that the corpus
// implies: its namespaces, the header comment, and the element patterns of
// the grammar laid out within 100 columns.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "report/corpus_schema.h"
#include "report/schema_datatype.h"
#include "report/schema_grammar.h"
#include "report/schema_layout.h"
#include "report/schema_text.h"

using namespace std::string_view_literals;

namespace {

// How names are written: the namespace prefixes of the schema for each
// prefix of the documents, and the namespace of unprefixed element names
// below each document element: none when no element there declares a
// default namespace, the one its document element always declares when no
// other element there declares one, else any of those seen, or none.
class CNameWriter {
 public:
  explicit CNameWriter(const CCorpusListing& listing) {
    std::map<std::string, std::set<std::string>> bound;  // prefix -> URIs
    std::set<std::string, std::less<>> used;             // prefixes in names
    const CCorpusNode* top = nullptr;
    std::string_view prefix;
    std::string_view lastUsed;  // most names share the prefix of the one before
    listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
      if (splitPrefix(node.name, prefix) && prefix != lastUsed) {
        if (used.find(prefix) == used.end()) used.emplace(prefix);
        lastUsed = prefix;
      }
      if (node.attribute) return;
      if (level == 0) {
        top = &node;
        m_defaults[top];  // no declaration yet: no namespace
      }
      for (const auto& [declared, binding] : node.namespaces) {
        bound[declared].insert(binding.uris.begin(), binding.uris.end());
        if (!declared.empty()) continue;
        Default& mode = m_defaults[top];
        mode.uris.insert(binding.uris.begin(), binding.uris.end());
        if (&node != top || binding.occurrences != node.occurrences) mode.always = false;
      }
    });
    for (auto& [node, mode] : m_defaults) {
      if (mode.uris.empty()) continue;
      // Not always declared, or not always one URI: any of them, or none.
      if (!mode.always || mode.uris.size() != 1) mode.uris.insert("");
    }
    for (const auto& [prefix, uris] : bound) m_taken.insert(prefix);
    for (const std::string& prefix : used) m_taken.insert(prefix);
    for (const auto& [prefix, uris] : bound) {
      if (prefix.empty() || prefix == "xml") continue;
      for (const std::string& uri : uris) declare(m_aliases[prefix], prefix, uri, true);
    }
    // A prefix the documents use without declaring it: the schema must
    // still compile (such documents are not namespace-well-formed anyway).
    for (const std::string& prefix : used)
      if (prefix != "xml" && m_aliases.count(prefix) == 0) declare(m_aliases[prefix], prefix, "", true);

    // One default namespace for every document element: the schema's own.
    std::set<std::set<std::string>> modes;
    for (const auto& [node, mode] : m_defaults) modes.insert(mode.uris);
    if (modes.size() == 1 && modes.begin()->size() == 1) {
      m_declarations = "default namespace = " + rncLiteral(*modes.begin()->begin()) + "\n" + m_declarations;
      for (auto& [node, mode] : m_defaults) mode.uris.clear();
      return;
    }
    std::set<std::string> uris;
    for (const auto& [node, mode] : m_defaults) uris.insert(mode.uris.begin(), mode.uris.end());
    for (const std::string& uri : uris) {
      std::vector<std::string> alias;
      declare(alias, "ns", uri, m_taken.count("ns") == 0);
      m_defaultAlias[uri] = alias.front();
    }
  }

  const std::string& declarations() const { return m_declarations; }

  // Appends the name of an element; `top`: the document element it is
  // below (or is).
  void appendElementName(std::string& out, const std::string& name, const CCorpusNode* top) const {
    std::string_view prefix;
    if (splitPrefix(name, prefix)) return appendQualified(out, name, prefix);
    std::vector<std::string> aliases;
    auto mode = m_defaults.find(top);
    if (mode != m_defaults.end())
      for (const std::string& uri : mode->second.uris) aliases.push_back(m_defaultAlias.at(uri));
    appendChoice(out, aliases, name);
  }
  // Unprefixed attribute names are in no namespace, whatever the default.
  void appendAttributeName(std::string& out, const std::string& name) const {
    std::string_view prefix;
    if (splitPrefix(name, prefix))
      appendQualified(out, name, prefix);
    else
      out += name;
  }

 private:
  struct Default {
    std::set<std::string> uris;
    bool always = true;
  };

  // A `namespace` line for uri: under the documents' own prefix for its
  // first URI (`own`), else under a name no prefix of theirs has.
  void declare(std::vector<std::string>& aliases, const std::string& prefix, const std::string& uri, bool own) {
    std::string alias = prefix;
    if (!own || !aliases.empty() || false) {
      alias = prefix + "-2";
      for (int n = 3; m_taken.count(alias) != 0; ++n) alias = prefix + "-" + std::to_string(n);
    }
    m_taken.insert(alias);
    aliases.push_back(alias);
    m_declarations += "namespace " + alias + " = " + rncLiteral(uri) + "\n";
  }
  void appendQualified(std::string& out, std::string_view name, std::string_view prefix) const {
    auto aliases = m_aliases.find(prefix);
    if (aliases == m_aliases.end()) {
      out += name;  // xml:
      return;
    }
    appendChoice(out, aliases->second, name.substr(prefix.size() + 1));
  }
  static bool splitPrefix(std::string_view name, std::string_view& prefix) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) return false;
    prefix = name.substr(0, colon);
    return true;
  }
  static void appendChoice(std::string& out, const std::vector<std::string>& aliases, std::string_view local) {
    if (aliases.size() > 1) out += '(';
    for (size_t i = 0; i < aliases.size(); ++i) {
      if (i != 0) out += " | ";
      out += aliases[i];
      out += ':';
      out += local;
    }
    if (aliases.empty()) out += local;
    if (aliases.size() > 1) out += ')';
  }

  std::map<std::string, std::vector<std::string>, std::less<>> m_aliases;
  std::map<const CCorpusNode*, Default> m_defaults;  // by document element
  std::map<std::string, std::string> m_defaultAlias;  // default namespace URI -> prefix
  std::set<std::string> m_taken;
  std::string m_declarations;
};

const CCorpusNode* documentElementOf(const CCorpusNode& node) {
  const CCorpusNode* at = &node;
  while (at->parent != nullptr && at->parent->parent != nullptr) at = at->parent;
  return at;
}

std::string_view localPart(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos || colon + 1 == name.size() ? name : name.substr(colon + 1);
}

// Elements nested inline in one pattern at most this deep.
constexpr size_t kDeepestInline = 6;

// Writes the patterns of a grammar: an element referred to from one place
// only is written there, inline, unless that nests it too deep; every other
// element gets a named pattern.
class CPatternWriter {
 public:
  CPatternWriter(const CSchemaGrammar& grammar, const CNameWriter& names, SchemaForm form)
      : m_grammar(grammar), m_names(names), m_patternNames(grammar.elements.size()) {
    chooseInline();
    nameElements(form);
  }

  CLayout startPattern() const {
    std::vector<CLayout> choices;
    for (const CSchemaChild& child : m_grammar.start) choices.push_back(CLayout::atom(reference(child.element)));
    if (choices.empty()) return CLayout::atom("notAllowed");
    if (choices.size() == 1) return std::move(choices.front());
    return CLayout::list("|", std::move(choices), false, true);
  }
  // The named elements, in canonical order, with their patterns.
  template <typename Visit>
  void forEachNamed(Visit&& visit) const {
    for (size_t e = 0; e < m_grammar.elements.size(); ++e)
      if (!m_inline[e]) visit(reference(e), elementPattern(e, {}));
  }

 private:
  std::string reference(size_t element) const { return rncIdentifier(m_patternNames[element]); }

  // Inline where referred to once and not too deep: the depth of an inline
  // element is its one referrer's plus one, named patterns start at 0.
  void chooseInline() {
    const std::vector<CSchemaElement>& elements = m_grammar.elements;
    m_inline.assign(elements.size(), false);
    std::vector<size_t> depth(elements.size(), 0);
    std::vector<bool> visited(elements.size(), false);
    std::vector<size_t> pending;
    for (const CSchemaChild& child : m_grammar.start) pending.push_back(child.element);
    for (size_t e : pending) visited[e] = true;
    while (!pending.empty()) {
      const size_t e = pending.back();
      pending.pop_back();
      for (const CSchemaChild& child : elements[e].children) {
        const size_t c = child.element;
        if (visited[c]) continue;
        visited[c] = true;
        if (elements[c].references == 1 && depth[e] + 1 <= kDeepestInline) {
          m_inline[c] = true;
          depth[c] = depth[e] + 1;
        }
        pending.push_back(c);
      }
    }
  }

  void nameElements(SchemaForm form) {
    // A local name that several element names share keeps its prefix.
    std::map<std::string_view, int> locals;
    if (form == SchemaForm::kByElement)
      for (const CSchemaElement& element : m_grammar.elements) ++locals[localPart(element.node->name)];
    for (size_t e = 0; e < m_grammar.elements.size(); ++e) {
      if (m_inline[e]) continue;
      const CCorpusNode& node = *m_grammar.elements[e].node;
      std::string wanted;
      if (form == SchemaForm::kByPath) {
        // The path's last names, as many as fit.
        wanted = localPart(node.name);
        for (const CCorpusNode* up = node.parent; up != nullptr && up->parent != nullptr; up = up->parent) {
          const std::string_view local = localPart(up->name);
          if (local.size() + 1 + wanted.size() > kLongestPatternName) break;
          wanted = std::string(local) + "." + wanted;
        }
      } else {
        const std::string_view local = localPart(node.name);
        wanted = locals[local] > 1 ? node.name : std::string(local);
      }
      m_patternNames[e] = m_taken.give(wanted);
    }
  }

  CLayout childPattern(const CSchemaChild& child) const {
    const std::string cardinality = child.optional ? (child.repeated ? "*" : "?") : (child.repeated ? "+" : "");
    if (m_inline[child.element]) return elementPattern(child.element, cardinality);
    return CLayout::atom(reference(child.element), cardinality);
  }

  CLayout elementPattern(size_t e, const std::string& cardinality) const {
    const CSchemaElement& element = m_grammar.elements[e];
    std::vector<CLayout> parts;
    for (const CSchemaAttribute& attribute : element.attributes) {
      std::string head = "attribute ";
      m_names.appendAttributeName(head, attribute.node->name);
      parts.push_back(CLayout::block(std::move(head), CLayout::atom(schemaDatatype(attribute.values)),
                                     attribute.required ? "" : "?"));
    }
    if (!element.children.empty()) {
      std::vector<CLayout> children;
      for (const CSchemaChild& child : element.children) children.push_back(childPattern(child));
      if (element.text) {
        CLayout content = children.size() == 1 ? std::move(children.front())
                                               : CLayout::list(element.sequence ? "," : "&", std::move(children),
                                                               false, false);
        parts.push_back(CLayout::block("mixed", std::move(content)));
      } else if (element.sequence || children.size() == 1) {
        for (CLayout& child : children) parts.push_back(std::move(child));
      } else {
        parts.push_back(CLayout::list("&", std::move(children), !parts.empty(), false));
      }
    } else if (element.text) {
      parts.push_back(CLayout::atom(schemaDatatype(element.values)));
    } else if (parts.empty()) {
      parts.push_back(CLayout::atom("empty"));
    }
    std::string head = "element ";
    m_names.appendElementName(head, element.node->name, documentElementOf(*element.node));
    CLayout content = parts.size() == 1 ? std::move(parts.front()) : CLayout::list(",", std::move(parts), false, false);
    return CLayout::block(std::move(head), std::move(content), cardinality);
  }

  const CSchemaGrammar& m_grammar;
  const CNameWriter& m_names;
  std::vector<bool> m_inline;
  std::vector<std::string> m_patternNames;  // by element; empty where inline
  CPatternNames m_taken;
};

// The header comment, wrapped within the schema's columns.
void appendComment(std::string& out, const std::string& text) {
  std::string line = "#";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view word(text.data() + at, end - at);
    if (line.size() > 1 && line.size() + 1 + word.size() > kSchemaColumns) {
      out += line + "\n";
      line = "#";
    }
    line += ' ';
    line += word;
    at = end + 1;
  }
  out += line + "\n";
}

std::string countOf(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void writeCorpusSchema(const CCorpusListing& listing, SchemaForm form, const CTextSink& sink) {
  CChunkedText out(sink);
  const CSchemaGrammar grammar = schemaGrammarOf(listing, form);
  const CNameWriter names(listing);
  const CPatternWriter patterns(grammar, names, form);
  std::string text;
  appendComment(text, "The schema of " + countOf(listing.tree().root().documents, "document", "documents") +
                          ", inferred by quarvel: one pattern per element " +
                          (form == SchemaForm::kByPath ? "path." : "name."));
  text += names.declarations();
  text += '\n';
  appendDefinition(text, "start", "=", patterns.startPattern());
  out += text;
  patterns.forEachNamed([&](const std::string& name, const CLayout& pattern) {
    text.clear();
    appendDefinition(text, name, "=", pattern);
    out += text;
  });
}

std::string formatCorpusSchema(const CCorpusTree& tree, SchemaForm form) {
  const CCorpusListing listing(tree);
  return collectText([&listing, form](const CTextSink& sink) { writeCorpusSchema(listing, form, sink); });
}
