#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/app_logic.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

std::vector<std::string> texts(const CNode* node) { return node->getRecentValues(); }

CElement* path(CAppLogic& logic, std::initializer_list<const char*> names) {
  CElement* at = logic.getRoot();
  for (const char* name : names) at = at ? at->findChild(name) : nullptr;
  return at;
}

TEST(TreeBuilder, BuildsTheMergedTree) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<a x='1'><b>t1</b><b y=''>t2</b>t3</a>"), 1);
  CElement* a = path(logic, {"a"});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getParent(), logic.getRoot());
  EXPECT_EQ(a->getCount(), 1);
  EXPECT_EQ(texts(a), (std::vector<std::string>{"t3"}));
  EXPECT_EQ(texts(a->findAttribute("x")), (std::vector<std::string>{"1"}));
  CElement* b = path(logic, {"a", "b"});
  EXPECT_EQ(b->getCount(), 2);
  EXPECT_EQ(texts(b), (std::vector<std::string>{"t1", "t2"}));
  CAttribute* y = b->findAttribute("y");
  EXPECT_EQ(y->getCount(), 1);
  EXPECT_EQ(y->getHasValue(), 0);
  EXPECT_EQ(logic.getRoot()->getCount(), 0);
  // Attribute values take part in the content sizes, empty ones included.
  EXPECT_EQ(logic.getContentMin(), 0);
}

TEST(TreeBuilder, MergesReorderedAttributes) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<r><p a='1' b='2'/><p b='3' a='4'/></r>"), 1);
  EXPECT_EQ(logic.getNbTotalAttributes(), 4);
  EXPECT_EQ(path(logic, {"r", "p"})->findAttribute("a")->getCount(), 2);
}

TEST(TreeBuilder, TextPiecesIndentationAndCData) {
  struct Case {
    const char* doc;
    std::vector<std::string> values;  // of the document element
    int32_t indentation;
    int32_t cdataBytes;
  };
  const Case cases[] = {
      {"<a>  x</a>", {"  x"}, 2, 0},
      {"<a>ab<!-- c -->cd</a>", {"abcd"}, 0, 0},
      {"<a>\n  <b/>\n</a>", {}, 4, 0},
      // Bytes above 0x7F are text, not blanks, and values keep their UTF-8.
      {"<a>\xC3\xA9</a>", {"\xC3\xA9"}, 0, 0},
      {"<a> \xC3\xA9t\xC3\xA9</a>", {" \xC3\xA9t\xC3\xA9"}, 1, 0},
      {"<a>\xE2\x82\xAC" "5</a>", {"\xE2\x82\xAC" "5"}, 0, 0},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>", {"caf\xC3\xA9"}, 0, 0},
      {"<a><![CDATA[0123456789]]></a>", {"0123456789"}, 0, 10},
      {"<a><![CDATA[   ]]></a>", {}, 3, 0},
      {"<a>one\ntwo</a>", {"onetwo"}, 1, 0},  // the line feed is left out of the value
  };
  for (const Case& c : cases) {
    CAppLogic logic;
    ASSERT_EQ(analyseDocument(logic, c.doc), 1) << c.doc;
    EXPECT_EQ(texts(path(logic, {"a"})), c.values) << c.doc;
    EXPECT_EQ(logic.getIndentation(), c.indentation) << c.doc;
    EXPECT_EQ(logic.getCDataBytes(), c.cdataBytes) << c.doc;
  }
}

TEST(TreeBuilder, TextsCountTheSameWhereverTheChunksAndReferencesCutThem) {
  // Read one byte at a time, the parser hands over every byte as a piece;
  // references are pieces of their own at every size.
  struct Case {
    const char* doc;
    std::vector<std::string> values;
    int64_t indentation;
    int64_t cdataBytes;
  };
  const Case cases[] = {
      {"<a>Customer 1 note</a>", {"Customer 1 note"}, 0, 0},         // cut before a space
      {"<a>x    y</a>", {"x    y"}, 0, 0},                          // cut inside a run of blanks
      {"<a>\n  <b>t</b>\n    u  v\n</a>", {"    u  v"}, 1 + 2 + 1 + 4 + 1, 0},  // right after a line feed
      {"<a>Tom &amp; Jerry</a>", {"Tom & Jerry"}, 0, 0},
      {"<a>&#32; x&#10; \ty</a>", {"  x \ty"}, 2 + 1 + 2, 0},  // a line feed of a reference is one too
      {"<a> \t x</a>", {" \t x"}, 3, 0},
      {"<a><![CDATA[a  b\n  c]]></a>", {"a  b  c"}, 1 + 2, 4 + 3},
      {"<a>x<!-- c -->  y</a>", {"x  y"}, 2, 0},  // a comment starts a new text
      {"<a>\n\n  \n</a>", {}, 5, 0},
  };
  for (const Case& c : cases) {
    for (int size : {1, 2, 3, 5, 1024}) {
      SCOPED_TRACE(std::string(c.doc) + " at read size " + std::to_string(size));
      CAppLogic logic;
      logic.setReadSize(size);
      ASSERT_EQ(analyseDocument(logic, c.doc), 1);
      EXPECT_EQ(texts(path(logic, {"a"})), c.values);
      EXPECT_EQ(logic.getIndentation(), c.indentation);
      EXPECT_EQ(logic.getCDataBytes(), c.cdataBytes);
    }
  }
}

TEST(TreeBuilder, MixedContentGivesMultiplePartValues) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<a>A<b/>B</a>"), 1);
  EXPECT_EQ(texts(path(logic, {"a"})), (std::vector<std::string>{"A", "B"}));
}

TEST(TreeBuilder, CountsCommentsInstructionsAndNamespaces) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic,
                            "<?xml version='1.0'?><!--12345--><?pi x?>"
                            "<p:a xmlns:p='u' p:k='1'><b/><!--x--><![CDATA[c]]></p:a><?end?>"),
            1);
  EXPECT_EQ(logic.getNbTotalComments(), 2);
  EXPECT_EQ(logic.getCommentBytes(), 6);
  EXPECT_EQ(logic.getNbTotalPInstructions(), 2);
  EXPECT_EQ(logic.getNbTotalCDataSections(), 1);
  EXPECT_EQ(logic.getNbTotalNamespaces(), 1);
}

TEST(TreeBuilder, LongTextKeepsItsFirst16384BytesInWholeCharacters) {
  // A cut inside a character drops the part of it that was kept.
  struct Case {
    std::string text;
    std::string value;
  };
  const std::string letter = "\xD0\x96";            // two bytes
  const std::string symbol = "\xF0\x9F\x98\x80";  // four bytes
  const Case cases[] = {
      {std::string(20000, 'x'), std::string(16384, 'x')},
      {std::string(16383, 'x') + letter, std::string(16383, 'x')},
      {std::string(16382, 'x') + letter + "y", std::string(16382, 'x') + letter},
      {std::string(16381, 'x') + symbol, std::string(16381, 'x')},
      {std::string(16380, 'x') + symbol + "y", std::string(16380, 'x') + symbol},
      // The cut falls in a later piece of the same text.
      {std::string(100, 'x') + "<!--c-->" + std::string(16283, 'x') + letter, std::string(16383, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.size());
    CAppLogic logic;
    ASSERT_EQ(analyseDocument(logic, "<a>" + c.text + "</a>"), 1);
    ASSERT_EQ(path(logic, {"a"})->getValueCount(), 1);
    EXPECT_EQ(path(logic, {"a"})->getRecentValues().at(0), c.value);
    EXPECT_EQ(logic.getContentMax(), static_cast<int32_t>(c.value.size()));
  }
}

}  // namespace
