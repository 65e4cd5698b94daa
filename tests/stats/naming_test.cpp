#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/naming.h"
#include "stats/stats_fixture.h"

namespace {

using stats_test::analyse;

std::vector<std::string> namesOfSize(const CAppLogic& logic, int32_t length) {
  CStringList list;
  logic.listNamesOfSize(length, list);
  std::vector<std::string> names;
  for (const COwnedString* name : list) names.push_back(name->str());
  destroyStringList(list);
  return names;
}

int64_t reducedSize(const CAppLogic& logic, int32_t* nodes = nullptr) {
  int32_t index = 0;
  int64_t size = 0;
  NamingStats::computeReducedSize(logic.getRoot(), index, size);
  if (nodes != nullptr) *nodes = index;
  // The figure the naming post-pass kept is the walk's.
  EXPECT_EQ(logic.getReducedNameSize(), size);
  return size;
}

const char kBook[] = "<Book id=\"1\"><Title>a</Title><Title>b</Title><Title>c</Title></Book>";

TEST(Naming, BookDocumentHistogramsAndFigures) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, kBook), 1);
  struct Row {
    int32_t length, count, bytes;
  };
  for (Row row : {Row{2, 1, 2}, Row{4, 1, 8}, Row{5, 3, 30}, Row{8, 0, 0}, Row{1, 0, 0}}) {
    SCOPED_TRACE(row.length);
    EXPECT_EQ(logic.getNamingCount(row.length), row.count);
    EXPECT_EQ(logic.getNamingBytes(row.length), row.bytes);
  }
  EXPECT_EQ(logic.getNamingTotalSize(), 40);
  EXPECT_EQ(logic.getNamingMin(), 2);
  EXPECT_EQ(logic.getNamingMax(), 8);  // the root's name raises the high-water mark
  EXPECT_NEAR(logic.getNamingMean(), 4.20, 1e-12);
  EXPECT_NEAR(logic.getNamingStdDev(), 0.96, 1e-12);
  EXPECT_EQ(logic.getNamingCount(0), 0);
  EXPECT_EQ(logic.getNamingCount(9), 0);
  EXPECT_EQ(logic.getNamingCount(-1), 0);
  EXPECT_EQ(logic.getNamingBytes(9), 0);

  // Root 0, Book 1, id 2, Title 3: 1 x 1 x 2 + 1 x 1 + 1 x 3 x 2.
  int32_t nodes = 0;
  EXPECT_EQ(reducedSize(logic, &nodes), 9);
  EXPECT_EQ(nodes, 4);
  EXPECT_EQ(logic.getNamingTotalSize() - reducedSize(logic), 31);

  EXPECT_EQ(namesOfSize(logic, 5), (std::vector<std::string>{"Title"}));
  EXPECT_EQ(namesOfSize(logic, 2), (std::vector<std::string>{"id"}));
  EXPECT_TRUE(namesOfSize(logic, 8).empty());  // the root is not listed
}

TEST(Naming, ReducedNameLengths) {
  struct Row {
    int32_t node, length;
  };
  for (Row row : {Row{0, 1}, Row{25, 1}, Row{26, 2}, Row{61, 2}, Row{62, 3}, Row{97, 3}, Row{98, 4}}) {
    EXPECT_EQ(reducedNameLength(row.node), row.length) << row.node;
  }
}

TEST(Naming, ReducedSizeNumbersAttributesPastTheOneByteNames) {
  // Root 0, e 1, attributes 2..31: 24 one-byte names, then 6 two-byte ones.
  std::string xml = "<e";
  for (int i = 0; i < 30; ++i) xml += " a" + std::to_string(i) + "=\"v\"";
  xml += "/>";
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, xml), 1);
  int32_t nodes = 0;
  EXPECT_EQ(reducedSize(logic, &nodes), 1 + 24 + 6 * 2);
  EXPECT_EQ(nodes, 32);
}

TEST(Naming, NameWithEndTagCountsTwicePerOccurrence) {
  struct Row {
    const char* xml;
    int32_t bytes;
  };
  const Row rows[] = {
      {"<r><abc/><abc/><abc/><abc/></r>", 12},        // empty-element tags
      {"<r><abc/><abc>t</abc><abc/><abc/></r>", 24},  // text in one occurrence
      {"<r><abc><x/></abc><abc/><abc/><abc/></r>", 24},  // a child in one
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(logic.getNamingBytes(3), row.bytes);
    EXPECT_EQ(logic.getNamingCount(3), 4);
  }
}

TEST(Naming, ParseErrorLeavesHistogramsEmptyWhileReducedSizeWalksThePartialTree) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<a><b></c>"), 0);
  EXPECT_EQ(logic.getNamingTotalSize(), 0);
  EXPECT_EQ(logic.getNamingMin(), 0);
  EXPECT_EQ(logic.getNamingMax(), 0);
  EXPECT_EQ(logic.getNamingMean(), 0.0);
  EXPECT_EQ(logic.getNamingStdDev(), 0.0);
  EXPECT_EQ(logic.getPatternOccurences(), 0);
  EXPECT_EQ(reducedSize(logic), 1 * 1 * 2 + 1 * 1);  // a has a child, b is a leaf
}

TEST(Naming, SecondInputStartsAfresh) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<p:a xmlns:p=\"u\" k=\"v\"><p:b>x</p:b><p:b>x</p:b></p:a>"), 1);
  ASSERT_EQ(analyse(logic, "<x/>"), 1);
  EXPECT_EQ(logic.getNamingTotalSize(), 1);
  EXPECT_EQ(logic.getNamingMax(), 8);
  EXPECT_EQ(logic.getNamingCount(3), 0);
  EXPECT_EQ(logic.getAttributesMax(), 0);
  EXPECT_EQ(logic.getNbTotalNamespaces(), 0);
  EXPECT_EQ(logic.getNamespacesRatio(), 0.0);
  EXPECT_EQ(logic.getContentDuplicationMax(), 0.0);
  CStringList topmost;
  logic.getTopmostDuplicatedContent(topmost);
  EXPECT_EQ(topmost.size, 0);
  EXPECT_EQ(logic.getPatternOccurences(), 1);
}

}  // namespace
