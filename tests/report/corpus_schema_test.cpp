#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/app_logic.h"
#include "corpus/corpus_builder.h"
#include "report/corpus_schema.h"
#include "report/schema_layout.h"
#include "report/schema_text.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

// The schema of a corpus of documents, as quarvel-corpus.rnc holds it.
std::string schemaOf(const std::vector<std::string>& documents, SchemaForm form = SchemaForm::kByElement) {
  CCorpusBuilder corpus;
  for (size_t i = 0; i < documents.size(); ++i) {
    CAppLogic logic;
    logic.setRecordValueForms(true);
    const std::string name = "doc-" + std::to_string(i) + ".xml";
    EXPECT_EQ(analyseDocument(logic, documents[i], name), 1) << documents[i];
    corpus.addInput(logic, name, "analysed");
  }
  std::string schema;
  corpus.read([&](const CCorpusListing& listing, const CCorpusSummary&) {
    schema = collectText([&](const CTextSink& sink) { writeCorpusSchema(listing, form, sink); });
  });
  return schema;
}

size_t longestLine(const std::string& text) {
  size_t longest = 0, start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    size_t columns = 0;
    for (size_t i = start; i < end; ++i) columns += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    longest = std::max(longest, columns);
  }
  return longest;
}

}  // namespace

// Literals of any text: the other quote, pieces joined with ~, and never
// an escape that the compact syntax would read before the literal ends.
TEST(SchemaText, Literals) {
  struct Case {
    const char* text;
    const char* literal;
  } cases[] = {
      {"urn:a", "\"urn:a\""},
      {"", "\"\""},
      {"urn:a\"b", "'urn:a\"b'"},
      {"it's", "\"it's\""},
      {"a\"b'c", "'a\"b' ~ \"'c\""},
      {"a\\x{22}b", "\"a\\x{5C}x{22}b\""},
      {"line\nfeed\r", "\"line\\x{A}feed\\x{D}\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
  };
  for (const Case& c : cases) EXPECT_EQ(rncLiteral(c.text), c.literal) << c.text;
  // A long text splits between characters, never inside one.
  const std::string long_ = std::string(10, 'a') + "\xC3\xA9" + std::string(10, 'b');
  EXPECT_EQ(rncLiteralPieces(long_, 11),
            (std::vector<std::string>{"\"aaaaaaaaaa\"", "\"\xC3\xA9" "bbbbbbbbb\"", "\"b\""}));
  EXPECT_EQ(rncLiteralPieces(long_, 12), (std::vector<std::string>{"\"aaaaaaaaaa\xC3\xA9\"", "\"bbbbbbbbbb\""}));
}

TEST(SchemaText, PatternNames) {
  CPatternNames names;
  EXPECT_EQ(names.give("title"), "title");
  EXPECT_EQ(names.give("title"), "title-2");
  EXPECT_EQ(names.give("dbk:link"), "dbk_link");
  EXPECT_EQ(rncIdentifier("element"), "\\element");
  EXPECT_EQ(rncIdentifier("elements"), "elements");
  // At the limit a name stays whole; past it, it is cut, and a number that
  // makes it unique still fits.
  const std::string atLimit(kLongestPatternName, 'n');
  EXPECT_EQ(names.give(atLimit), atLimit);
  EXPECT_EQ(names.give(atLimit + "x"), atLimit.substr(0, kLongestPatternName - 2) + "-2");
  EXPECT_EQ(names.give(atLimit + "y"), atLimit.substr(0, kLongestPatternName - 2) + "-3");
  // A cut never splits a character.
  const std::string wide = std::string(kLongestPatternName - 1, 'w') + "\xC3\xA9";
  EXPECT_EQ(names.give(wide), std::string(kLongestPatternName - 1, 'w'));
}

// Layout: one line where it fits in 100 columns, else broken at the
// outermost pieces, the content of each brace one step deeper.
TEST(SchemaLayout, WrapsWithinOneHundredColumns) {
  auto element = [](CLayout& layout, const std::string& name, int attributes) {
    layout.clear();
    layout.text() += "element " + name;
    layout.openBlock();
    layout.openList(',', false, false);
    for (int i = 0; i < attributes; ++i) {
      layout.text() += "attribute attribute" + std::to_string(i);
      layout.openBlock('?');
      layout.atom("text");
      layout.close();
    }
    layout.close();
    layout.close();
  };
  CLayout layout;
  std::string out;
  element(layout, "wide", 6);
  appendDefinition(out, "wide", "=", layout);
  EXPECT_EQ(out,
            "wide = element wide {\n"
            "  attribute attribute0 { text }?,\n  attribute attribute1 { text }?,\n"
            "  attribute attribute2 { text }?,\n  attribute attribute3 { text }?,\n"
            "  attribute attribute4 { text }?,\n  attribute attribute5 { text }?\n"
            "}\n");
  out.clear();
  element(layout, "narrow", 1);
  appendDefinition(out, "narrow", "=", layout);
  EXPECT_EQ(out, "narrow = element narrow { attribute attribute0 { text }? }\n");
  // A choice fills its lines.
  layout.clear();
  layout.openList('|', false, true);
  for (int i = 0; i < 30; ++i) layout.atom("name" + std::to_string(i));
  layout.close();
  out.clear();
  appendDefinition(out, "start", "=", layout);
  EXPECT_LE(longestLine(out), kSchemaColumns);
  EXPECT_EQ(out.substr(0, 9), "start =\n ");
  // Columns are characters: 100 of them on a line of more bytes still fit,
  // one more does not.
  for (const size_t letters : {size_t{100}, size_t{101}}) {
    std::string name;
    for (size_t i = 0; i < letters - std::string_view("e = element  { empty }").size(); ++i) name += "\xC3\xA9";
    layout.clear();
    layout.text() += "element " + name;
    layout.openBlock();
    layout.atom("empty");
    layout.close();
    out.clear();
    appendDefinition(out, "e", "=", layout);
    EXPECT_EQ(out.find("{\n") == std::string::npos, letters == 100) << letters;
  }
}

// The schema of small corpora: names, datatypes, the union by element name.
TEST(CorpusSchema, Cases) {
  struct Case {
    const char* what;
    std::vector<std::string> documents;
    std::vector<std::string> holds;  // lines or parts of lines the schema must hold
  } cases[] = {
      {"keywords as names", {"<element><text/><empty a='1'/></element>"},
       {"start = \\element\n", "\\element = element element { element text { empty }, element empty { attribute a"}},
      {"'-', '.' and non-ASCII names", {"<a-b.c><\xC3\xA9t\xC3\xA9 x.y='1'/></a-b.c>"},
       {"start = a-b.c\n", "a-b.c = element a-b.c { element \xC3\xA9t\xC3\xA9 { attribute x.y { xsd:integer } } }\n"}},
      {"a quote in a namespace URI", {"<r xmlns:p='urn:a&quot;b'><p:x/></r>"}, {"namespace p = 'urn:a\"b'\n"}},
      {"both quotes and a backslash", {"<r xmlns:p='urn:a&quot;b&apos;c\\d'><p:x/></r>"},
       {"namespace p = 'urn:a\"b' ~ \"'c\\x{5C}d\"\n"}},
      {"one document", {"<r/>"}, {"# The schema of 1 document (doc-0.xml), inferred by quarvel"}},
      {"leap days", {"<r><d>2000-02-29</d><e>1900-02-29</e></r>"},
       {"element d { xsd:date }", "element e { xsd:token }"}},
      {"-0 and huge integers", {"<r><i>-0</i><i>123456789012345678901234567890</i></r>"},
       {"element i { xsd:integer }+"}},
      {"an empty value beside numbers", {"<r a='5'><i>5</i><i></i></r>", "<r a=''/>"},
       {"attribute a { xsd:token }", "element i { xsd:token }*"}},
      {"the union of the contexts of one name",
       {"<r><a><t>1</t></a><b><t>x</t><t>y</t></b></r>", "<r><a><t>2</t></a></r>"},
       {"start = r\n", "t = element t { xsd:token }\n", "element a { t }", "element b { t+ }?"}},
      {"an order seen both ways is an interleave", {"<r><a/><b/></r>", "<r><b/><a/></r>"},
       {"element r { element a { empty } & element b { empty } }"}},
  };
  for (const Case& c : cases) {
    const std::string schema = schemaOf(c.documents);
    for (const std::string& part : c.holds) EXPECT_NE(schema.find(part), std::string::npos) << c.what << ":\n" << schema;
    EXPECT_LE(longestLine(schema), kSchemaColumns) << c.what;
  }
}

// The paths form keeps a pattern per path: the same name in two contexts
// is two patterns.
TEST(CorpusSchema, PathsForm) {
  const std::string schema = schemaOf({"<r><a><t>1</t></a><b><t>x</t><t>y</t></b></r>", "<r><a><t>2</t></a></r>"},
                                      SchemaForm::kByPath);
  std::string header = schema.substr(0, schema.find("\n\n"));
  for (size_t at = header.find("\n# "); at != std::string::npos; at = header.find("\n# ")) header.replace(at, 3, " ");
  EXPECT_NE(header.find("one pattern per element path."), std::string::npos) << header;
  EXPECT_NE(schema.find("element a { element t { xsd:integer } }"), std::string::npos) << schema;
  EXPECT_NE(schema.find("element b { element t { xsd:NCName }+ }?"), std::string::npos) << schema;
}

// Long names and many attributes stay within 100 columns; a name longer
// than a line stands on a line of its own.
TEST(CorpusSchema, WrapsAtOneHundredColumns) {
  std::string document = "<record";
  for (int i = 0; i < 12; ++i) document += " attribute_number_" + std::to_string(i) + "='" + std::to_string(i) + "'";
  document += "><" + std::string(150, 'n') + "/><child/></record>";
  const std::string schema = schemaOf({document});
  size_t start = 0;
  for (size_t end = schema.find('\n'); end != std::string::npos; start = end + 1, end = schema.find('\n', start)) {
    const std::string line = schema.substr(start, end - start);
    if (line.find(std::string(150, 'n')) == std::string::npos) {
      EXPECT_LE(line.size(), kSchemaColumns) << line;
    }
  }
  EXPECT_NE(schema.find("\n  attribute attribute_number_11 { xsd:integer }"), std::string::npos) << schema;
}

namespace {

// A corpus tree built by hand, by expanded names: each element of `path`
// (names from the document element down) once per document.
struct CHandTree {
  CCorpusTree tree;
  explicit CHandTree(int documents) { tree.root().documents = documents; }
  CCorpusNode& add(CCorpusNode& parent, const std::string& name, bool attribute, int64_t occurrences) {
    CCorpusNode& node = tree.childOf(parent, name, attribute);
    node.documents = tree.root().documents;
    node.occurrences += occurrences;
    node.fewestPresent = 1;
    node.maxPerParent = 1;
    node.forms = 0;  // values of no datatype
    node.hadText = attribute;
    return node;
  }
  std::string schema() const {
    const CCorpusListing listing(tree);
    return collectText([&](const CTextSink& sink) { writeCorpusSchema(listing, SchemaForm::kByElement, sink); });
  }
};

}  // namespace

// Prefixes: the default namespace is the one most element occurrences use;
// the others keep the prefix the documents used most for them.
TEST(CorpusSchema, Namespaces) {
  {  // One URI as the default and under a prefix; one prefix bound to two URIs.
    CHandTree hand(3);
    CCorpusNode& r = hand.add(hand.tree.root(), "{urn:a}r", false, 3);
    CCorpusNode& x = hand.add(r, "{urn:a}x", false, 3);
    hand.add(x, "{urn:p1}q", true, 2).fewestPresent = 0;
    hand.add(x, "{urn:p2}q", true, 1).fewestPresent = 0;
    hand.add(x, "{urn:a}k", true, 1).fewestPresent = 0;
    auto& uses = hand.tree.documents().prefixUses;
    uses["urn:a"] = {{"", 4}, {"a", 2}};
    uses["urn:p1"] = {{"p", 2}};
    uses["urn:p2"] = {{"p", 1}};
    const std::string schema = hand.schema();
    EXPECT_NE(schema.find("default namespace a = \"urn:a\"\nnamespace p = \"urn:p1\"\nnamespace p2 = \"urn:p2\"\n"),
              std::string::npos) << schema;
    EXPECT_NE(schema.find("element x { attribute a:k { text }?, attribute p:q { text }?, attribute p2:q { text }? }"),
              std::string::npos) << schema;
  }
  {  // One local name in two namespaces; elements in no namespace beside a default one.
    CHandTree hand(2);
    CCorpusNode& r = hand.add(hand.tree.root(), "{urn:a}r", false, 2);
    for (const char* parent : {"{urn:a}p", "{urn:a}q"}) {
      CCorpusNode& p = hand.add(r, parent, false, 2);
      hand.add(p, "{urn:a}x", false, 2);
      hand.add(hand.add(p, "{urn:b}x", false, 2), "{urn:b}y", false, 2);
      hand.add(p, "t", false, 1);
    }
    hand.tree.documents().prefixUses["urn:b"] = {{"b", 4}};
    const std::string schema = hand.schema();
    for (const char* part : {"default namespace = \"urn:a\"\n", "namespace b = \"urn:b\"\n", "namespace local = \"\"\n",
                             "\nx = element x { empty }\n", "\nb_x = element b:x { element b:y { empty } }\n",
                             "\nt = element local:t { empty }\n"})
      EXPECT_NE(schema.find(part), std::string::npos) << part << " in\n" << schema;
  }
  {  // A default namespace on one document of two: no default namespace.
    CHandTree hand(2);
    hand.add(hand.tree.root(), "s", false, 1).documents = 1;
    hand.add(hand.tree.root(), "{urn:s}s", false, 1).documents = 1;
    hand.tree.documents().prefixUses["urn:s"] = {{"", 1}};
    const std::string schema = hand.schema();
    EXPECT_NE(schema.find("namespace ns = \"urn:s\"\n"), std::string::npos) << schema;
    EXPECT_EQ(schema.find("default namespace"), std::string::npos) << schema;
    EXPECT_NE(schema.find("start = s | ns_s\n"), std::string::npos) << schema;
  }
}

// Value lists: at most N distinct values, each seen at least 3 times; a
// list that several nodes share is one named pattern; a boolean stays one.
TEST(CorpusSchema, ValueLists) {
  auto schemaWith = [](const std::vector<std::pair<std::string, int64_t>>& values, ValueForms forms,
                       bool otherOnB = true) {
    CHandTree hand(1);
    CCorpusNode& r = hand.add(hand.tree.root(), "r", false, 1);
    for (const char* name : {"a", "b"}) {
      CCorpusNode& attribute = hand.add(r, name, true, 1);
      attribute.forms = forms;
      for (const auto& [text, count] : values) attribute.values.add(text, count);
      if (otherOnB && std::string(name) == "b") attribute.values.add("other", 3);
    }
    return hand.schema();
  };
  std::vector<std::pair<std::string, int64_t>> twelve;
  for (int i = 0; i < kDefaultEnumerationLimit - 1; ++i) twelve.emplace_back("v" + std::to_string(i + 10), 3);
  twelve.emplace_back("say \"it's\"", 3);
  std::string schema = schemaWith(twelve, kFormToken);
  EXPECT_NE(schema.find("  attribute a {\n    'say \"it' ~ \"'s\" ~ '\"' | \"v10\" |"), std::string::npos) << schema;
  EXPECT_NE(schema.find("attribute b { xsd:token }"), std::string::npos) << schema;  // 13 values
  EXPECT_LE(longestLine(schema), kSchemaColumns);

  schema = schemaWith({{"open", 3}, {"paid", 4}, {"  shipped ", 3}}, kFormToken);
  EXPECT_NE(schema.find("attribute a { \"open\" | \"paid\" | \"shipped\" }, "
                        "attribute b { \"open\" | \"other\" | \"paid\" | \"shipped\" }"),
            std::string::npos) << schema;
  schema = schemaWith({{"open", 3}, {"paid", 4}, {"shipped", 3}}, kFormToken, false);
  EXPECT_NE(schema.find("element r { attribute a { a-values }, attribute b { a-values } }\n"
                        "a-values = \"open\" | \"paid\" | \"shipped\"\n"),
            std::string::npos) << schema;
  schema = schemaWith({{"open", 3}, {"paid", 2}}, kFormToken | kFormNCName);
  EXPECT_NE(schema.find("attribute a { xsd:NCName }"), std::string::npos) << schema;  // "paid" seen twice only
  schema = schemaWith({{"false", 5}, {"true", 3}}, kFormBoolean | kFormNCName | kFormToken);
  EXPECT_NE(schema.find("attribute a { xsd:boolean }"), std::string::npos) << schema;
}

// The header: the documents counted and named (a name cannot end the
// comment early), and the note on a DOCTYPE.
TEST(CorpusSchema, Header) {
  CHandTree hand(7);
  hand.add(hand.tree.root(), "r", false, 7);
  for (const char* name : {"a\\x{A}start = notAllowed.xml", "b\nc.xml", "d.xml", "e.xml", "f.xml"})
    hand.tree.documents().addName(name);
  hand.tree.documents().doctypes = 1;
  std::string schema = hand.schema();
  EXPECT_EQ(schema.substr(0, schema.find("\n\n")),
            "# The schema of 7 documents (a\\x{5C}x{A}start = notAllowed.xml, b?c.xml, d.xml, e.xml, f.xml and 2\n"
            "# more), inferred by quarvel: one pattern per element name. 1 of them declares a DOCTYPE: a\n"
            "# validator that reads the DTD adds its default attributes, which this schema may not allow\n"
            "# (validate a copy without the DOCTYPE, or add the defaulted attributes here).")
      << schema;
}
