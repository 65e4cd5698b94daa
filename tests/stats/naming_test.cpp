#include <gtest/gtest.h>

#include <cstdio>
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

int64_t reducedSize(const CAppLogic& logic) {
  const int64_t size = NamingStats::computeReducedSize(logic.getRoot());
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

  // Title, Book, id: one byte each, 1 x 3 x 2 + 1 x 1 x 2 + 1 x 1.
  EXPECT_EQ(reducedSize(logic), 9);
  EXPECT_EQ(logic.getNamingTotalSize() - reducedSize(logic), 31);

  EXPECT_EQ(namesOfSize(logic, 5), (std::vector<std::string>{"Title"}));
  EXPECT_EQ(namesOfSize(logic, 2), (std::vector<std::string>{"id"}));
  EXPECT_TRUE(namesOfSize(logic, 8).empty());  // the root is not listed
}

TEST(Naming, ReducedNameLengths) {
  struct Row {
    int64_t node;
    int32_t length;
  };
  const int64_t three = 26 + 26 * 36;  // the first name of three bytes
  for (Row row : {Row{0, 1}, Row{25, 1}, Row{26, 2}, Row{62, 2}, Row{three - 1, 2}, Row{three, 3},
                  Row{three + 26 * 36 * 36 - 1, 3}, Row{three + 26 * 36 * 36, 4}}) {
    EXPECT_EQ(reducedNameLength(row.node), row.length) << row.node;
  }
}

TEST(Naming, ReducedNamesGoToTheNamesThatTakeTheMostBytes) {
  // e and the attributes a0..a29, once each: the 3-byte a10..a29 rank
  // first, then a0..a9, then e; a0..a5 still get one byte, a6..a9 and e two.
  std::string xml = "<e";
  for (int i = 0; i < 30; ++i) xml += " a" + std::to_string(i) + "=\"v\"";
  xml += "/>";
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, xml), 1);
  EXPECT_EQ(reducedSize(logic), 20 + 6 + 4 * 2 + 2);
}

TEST(Naming, GainOfDistinctNamesAcrossTheLengthSteps) {
  // <r> holding n distinct empty elements e0000, e0001, ...: the e names (5
  // bytes each) rank before r (1 byte twice), which takes the last rank.
  struct Row {
    int n;
    int64_t reduced;
  };
  const Row rows[] = {
      {25, 25 + 1 * 2},                    // 26 names: all of one byte
      {26, 26 + 2 * 2},                    // r is the 27th: two bytes
      {961, 26 + 935 * 2 + 2 * 2},         // 962 names: none longer than two
      {962, 26 + 936 * 2 + 3 * 2},         // r is the 963rd: three bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    std::string xml = "<r>";
    char name[16];
    for (int i = 0; i < row.n; ++i) {
      std::snprintf(name, sizeof name, "<e%04d/>", i);
      xml += name;
    }
    xml += "</r>";
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, xml), 1);
    EXPECT_EQ(logic.getNamingTotalSize(), row.n * 5 + 2);
    EXPECT_EQ(reducedSize(logic), row.reduced);
    EXPECT_GT(logic.getNamingTotalSize(), reducedSize(logic));
  }
}

TEST(Naming, OneReducedNamePerDistinctName) {
  struct Row {
    std::string xml;
    int64_t total, reduced;
  };
  std::string chain = "<r>", sharing = "<r>";
  for (int i = 0; i < 30; ++i) chain += "<a>";
  chain.replace(chain.size() - 3, 3, "<a/>");
  for (int i = 0; i < 29; ++i) chain += "</a>";
  chain += "</r>";
  // 26 elements each with an attribute of its own element's name: 27 names,
  // not 53.
  for (int i = 0; i < 26; ++i) sharing += "<n" + std::to_string(i + 10) + " n" + std::to_string(i + 10) + "=\"x\"/>";
  sharing += "</r>";
  const Row rows[] = {
      {chain, 61, 61},  // 30 nested a in r: a and r, one byte each
      {sharing, 26 * 3 * 2 + 2, 26 * 2 + 2 * 2},
  };
  for (const Row& row : rows) {
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(logic.getNamingTotalSize(), row.total);
    EXPECT_EQ(reducedSize(logic), row.reduced);
  }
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
