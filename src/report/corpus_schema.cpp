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

#include "report/corpus_outputs.h"
#include "report/utf8_text.h"

using namespace std::string_view_literals;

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

void appendDatatype(std::string& out, ValueForms forms) {
  if (const char* datatype = datatypeOfForms(forms)) {
    out += "xsd:"sv;
    out += datatype;
  } else {
    out += "text"sv;
  }
}

std::string_view cardinality(const CCorpusNode& node) {
  const bool optional = node.minPerParent() == 0;
  const bool repeated = node.maxPerParent > 1;
  return optional ? (repeated ? "*"sv : "?"sv) : (repeated ? "+"sv : ""sv);
}

// Pattern names: the element names of the path joined by dots (':' as
// '_'); a name taken already, or a path too long to read, gets a number.
// Names are given in the order of their first use: the document elements on
// the start line, then the children of each element as its pattern is
// written. The listing reaches an element's children in the order they
// were named, so each element takes its own name from where its parent's
// pattern left it: one list of names per level.
class CPatternNames {
 public:
  // Names the children of an element at `level` (-1: the root), whose own
  // pattern name is `parentName`; valid until the next call for that level.
  const std::vector<std::string_view>& nameChildren(const CCorpusNode& parent, int32_t level,
                                                    std::string_view parentName, const CChildOrder& order) {
    const size_t at = static_cast<size_t>(level + 1);
    if (m_levels.size() <= at) m_levels.resize(at + 1);
    Level& names = m_levels[at];
    names.names.clear();
    names.next = 0;
    for (const CCorpusNode* child : order.children) names.names.push_back(give(parent, parentName, *child));
    return names.names;
  }
  // The name of the next element at `level`, in the listing's order.
  std::string_view take(int32_t level) {
    Level& names = m_levels[static_cast<size_t>(level)];
    return names.names[names.next++];
  }

 private:
  struct Level {
    std::vector<std::string_view> names;
    size_t next = 0;
  };

  std::string_view give(const CCorpusNode& parent, std::string_view parentName, const CCorpusNode& node) {
    std::string& name = m_scratch;
    name.clear();
    if (!parent.name.empty() && parentName.size() + 1 + node.name.size() <= kLongest) {
      name += parentName;
      name += '.';
    }
    const size_t own = name.size();
    name += node.name;
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(own), name.end(), ':', '_');
    if (name.size() > kLongestKeyword || keywords().count(name) == 0) {
      const auto [taken, fresh] = m_taken.insert(name);
      if (fresh) return *taken;
    }
    int& next = m_nextNumber.try_emplace(name, 2).first->second;
    for (;;) {
      const auto [taken, fresh] = m_taken.insert(name + "-" + std::to_string(next++));
      if (fresh) return *taken;
    }
  }

  static constexpr size_t kLongest = 120;
  static constexpr size_t kLongestKeyword = 10;  // "notAllowed"
  std::vector<Level> m_levels;  // [level + 1]: the names of the children of the element last at level
  std::unordered_map<std::string, int> m_nextNumber;
  // Every pattern name of the schema; its nodes never move, so the views
  // handed out stay valid.
  std::unordered_set<std::string> m_taken;
  std::string m_scratch;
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
  const std::vector<std::string_view>& startNames = patterns.nameChildren(listing.tree().root(), -1, "", starts);
  for (size_t i = 0; i < startNames.size(); ++i) {
    out += i != 0 ? " | " : " ";
    out += startNames[i];
  }
  out += "\n";
  const CCorpusNode* top = nullptr;
  std::string line;  // one pattern
  listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder* childOrder) {
    if (node.attribute) return;
    if (level == 0) top = &node;
    line.clear();
    const std::string_view own = patterns.take(level);
    line += own;
    line += " = element "sv;
    names.appendElementName(line, node.name, top);
    line += " { "sv;
    bool first = true;  // no part written yet
    auto nextPart = [&] {
      if (!first) line += ", "sv;
      first = false;
    };
    auto attributePart = [&](const CCorpusNode& attribute) {
      nextPart();
      line += "attribute "sv;
      names.appendAttributeName(line, attribute.name);
      line += " { "sv;
      appendDatatype(line, attribute.datatypeForms());
      line += attribute.required() ? " }"sv : " }?"sv;
    };
    if (node.attributes.size() == 1)
      attributePart(*node.attributes.unordered().front());
    else if (!node.attributes.empty())
      for (const CCorpusNode* attribute : node.attributes.byName()) attributePart(*attribute);
    const CChildOrder& order = *childOrder;
    const std::vector<std::string_view>& childNames = patterns.nameChildren(node, level, own, order);
    if (!order.children.empty()) {
      const bool group = !node.hadText && order.children.size() > 1 && !first;
      nextPart();
      line += node.hadText ? "mixed { "sv : group ? "("sv : ""sv;
      for (size_t i = 0; i < order.children.size(); ++i) {
        if (i != 0) line += order.sequence ? ", "sv : " & "sv;
        line += childNames[i];
        line += cardinality(*order.children[i]);
      }
      line += node.hadText ? " }"sv : group ? ")"sv : ""sv;
    } else if (node.hadText) {
      nextPart();
      appendDatatype(line, node.datatypeForms());
    } else if (first) {
      line += "empty"sv;
    }
    line += " }\n"sv;
    out += line;
  });
}

std::string formatCorpusSchema(const CCorpusTree& tree) {
  const CCorpusListing listing(tree);
  return collectText([&listing](const CTextSink& sink) { writeCorpusSchema(listing, sink); });
}
