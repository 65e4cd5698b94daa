// quarvel-corpus.rnc: the RELAX NG schema (compact syntax) that the corpus
// implies, one named pattern per element path.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "report/corpus_builder.h"
#include "report/utf8_text.h"

namespace {

const std::set<std::string>& keywords() {
  static const std::set<std::string> kKeywords = {
      "attribute", "default", "datatypes", "div",   "element", "empty",  "external", "grammar", "include",
      "inherit",   "list",    "mixed",     "namespace", "notAllowed", "parent", "prefix", "start", "string",
      "text",      "token"};
  return kKeywords;
}

std::string literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || u < 0x20) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\x{%X}", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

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
    listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
      if (splitPrefix(node.name, prefix) && used.find(prefix) == used.end()) used.emplace(prefix);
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
      m_declarations = "default namespace = " + literal(*modes.begin()->begin()) + "\n" + m_declarations;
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
    if (!own || !aliases.empty() || keywords().count(prefix) != 0) {
      alias = prefix + "-2";
      for (int n = 3; m_taken.count(alias) != 0; ++n) alias = prefix + "-" + std::to_string(n);
    }
    m_taken.insert(alias);
    aliases.push_back(alias);
    m_declarations += "namespace " + alias + " = " + literal(uri) + "\n";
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

void appendDatatype(std::string& out, uint8_t forms) {
  if (const char* datatype = datatypeOfForms(forms)) {
    out += "xsd:";
    out += datatype;
  } else {
    out += "text";
  }
}

const char* cardinality(const CCorpusNode& node) {
  const bool optional = node.minPerParent() == 0;
  const bool repeated = node.maxPerParent > 1;
  return optional ? (repeated ? "*" : "?") : (repeated ? "+" : "");
}

// Pattern names: the element names of the path joined by dots (':' as
// '_'); a name taken already, or a path too long to read, gets a number.
// A name is kept from its first use (in its parent's pattern) until its own
// pattern is written; the names taken are kept for the whole schema.
class CPatternNames {
 public:
  const std::string& nameOf(const CCorpusNode& node) {
    auto found = m_names.find(&node);
    if (found != m_names.end()) return *found->second;
    std::string name;
    if (node.parent != nullptr && !node.parent->name.empty()) {
      auto parent = m_names.find(node.parent);
      if (parent != m_names.end() && parent->second->size() + 1 + node.name.size() <= kLongest) {
        name.reserve(parent->second->size() + 1 + node.name.size());
        name += *parent->second;
        name += '.';
      }
    }
    const size_t own = name.size();
    name += node.name;
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(own), name.end(), ':', '_');
    const std::string* taken = nullptr;
    if (name.size() > kLongestKeyword || keywords().count(name) == 0) {
      auto placed = m_taken.insert(name);
      if (placed.second) taken = &*placed.first;
    }
    if (taken == nullptr) {
      const std::string& base = name;
      int& next = m_nextNumber.try_emplace(base, 2).first->second;
      std::string numbered;
      do numbered = base + "-" + std::to_string(next++);
      while (m_taken.count(numbered) != 0);
      taken = &*m_taken.insert(std::move(numbered)).first;
    }
    m_names.emplace(&node, taken);
    return *taken;
  }
  // The node's own pattern is written: its name is needed no more (its
  // children's names, made from it, are made already).
  void forget(const CCorpusNode& node) { m_names.erase(&node); }

 private:
  static constexpr size_t kLongest = 120;
  static constexpr size_t kLongestKeyword = 10;  // "notAllowed"
  // The names of the patterns referred to and not yet written, into m_taken.
  std::unordered_map<const CCorpusNode*, const std::string*> m_names;
  std::unordered_map<std::string, int> m_nextNumber;
  std::unordered_set<std::string> m_taken;  // every pattern name of the schema
};

}  // namespace

void writeCorpusSchema(const CCorpusListing& listing, const CTextSink& sink) {
  CChunkedText out(sink);
  const CNameWriter names(listing);
  CPatternNames patterns;
  out += "# The schema that the " + std::to_string(listing.tree().root().documents) +
         " documents of the corpus imply, written by quarvel: one pattern per element path.\n";
  out += names.declarations();
  out += "\nstart =";
  const CChildOrder& starts = listing.rootOrder();
  if (starts.children.empty()) out += " notAllowed";
  for (size_t i = 0; i < starts.children.size(); ++i) {
    out += i != 0 ? " | " : " ";
    out += patterns.nameOf(*starts.children[i]);
  }
  out += "\n";
  const CCorpusNode* top = nullptr;
  std::string line;  // one pattern
  listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder* childOrder) {
    if (node.attribute) return;
    if (level == 0) top = &node;
    line.clear();
    line += patterns.nameOf(node);
    line += " = element ";
    names.appendElementName(line, node.name, top);
    line += " { ";
    bool first = true;  // no part written yet
    auto nextPart = [&] {
      if (!first) line += ", ";
      first = false;
    };
    auto attributePart = [&](const CCorpusNode& attribute) {
      nextPart();
      line += "attribute ";
      names.appendAttributeName(line, attribute.name);
      line += " { ";
      appendDatatype(line, attribute.datatypeForms());
      line += attribute.required() ? " }" : " }?";
    };
    if (node.attributes.size() == 1)
      attributePart(*node.attributes.unordered().front());
    else if (!node.attributes.empty())
      for (const CCorpusNode* attribute : node.attributes.byName()) attributePart(*attribute);
    const CChildOrder& order = *childOrder;
    if (!order.children.empty()) {
      const bool group = !node.hadText && order.children.size() > 1 && !first;
      nextPart();
      line += node.hadText ? "mixed { " : group ? "(" : "";
      for (size_t i = 0; i < order.children.size(); ++i) {
        if (i != 0) line += order.sequence ? ", " : " & ";
        line += patterns.nameOf(*order.children[i]);
        line += cardinality(*order.children[i]);
      }
      line += node.hadText ? " }" : group ? ")" : "";
    } else if (node.hadText) {
      nextPart();
      appendDatatype(line, node.datatypeForms());
    } else if (first) {
      line += "empty";
    }
    line += " }\n";
    out += line;
    patterns.forget(node);
  });
}

std::string formatCorpusSchema(const CCorpusTree& tree) {
  const CCorpusListing listing(tree);
  return collectText([&listing](const CTextSink& sink) { writeCorpusSchema(listing, sink); });
}
