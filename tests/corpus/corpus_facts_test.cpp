#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analyser/app_logic.h"
#include "corpus/document_facts.h"
#include "model/node_values.h"
#include "model/value_set.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

const CCorpusNode* child(const CCorpusNode& node, const std::string& name) { return node.child(name); }

std::set<std::pair<std::string, std::string>> beforeNames(const CCorpusNode& node) {
  std::set<std::pair<std::string, std::string>> out;
  for (const auto& [a, b] : node.beforeByName()) out.emplace(a->name, b->name);
  return out;
}

std::vector<std::string> names(const CChildOrder& order) {
  std::vector<std::string> out;
  for (const CCorpusNode* node : order.children) out.push_back(node->name);
  return out;
}

void factsOf(const char* document, CCorpusTree& into) {
  CAppLogic logic;
  logic.setRecordValueForms(true);
  ASSERT_EQ(analyseDocument(logic, document), 1);
  std::string fault;
  ASSERT_TRUE(corpusTreeOf(logic, "doc.xml", into, fault)) << fault;
}

// What the tree builder records per occurrence, as the corpus tree of one
// document shows it.
TEST(CorpusTree, FactsOfOneDocument) {
  CCorpusTree tree;
  factsOf("<r xmlns:p='urn:p'><a k=''>1</a><a>x<b/>y</a><c>2</c><c>3</c><a/>"
          "<p:d>4</p:d></r>",
          tree);
  const CCorpusNode* r = child(tree.root(), "r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->attributeNamed("xmlns:p"), nullptr);  // a declaration, not an attribute
  EXPECT_EQ(r->namespaces.at("p").uris, (std::set<std::string>{"urn:p"}));
  const CCorpusNode* a = child(*r, "a");
  EXPECT_EQ(a->occurrences, 3);
  EXPECT_EQ(a->minPerParent(), 3);
  EXPECT_EQ(a->maxPerParent, 3);
  EXPECT_TRUE(a->hadText);
  EXPECT_TRUE(a->mixed);
  EXPECT_TRUE(a->emptyValue);  // the third a carried no text
  const CCorpusNode* k = a->attributeNamed("k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->minPerParent(), 0);
  EXPECT_TRUE(k->emptyValue);
  const CCorpusNode* b = child(*a, "b");
  EXPECT_EQ(b->minPerParent(), 0);  // two occurrences of a lacked it
  EXPECT_EQ(b->maxPerParent, 1);
  const CCorpusNode* c = child(*r, "c");
  EXPECT_EQ(c->maxPerParent, 2);
  EXPECT_EQ(c->datatypeForms() & kFormInteger, kFormInteger);
  EXPECT_EQ(c->kindByCounts(), 1);  // "number"
  EXPECT_EQ(a->datatypeForms(), 0);
  EXPECT_EQ(beforeNames(*r), (std::set<std::pair<std::string, std::string>>{
                           {"a", "c"}, {"c", "a"}, {"a", "{urn:p}d"}, {"c", "{urn:p}d"}}));
}

TEST(CorpusTree, TextThatIsNotTheCharacterDataHasNoForm) {
  const struct {
    const char* document;
    ValueForms forms;
  } cases[] = {
      {"<r><v>1<!--c-->\n2</v></r>", 0},        // a blank piece left out between two
      {"<r><v>&#xE9;12</v></r>", kFormToken},  // a byte above 0x7F before the digits: no number
  };
  for (const auto& c : cases) {
    CCorpusTree tree;
    factsOf(c.document, tree);
    const CCorpusNode* v = child(*child(tree.root(), "r"), "v");
    EXPECT_EQ(v->datatypeForms(), c.forms) << c.document;
  }
}

TEST(CorpusTree, MergeIsTheSameInAnyOrder) {
  const char* documents[] = {"<r><a/><b/></r>", "<r><b/><b/><c x='1'/></r>", "<s/>"};
  std::vector<std::string> walks;
  for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {2, 1, 0}, {1, 2, 0}}) {
    CCorpusTree corpus;
    for (int i : order) {
      CCorpusTree document;
      factsOf(documents[i], document);
      corpus.merge(document);
    }
    std::string walk;
    CCorpusListing(corpus).forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
      walk += std::to_string(level) + node.name + ":" + std::to_string(node.documents) + "/" +
              std::to_string(node.occurrences) + "/" + std::to_string(node.minPerParent()) + "-" +
              std::to_string(node.maxPerParent) + " ";
    });
    walks.push_back(walk);
  }
  EXPECT_EQ(walks[0], "0r:2/2/0-1 1a:1/1/0-1 1b:2/3/1-2 1c:1/1/0-1 1x:1/1/1-1 0s:1/1/0-1 ");
  EXPECT_EQ(walks[1], walks[0]);
  EXPECT_EQ(walks[2], walks[0]);
}

TEST(CorpusTree, CanonicalChildOrder) {
  const struct {
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<std::string> order;
    bool sequence;
  } cases[] = {
      {{}, {"a", "b", "c"}, true},                                       // name bytes
      {{{"c", "a"}, {"a", "b"}}, {"c", "a", "b"}, true},                 // after stays after
      {{{"b", "a"}}, {"b", "a", "c"}, true},                             // ties by name
      {{{"a", "b"}, {"b", "a"}, {"c", "a"}}, {"b", "c", "a"}, false},    // both ways: no sequence
      {{{"a", "b"}, {"b", "c"}, {"c", "a"}}, {"a", "b", "c"}, false},    // a cycle, broken by name
  };
  for (const auto& c : cases) {
    CCorpusTree tree;
    CCorpusNode& element = tree.childOf(tree.root(), "e", false);
    // Added out of name order: the order of creation must not show.
    for (const char* name : {"c", "a", "b"}) tree.childOf(element, name, false);
    for (const auto& [a, b] : c.before) element.addBefore(*element.child(a), *element.child(b));
    const CChildOrder order = canonicalChildOrder(element);
    EXPECT_EQ(names(order), c.order);
    EXPECT_EQ(order.sequence, c.sequence);
  }
}

// Past the linear search the children are found through the hash index;
// names that share long prefixes still list by name bytes, and the pairs of
// children survive the growth of their set.
TEST(CorpusTree, ManyChildrenAreFoundAndListedByName) {
  CCorpusTree tree;
  CCorpusNode& element = tree.childOf(tree.root(), "e", false);
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    // Shuffled, 20 shared bytes, and names that are prefixes of others.
    const int n = (i * 97) % 300;
    expected.push_back("a:very-long-prefix-" + std::to_string(n) + (n % 3 == 0 ? "" : "x"));
  }
  for (const std::string& name : expected) tree.childOf(element, name, false);
  for (size_t i = 1; i < expected.size(); ++i)
    element.addBefore(*element.child(expected[i - 1]), *element.child(expected[i]));
  EXPECT_EQ(element.children.size(), expected.size());
  EXPECT_EQ(&tree.childOf(element, expected[123], false), element.child(expected[123]));  // no second node
  EXPECT_EQ(element.child("a:very-long-prefix-"), nullptr);
  for (const std::string& name : expected) ASSERT_NE(element.child(name), nullptr) << name;
  EXPECT_TRUE(element.cameBefore(*element.child(expected[0]), *element.child(expected[1])));
  EXPECT_FALSE(element.cameBefore(*element.child(expected[1]), *element.child(expected[0])));
  EXPECT_EQ(element.beforeByName().size(), expected.size() - 1);
  const CChildOrder order = canonicalChildOrder(element);  // a chain: the order it was seen in
  EXPECT_EQ(names(order), expected);
  EXPECT_TRUE(order.sequence);

  std::vector<std::string> listed;
  for (const CCorpusNode* node : element.children.byName()) listed.push_back(node->name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

}  // namespace

namespace {

// The corpus of several documents, each merged as a run merges them.
void corpusOf(const std::vector<std::string>& documents, CCorpusTree& corpus) {
  for (size_t i = 0; i < documents.size(); ++i) {
    CAppLogic logic;
    logic.setRecordValueForms(true);
    ASSERT_EQ(analyseDocument(logic, documents[i].c_str()), 1);
    std::string fault;
    ASSERT_TRUE(corpusTreeOf(logic, "d" + std::to_string(i) + ".xml", corpus, fault)) << fault;
  }
}

std::string walkOf(const CCorpusTree& corpus) {
  std::string walk;
  CCorpusListing(corpus).forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
    walk += std::to_string(level) + (node.attribute ? "@" : "") + node.name + ":" + std::to_string(node.occurrences) +
            "/" + std::to_string(node.minPerParent()) + "-" + std::to_string(node.maxPerParent) + " ";
  });
  return walk;
}

}  // namespace

// Names are keyed by namespace and local name, whatever prefix wrote them;
// an unprefixed attribute is in no namespace, whatever the default.
TEST(CorpusTree, NamesByNamespace) {
  const struct {
    std::vector<std::string> documents;
    std::string walk;
  } cases[] = {
      {{"<d:r xmlns:d='urn:d'><d:a k='1'/></d:r>", "<r xmlns='urn:d'><a k='2'/></r>",
        "<x:r xmlns:x='urn:d'><x:a x:k='3'/></x:r>"},
       "0{urn:d}r:3/1-1 1{urn:d}a:3/1-1 1@k:2/0-1 1@{urn:d}k:1/0-1 "},
      // One local name in two namespaces, under one written path: two
      // nodes, whose per-parent figures are the written path's (as loose
      // as it is: never required, at most what any occurrence had).
      {{"<r><a xmlns='urn:1'><b/></a><a xmlns='urn:2'><b/><b/></a></r>"},
       "0r:1/1-1 1{urn:1}a:1/0-2 2{urn:1}b:1/0-2 1{urn:2}a:1/0-2 2{urn:2}b:2/0-2 "},
      // Repeated occurrences while every declaration is on the document
      // element: two prefixes for one namespace, an attribute per element.
      {{"<r xmlns:a='urn:a' xmlns:b='urn:a'><a:x k='1'/><b:x a:k=''/><a:x k=''/><b:x a:k='4'/><a:x/></r>"},
       "0r:1/1-1 1{urn:a}x:5/0-5 1@k:2/0-1 1@{urn:a}k:2/0-1 "},
      // A prefix bound anew below the document element, after the written
      // path it names has occurred under the first binding.
      {{"<r xmlns:p='urn:1'><x><p:a k='1'/></x><x><p:a k='2'/></x>"
        "<x xmlns:p='urn:2'><p:a k='3'/></x><x><p:a/></x></r>"},
       "0r:1/1-1 1x:4/4-4 2{urn:1}a:3/0-1 2@k:2/0-1 2{urn:2}a:1/0-1 2@k:1/1-1 "},
      // The first declaration below the document element comes on a tag
      // whose element and attribute occurred before: every occurrence is
      // counted once, before it and after.
      {{"<r xmlns:p='urn:1'><x k='1'><p:a/></x><x k='2'><p:a/></x><x k='3' xmlns:q='urn:2'><p:a/><q:b/></x>"
        "<x k='4'><p:a/></x></r>"},
       "0r:1/1-1 1x:4/4-4 1@k:4/1-1 2{urn:1}a:4/1-1 2{urn:2}b:1/0-1 "},
      // Undeclaring the default namespace; the xml prefix needs no declaration.
      {{"<r xmlns='urn:r'><a xmlns='' xml:lang='en'/></r>"},
       "0{urn:r}r:1/1-1 1a:1/1-1 1@{http://www.w3.org/XML/1998/namespace}lang:1/1-1 "},
  };
  for (const auto& c : cases) {
    CCorpusTree corpus;
    corpusOf(c.documents, corpus);
    EXPECT_EQ(walkOf(corpus), c.walk) << c.documents.front();
  }
}

// An analysis with threads gathers what the view keeps of the values on a
// thread of its own; without threads each node keeps them as they come.
// Both give the same facts.
TEST(CorpusTree, ValueFactsAreTheSameWithAndWithoutThreads) {
  std::string document = "<r xmlns:p='urn:p'>";
  uint32_t seed = 7;
  const char* words[] = {"open", "paid", "shipped", "2024-02-29", "-0", "12.5", "true", "a value longer than sixteen"};
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::string number = std::to_string(seed % (i < 1500 ? 20 : 5000));
    document += "<e p:n='" + number + "' k='" + std::string(words[seed % 8]) + "'>" + words[(seed >> 8) % 8] + "</e>";
    if (i % 7 == 0) document += "<p:f>" + number + "</p:f><g k=''/>";
  }
  document += "</r>";
  auto factsWith = [&](bool threads) {
    CAppLogic logic;
    logic.setRecordValueForms(true);
    if (!threads) logic.setThreadsFrom(int64_t{1} << 40);
    EXPECT_EQ(analyseDocument(logic, document), 1);
    CCorpusTree corpus;
    std::string fault;
    EXPECT_TRUE(corpusTreeOf(logic, "doc.xml", corpus, fault)) << fault;
    std::string facts;
    CCorpusListing(corpus).forEach([&](const CCorpusNode& node, int32_t, const CChildOrder*) {
      facts += node.name + " " + std::to_string(node.forms) + (node.values.complete() ? " all:" : " some:");
      for (const CValueCount& value : node.values.values())
        facts += " " + value.text + "=" + std::to_string(value.count);
      facts += "\n";
    });
    return facts;
  };
  const std::string direct = factsWith(false);
  EXPECT_NE(direct.find("{urn:p}n "), std::string::npos) << direct;
  EXPECT_EQ(factsWith(true), direct);
}

TEST(CorpusTree, ANameOutsideTheNamespaceRulesListsTheDocument) {
  const struct {
    const char* document;
    const char* fault;
  } cases[] = {
      {"<p:r/>", "the prefix \"p\" is not declared"},
      {"<r><a q:k='1'/></r>", "the prefix \"q\" is not declared"},
      {"<:x/>", "the name \":x\" has an empty part or two colons"},
      {"<x:/>", "the name \"x:\" has an empty part or two colons"},
      {"<a:b:c xmlns:a='urn:a'/>", "the name \"a:b:c\" has an empty part or two colons"},
      {"<r xmlns:p=''/>", "the prefix \"p\" is declared with an empty namespace name"},
      {"<r xmlns:a='urn:x' xmlns:b='urn:x' a:k='1' b:k='2'/>", "the attribute \"{urn:x}k\" occurs twice in one tag"},
  };
  for (const auto& c : cases) {
    CAppLogic logic;
    logic.setRecordValueForms(true);
    ASSERT_EQ(analyseDocument(logic, c.document), 1) << c.document;
    CCorpusTree corpus;
    std::string fault;
    EXPECT_FALSE(corpusTreeOf(logic, "doc.xml", corpus, fault)) << c.document;
    EXPECT_EQ(fault, c.fault) << c.document;
    EXPECT_EQ(corpus.root().documents, 0);
  }
}

// What the schema's header and prefixes are drawn from: prefix uses per
// namespace, document types, the first names in byte order; merged trees
// give what one tree of every document gives.
TEST(CorpusTree, DocumentsAndPrefixesMergeInAnyOrder) {
  const std::vector<std::string> documents = {
      "<!DOCTYPE r><r xmlns='urn:r' xmlns:p='urn:p'><p:a/><p:a/></r>",
      "<q:r xmlns:q='urn:r'><q:b/></q:r>",
      "<r/>",
  };
  CCorpusTree whole;
  corpusOf(documents, whole);
  EXPECT_EQ(whole.documents().doctypes, 1);
  EXPECT_EQ(whole.documents().firstNames, (std::vector<std::string>{"d0.xml", "d1.xml", "d2.xml"}));
  const std::map<std::string, std::map<std::string, int64_t>> uses = {{"urn:p", {{"p", 2}}},
                                                                      {"urn:r", {{"", 1}, {"q", 2}}}};
  EXPECT_EQ(whole.documents().prefixUses, uses);

  CCorpusDocuments names;
  for (int i = 9; i >= 0; --i) names.addName("n" + std::to_string(i));
  EXPECT_EQ(names.firstNames, (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4"}));
}

TEST(ValueSet, KeepsTheSmallestValuesWithExactCounts) {
  const std::vector<std::string> values = {"d", "b", "b", "a", "e", "c", "a", "f", "b"};
  CValueSet all(3);
  for (const std::string& value : values) all.add(value);
  EXPECT_EQ(all.values(), (std::vector<CValueCount>{{"a", 2}, {"b", 3}, {"c", 1}}));
  EXPECT_FALSE(all.complete());

  // Split in two at every point and merged both ways: the same set.
  for (size_t cut = 0; cut <= values.size(); ++cut) {
    CValueSet first(3), second(3);
    for (size_t i = 0; i < values.size(); ++i) (i < cut ? first : second).add(values[i]);
    CValueSet ab = first, ba = second;
    ab.merge(second);
    ba.merge(first);
    EXPECT_EQ(ab.values(), all.values()) << cut;
    EXPECT_EQ(ba.values(), all.values()) << cut;
    EXPECT_FALSE(ab.complete());
  }

  CValueSet few(3);
  for (const char* value : {"y", "x", "y"}) few.add(value);
  EXPECT_TRUE(few.complete());
  EXPECT_EQ(few.values(), (std::vector<CValueCount>{{"x", 1}, {"y", 2}}));
}

// Values taken by hash (as a document's nodes take them) give the same set as
// values added by text, whatever the limit: texts that share their first
// eight bytes or end within them, the empty text, sets that fill and overflow.
TEST(ValueSet, AddingByHashGivesWhatAddingGives) {
  const std::vector<std::string> pieces = {"", "a", "ab", "abcdefg", "abcdefgh", "abcdefgh0", "abcdefgh1",
                                           "abcdefghij", "b", "~~~~~~~~~", "z\xc3\xa9"};
  uint32_t seed = 7;
  for (const size_t keep : {size_t{1}, size_t{3}, size_t{13}, size_t{16}, size_t{17}}) {
    // Read after every value, now and then, or only at the end (merged or
    // taken, as the corpus does).
    for (const int readEvery : {1, 37, 0}) {
      CValueSet byText(keep), byHash(keep), merged(keep), taken(keep);
      for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string text = pieces[(seed >> 16) % pieces.size()];
        if ((seed >> 8) % 3 == 0) text += std::to_string((seed >> 20) % 40);
        byText.add(text);
        byHash.addHashed(text, CNodeValues::hashText(text.data(), text.size()));
        if (readEvery != 0 && i % readEvery == 0) {
          ASSERT_EQ(byHash.values(), byText.values()) << keep << " after " << i;
          ASSERT_EQ(byHash.complete(), byText.complete()) << keep << " after " << i;
        }
      }
      merged.add("a");
      merged.merge(byHash);
      taken.take(std::move(byHash));
      CValueSet expected(keep);
      expected.add("a");
      expected.merge(byText);
      EXPECT_EQ(merged.values(), expected.values()) << keep << " " << readEvery;
      EXPECT_EQ(taken.values(), byText.values()) << keep << " " << readEvery;
      EXPECT_EQ(taken.complete(), byText.complete()) << keep << " " << readEvery;
    }
  }
}

// An empty value counts as "" beside the others, for attributes as for
// elements, and takes the forms away that "" is not in.
TEST(CorpusTree, EmptyValuesCountForAttributesAsForElements) {
  CCorpusTree corpus(12);
  corpusOf({"<r><v k='5'>5</v><v k=''/></r>"}, corpus);
  const CCorpusNode* v = child(*child(corpus.root(), "r"), "v");
  const CCorpusNode* k = v->attributeNamed("k");
  for (const CCorpusNode* node : {v, k}) {
    EXPECT_EQ(node->values.values(), (std::vector<CValueCount>{{"", 1}, {"5", 1}})) << node->name;
    EXPECT_EQ(node->datatypeForms() & kFormInteger, 0) << node->name;
    EXPECT_EQ(node->distinctValues(), 2) << node->name;
  }
}

TEST(ValueSet, TakingASetGivesWhatMergingItGives) {
  const std::vector<std::string> values = {"d", "b", "b", "a", "e", "c", "a"};
  for (const size_t keep : {size_t{3}, size_t{10}}) {
    for (const bool intoEmpty : {true, false}) {
      CValueSet source(keep);
      for (const std::string& value : values) source.add(value);
      CValueSet merged(keep), taken(keep);
      if (!intoEmpty)
        for (CValueSet* into : {&merged, &taken}) {
          into->add("b");
          into->add("bb");
        }
      merged.merge(source);
      taken.take(std::move(source));
      EXPECT_EQ(taken.values(), merged.values()) << keep << intoEmpty;
      EXPECT_EQ(taken.complete(), merged.complete()) << keep << intoEmpty;
    }
  }
  // Merged with itself: every count doubles.
  CValueSet twice(3);
  for (const char* value : {"x", "y", "x"}) twice.add(value);
  twice.merge(twice);
  EXPECT_EQ(twice.values(), (std::vector<CValueCount>{{"x", 4}, {"y", 2}}));
}
