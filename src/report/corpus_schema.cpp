// quarvel-corpus.rnc: the RELAX NG schema (compact syntax) that the corpus
// implies: its namespaces, the header comment, and the element patterns of
// the grammar laid out within 100 columns.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/work_beside.h"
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
// element gets a named pattern. Each pattern is laid out in one CLayout
// that is built afresh (its arrays kept) for every definition.
class CPatternWriter {
 public:
  CPatternWriter(const CSchemaGrammar& grammar, const CSchemaNamespaces& names, SchemaForm form, int listLimit)
      : m_grammar(grammar), m_names(names), m_nListLimit(listLimit), m_references(grammar.elements.size()) {
    chooseInline();
    nameElements(form);
    nameValueLists();
  }

  // `start` and then the named elements, in canonical order, and the
  // shared value lists, each handed to `visit` with its pattern.
  template <typename Visit>
  void forEachDefinition(Visit&& visit) {
    m_layout.clear();
    startPattern();
    visit(std::string_view("start"), m_layout);
    for (size_t e = 0; e < m_grammar.elements.size(); ++e) {
      if (m_inline[e]) continue;
      m_layout.clear();
      elementPattern(e, 0);
      visit(std::string_view(m_references[e]), m_layout);
    }
    for (const auto& [list, shared] : m_lists) {
      if (shared.name.empty()) continue;
      m_layout.clear();
      listPattern(list);
      visit(std::string_view(shared.name), m_layout);
    }
  }

 private:
  void startPattern() {
    const std::vector<CSchemaChild>& start = m_grammar.start;
    if (start.empty()) return m_layout.atom("notAllowed");
    if (start.size() > 1) m_layout.openList('|', false, true);
    for (const CSchemaChild& child : start) m_layout.atom(m_references[child.element]);
    if (start.size() > 1) m_layout.close();
  }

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
    // A local name that several element names share keeps its prefix:
    // counted for the local names of named elements only (most elements of
    // a wide document are written inline).
    std::unordered_map<std::string_view, int> locals;
    if (form == SchemaForm::kByElement) {
      for (size_t e = 0; e < m_grammar.elements.size(); ++e)
        if (!m_inline[e]) locals.try_emplace(m_grammar.elements[e].node->local(), 0);
      for (const CSchemaElement& element : m_grammar.elements) {
        const auto local = locals.find(element.node->local());
        if (local != locals.end()) ++local->second;
      }
    }
    std::string wanted;
    for (size_t e = 0; e < m_grammar.elements.size(); ++e) {
      if (m_inline[e]) continue;
      const CCorpusNode& node = *m_grammar.elements[e].node;
      wanted = node.local();
      if (form == SchemaForm::kByPath) {
        // The path's last names, as many as fit.
        for (const CCorpusNode* up = node.parent; up != nullptr && up->parent != nullptr; up = up->parent) {
          const std::string_view local = up->local();
          if (local.size() + 1 + wanted.size() > kLongestPatternName) break;
          wanted.insert(0, 1, '.');
          wanted.insert(0, local);
        }
      } else if (const auto shared = locals.find(node.local()); shared != locals.end() && shared->second > 1) {
        const std::string_view prefix = m_names.prefixOf(node);
        if (!prefix.empty()) {
          wanted.insert(0, 1, '_');
          wanted.insert(0, prefix);
        }
      }
      m_references[e] = rncIdentifier(m_taken.give(wanted));
    }
  }

  // A value list that several attributes share is one named pattern,
  // named after the first of them. Each attribute's list is found here
  // once, by the values it is drawn from.
  void nameValueLists() {
    for (const CSchemaElement& element : m_grammar.elements)
      for (const CSchemaAttribute& attribute : element.attributes) {
        auto [found, fresh] = m_listOf.try_emplace(attribute.pooled, nullptr);
        if (fresh) {
          std::vector<std::string> list = valueList(*attribute.pooled, m_nListLimit);
          if (!list.empty()) found->second = &*m_lists.try_emplace(std::move(list)).first;
        }
        if (found->second == nullptr || found->second->first.size() < 2) continue;
        CSharedList& shared = found->second->second;
        if (++shared.uses == 1) shared.first = attribute.node;
      }
    for (auto& [list, shared] : m_lists)
      if (shared.uses > 1)
        shared.name = rncIdentifier(m_taken.give(std::string(shared.first->local()) + "-values"));
  }

  void listPattern(const std::vector<std::string>& list) {
    if (list.size() > 1) m_layout.openList('|', false, true);
    for (const std::string& value : list) {
      const std::vector<std::string> pieces = rncLiteralPieces(value, kSchemaColumns / 2);
      if (pieces.size() > 1) m_layout.openList('~', false, true);
      for (const std::string& piece : pieces) m_layout.atom(piece);
      if (pieces.size() > 1) m_layout.close();
    }
    if (list.size() > 1) m_layout.close();
  }

  // An attribute's values: a list drawn from every attribute of its name
  // (or its shared pattern), else its datatype. Texts get a datatype only:
  // their vocabularies are open more often (as in a DTD, where only
  // attributes have lists), and lists of them cost held-out documents.
  void attributeValues(const CSchemaAttribute& attribute) {
    const CListEntry* list = m_listOf.at(attribute.pooled);
    if (list == nullptr) return m_layout.atom(schemaDatatype(attribute.values));
    if (!list->second.name.empty()) return m_layout.atom(list->second.name);
    listPattern(list->first);
  }

  void childPattern(const CSchemaChild& child) {
    const char cardinality = child.optional ? (child.repeated ? '*' : '?') : (child.repeated ? '+' : 0);
    if (m_inline[child.element]) return elementPattern(child.element, cardinality);
    m_layout.atom(m_references[child.element], cardinality);
  }

  // Its attributes, then its content: its children (one group where they
  // are mixed with text or interleave, in parentheses after attributes),
  // its datatype, or empty; a list where that makes more than one part.
  void elementPattern(size_t e, char cardinality) {
    const CSchemaElement& element = m_grammar.elements[e];
    const std::vector<CSchemaChild>& children = element.children;
    const bool groupChildren = element.text || (!element.sequence && children.size() > 1);
    size_t parts = element.attributes.size();
    if (!children.empty())
      parts += groupChildren ? 1 : children.size();
    else if (element.text || parts == 0)
      ++parts;

    m_layout.text() += "element ";
    m_names.appendName(m_layout.text(), *element.node);
    m_layout.openBlock(cardinality);
    if (parts > 1) m_layout.openList(',', false, false);
    for (const CSchemaAttribute& attribute : element.attributes) {
      m_layout.text() += "attribute ";
      m_names.appendName(m_layout.text(), *attribute.node);
      m_layout.openBlock(attribute.required ? 0 : '?');
      attributeValues(attribute);
      m_layout.close();
    }
    if (!children.empty()) {
      if (element.text) {
        m_layout.text() += "mixed";
        m_layout.openBlock();
      }
      if (groupChildren && children.size() > 1)
        m_layout.openList(element.sequence ? ',' : '&', !element.text && !element.attributes.empty(), false);
      for (const CSchemaChild& child : children) childPattern(child);
      if (groupChildren && children.size() > 1) m_layout.close();
      if (element.text) m_layout.close();
    } else if (element.text) {
      m_layout.atom(schemaDatatype(element.values));
    } else if (element.attributes.empty()) {
      m_layout.atom("empty");
    }
    if (parts > 1) m_layout.close();
    m_layout.close();
  }

  struct CSharedList {
    size_t uses = 0;
    const CCorpusNode* first = nullptr;
    std::string name;  // empty unless shared; as referenced
  };
  using CListEntry = std::pair<const std::vector<std::string>, CSharedList>;

  const CSchemaGrammar& m_grammar;
  const CSchemaNamespaces& m_names;
  int m_nListLimit;
  std::map<std::vector<std::string>, CSharedList> m_lists;  // every list written, by its values
  std::unordered_map<const CSchemaValues*, CListEntry*> m_listOf;  // by pooled values; null: none
  std::vector<bool> m_inline;
  std::vector<std::string> m_references;  // by element, as written; empty where inline
  CPatternNames m_taken;
  CLayout m_layout;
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
      out += line;
      out += '\n';
      line.resize(1);  // back to "#"
    }
    line += ' ';
    line += word;
    at = end + 1;
  }
  out += line;
  out += '\n';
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
  if (doctypes > 0) {
    text += ' ';
    if (doctypes == count) {
      text += count == 1 ? "It declares" : "They all declare";
    } else {
      text += std::to_string(doctypes);
      text += doctypes == 1 ? " of them declares" : " of them declare";
    }
    text += " a DOCTYPE: a validator that reads the DTD adds its default attributes, which this schema may"
            " not allow (validate a copy without the DOCTYPE, or add the defaulted attributes here).";
  }
  return text;
}

}  // namespace

void writeCorpusSchema(const CCorpusListing& listing, SchemaForm form, const CTextSink& sink) {
  CChunkedText out(sink);
  // Both only read the listing: the namespaces are found on a thread of
  // their own while the grammar is drawn.
  std::optional<CSchemaNamespaces> found;
  CWorkBeside finder([&] { found.emplace(listing); });
  const CSchemaGrammar grammar = schemaGrammarOf(listing, form);
  finder.join();
  const CSchemaNamespaces& names = *found;
  CPatternWriter patterns(grammar, names, form, listing.tree().enumerationLimit());
  std::string text;
  appendComment(text, headerText(listing.tree(), form));
  text += names.declarations();
  text += '\n';
  patterns.forEachDefinition([&](std::string_view name, const CLayout& pattern) {
    appendDefinition(text, name, "=", pattern);
    out += text;
    text.clear();
  });
}

std::string formatCorpusSchema(const CCorpusTree& tree, SchemaForm form) {
  const CCorpusListing listing(tree);
  return collectText([&listing, form](const CTextSink& sink) { writeCorpusSchema(listing, form, sink); });
}
