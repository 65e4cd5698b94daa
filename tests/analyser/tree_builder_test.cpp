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
      {"<a>\xC3\xA9</a>", {"\xE9"}, 0, 0},  // bytes above 0x7F are text, not blanks
      {"<a>\xC3\xA9t\xC3\xA9</a>", {"\xE9t\xE9"}, 0, 0},
      {"<a> \xC3\xA9</a>", {" \xE9"}, 1, 0},
      {"<a>x\xC2\x80y</a>", {"x\x80y"}, 0, 0},             // U+0080 narrows to the byte 0x80
      {"<a>\xE2\x82\xAC" "5</a>", {" 5"}, 0, 0},            // beyond Latin-1: a space
      {"<a><![CDATA[0123456789]]></a>", {"0123456789"}, 0, 10},
      {"<a><![CDATA[   ]]></a>", {}, 3, 0},
      {"<a>one\ntwo</a>", {"onetwo"}, 1, 0},  // the line end is a blank piece of its own
  };
  for (const Case& c : cases) {
    CAppLogic logic;
    ASSERT_EQ(analyseDocument(logic, c.doc), 1) << c.doc;
    EXPECT_EQ(texts(path(logic, {"a"})), c.values) << c.doc;
    EXPECT_EQ(logic.getIndentation(), c.indentation) << c.doc;
    EXPECT_EQ(logic.getCDataBytes(), c.cdataBytes) << c.doc;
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

TEST(TreeBuilder, LongTextKeepsItsFirst16384Bytes) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<a>" + std::string(20000, 'x') + "</a>"), 1);
  ASSERT_EQ(path(logic, {"a"})->getValueCount(), 1);
  EXPECT_EQ(path(logic, {"a"})->getRecentValues().at(0).size(), 16384u);
  EXPECT_EQ(logic.getContentMax(), 16384);
}

}  // namespace
