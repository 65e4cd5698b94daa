// quarvel-corpus.rnc: the RELAX NG schema (compact syntax) that the corpus
// implies: its namespaces, the header comment, and the element patterns of
// the grammar laid out within 100 columns.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/corpus_schema.h"
#include "report/schema_datatype.h"
#include "report/schema_grammar.h"
#include "report/schema_layout.h"
#include "report/schema_namespaces.h"
#include "report/schema_text.h"

namespace {

// Elements nested inline in one pattern at most this deep.
constexpr size_t kDeepestInline = 6;

// Writes the patterns of a grammar: an element referred to from one place
// only is written there, inline, unless that nests it too deep; every other
// element gets a named pattern.
class CPatternWriter {
 public:
  CPatternWriter(const CSchemaGrammar& grammar, const CSchemaNamespaces& names, SchemaForm form, int listLimit)
      : m_grammar(grammar), m_names(names), m_nListLimit(listLimit), m_patternNames(grammar.elements.size()) {
    chooseInline();
    nameElements(form);
    nameValueLists();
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
      if (!m_inline[e]) visit(reference(e), elementPattern(e, 0));
    for (const auto& [list, shared] : m_lists)
      if (!shared.name.empty()) visit(rncIdentifier(shared.name), listPattern(list));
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
      for (const CSchemaElement& element : m_grammar.elements) ++locals[element.node->local()];
    for (size_t e = 0; e < m_grammar.elements.size(); ++e) {
      if (m_inline[e]) continue;
      const CCorpusNode& node = *m_grammar.elements[e].node;
      std::string wanted;
      if (form == SchemaForm::kByPath) {
        // The path's last names, as many as fit.
        wanted = node.local();
        for (const CCorpusNode* up = node.parent; up != nullptr && up->parent != nullptr; up = up->parent) {
          const std::string_view local = up->local();
          if (local.size() + 1 + wanted.size() > kLongestPatternName) break;
          wanted = std::string(local) + "." + wanted;
        }
      } else {
        const std::string_view local = node.local();
        const std::string_view prefix = m_names.prefixOf(node);
        wanted = locals[local] > 1 && !prefix.empty() ? std::string(prefix) + "_" + std::string(local)
                                                      : std::string(local);
      }
      m_patternNames[e] = m_taken.give(wanted);
    }
  }

  // A value list that several attributes share is one named pattern,
  // named after the first of them.
  void nameValueLists() {
    auto count = [&](const CSchemaValues& values, const CCorpusNode& node) {
      std::vector<std::string> list = valueList(values, m_nListLimit);
      if (list.size() < 2) return;
      CSharedList& shared = m_lists[std::move(list)];
      if (++shared.uses == 1) shared.first = &node;
    };
    for (const CSchemaElement& element : m_grammar.elements)
      for (const CSchemaAttribute& attribute : element.attributes) count(*attribute.pooled, *attribute.node);
    for (auto& [list, shared] : m_lists)
      if (shared.uses > 1) shared.name = m_taken.give(std::string(shared.first->local()) + "-values");
  }

  static CLayout listPattern(const std::vector<std::string>& list) {
    std::vector<CLayout> choices;
    for (const std::string& value : list) {
      std::vector<CLayout> pieces;
      for (std::string& piece : rncLiteralPieces(value, kSchemaColumns / 2)) pieces.push_back(CLayout::atom(std::move(piece)));
      choices.push_back(pieces.size() == 1 ? std::move(pieces.front()) : CLayout::list("~", std::move(pieces), false, true));
    }
    return choices.size() == 1 ? std::move(choices.front()) : CLayout::list("|", std::move(choices), false, true);
  }

  // An attribute's values: a list drawn from every attribute of its name
  // (or its shared pattern), else its datatype. Texts get a datatype only:
  // their vocabularies are open more often (as in a DTD, where only
  // attributes have lists), and lists of them cost held-out documents.
  CLayout attributeValues(const CSchemaAttribute& attribute) const {
    std::vector<std::string> list = valueList(*attribute.pooled, m_nListLimit);
    if (list.empty()) return CLayout::atom(schemaDatatype(attribute.values));
    const auto shared = m_lists.find(list);
    if (shared != m_lists.end() && !shared->second.name.empty()) return CLayout::atom(rncIdentifier(shared->second.name));
    return listPattern(list);
  }

  CLayout childPattern(const CSchemaChild& child) const {
    const char cardinality = child.optional ? (child.repeated ? '*' : '?') : (child.repeated ? '+' : 0);
    if (m_inline[child.element]) return elementPattern(child.element, cardinality);
    return CLayout::atom(reference(child.element), cardinality);
  }

  CLayout elementPattern(size_t e, char cardinality) const {
    const CSchemaElement& element = m_grammar.elements[e];
    std::vector<CLayout> parts;
    for (const CSchemaAttribute& attribute : element.attributes) {
      parts.push_back(CLayout::block("attribute " + m_names.nameOf(*attribute.node),
                                     attributeValues(attribute), attribute.required ? 0 : '?'));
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
    std::string head = "element " + m_names.nameOf(*element.node);
    CLayout content = parts.size() == 1 ? std::move(parts.front()) : CLayout::list(",", std::move(parts), false, false);
    return CLayout::block(std::move(head), std::move(content), cardinality);
  }

  struct CSharedList {
    size_t uses = 0;
    const CCorpusNode* first = nullptr;
    std::string name;  // empty unless shared
  };

  const CSchemaGrammar& m_grammar;
  const CSchemaNamespaces& m_names;
  int m_nListLimit;
  std::map<std::vector<std::string>, CSharedList> m_lists;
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

// A document's name in the comment: no control character (a line feed
// would end the comment), a backslash escaped (the compact syntax reads
// `\x{A}` as a line feed even in a comment), at most kLongestShownName
// characters.
constexpr size_t kLongestShownName = 60;
std::string shownName(const std::string& name) {
  std::string out;
  size_t characters = 0;
  for (const char c : name) {
    const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (lead && ++characters > kLongestShownName) return out + "...";
    if (c == '\\')
      out += "\\x{5C}";
    else
      out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  return out;
}

// How many documents and which, and the note on those with a DOCTYPE.
std::string headerText(const CCorpusTree& tree, SchemaForm form) {
  const int64_t count = tree.root().documents;
  const std::vector<std::string>& names = tree.documents().firstNames;
  std::string text = "The schema of " + countOf(count, "document", "documents");
  if (!names.empty()) {
    text += " (";
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + shownName(names[i]);
    if (count > static_cast<int64_t>(names.size())) text += " and " + std::to_string(count - static_cast<int64_t>(names.size())) + " more";
    text += ")";
  }
  text += ", inferred by quarvel: one pattern per element ";
  text += form == SchemaForm::kByPath ? "path." : "name.";
  const int64_t doctypes = tree.documents().doctypes;
  if (doctypes > 0)
    text += " " + (doctypes == count ? std::string(count == 1 ? "It declares" : "They all declare")
                                     : std::to_string(doctypes) + (doctypes == 1 ? " of them declares" : " of them declare")) +
            " a DOCTYPE: a validator that reads the DTD adds its default attributes, which this schema may"
            " not allow (validate a copy without the DOCTYPE, or add the defaulted attributes here).";
  return text;
}

}  // namespace

void writeCorpusSchema(const CCorpusListing& listing, SchemaForm form, const CTextSink& sink) {
  CChunkedText out(sink);
  const CSchemaGrammar grammar = schemaGrammarOf(listing, form);
  const CSchemaNamespaces names(listing);
  const CPatternWriter patterns(grammar, names, form, listing.tree().enumerationLimit());
  std::string text;
  appendComment(text, headerText(listing.tree(), form));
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
