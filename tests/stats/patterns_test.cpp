/*
 * Checks which nodes of a document's structure tree end up marked as a repeating pattern, and the
 * counts, height, sizes and log dump that follow from the marks. Each test runs a small document
 * through analyse() on a fresh CAppLogic before it reads a figure or a mark, since both come from
 * that run. Nodes are then looked up by path; elementAt gives null for a path that is not in the
 * tree, so paths have to match the documents exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/stats_fixture.h"

namespace {

using stats_test::analyse;
using stats_test::childrenOf;
using stats_test::elementAt;

// The values decide the kinds the dump prints: "1" is a number, "1.5" a float, and "g" has none.
// Title, Author and Price hold text, so they have end tags and their names count twice in the
// pattern size.
std::string book(bool withPrice, const char* stock = "1") {
  return std::string("<Book Genre=\"g\" In_Stock=\"") + stock + "\"><Title>t</Title><Author>a</Author>" +
         (withPrice ? "<Price>1.5</Price>" : "") + "</Book>";
}

// Only the last book can lack its Price, so Price occurs 4 times or 3 while Book, Title and Author
// stay at 4.
std::string bookstore(bool lastHasPrice) {
  return "<Bookstore>" + book(true) + book(true) + book(true) + book(lastHasPrice) + "</Bookstore>";
}

// Bytes saved when no occurrence writes its end tags; for four full books that is 4 * (53 - 33) =
// 80.
int32_t patternGain(const CAppLogic& logic) {
  return logic.getPatternOccurences() * (logic.getPatternSize() - logic.getPatternFlattenSize());
}

TEST(Patterns, BookstoreHasOnePatternWithTopBook) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, bookstore(true)), 1);
  EXPECT_EQ(logic.getDistinctPatterns(), 1);
  EXPECT_EQ(logic.getPatternOccurences(), 4);
  EXPECT_FALSE(elementAt(logic, "Bookstore")->isMarked());
  CElement* bookNode = elementAt(logic, "Bookstore/Book");
  EXPECT_TRUE(bookNode->isMarked());
  for (CAttribute* attribute : bookNode->getAttributes()) EXPECT_TRUE(attribute->isMarked()) << attribute->getName();
  for (const char* child : {"Title", "Author", "Price"}) EXPECT_TRUE(bookNode->findChild(child)->isMarked()) << child;
  // Two lines for the start and end tag of Book, and one for each of its three children.
  EXPECT_EQ(logic.getPatternHeight(), 5);
  // Element names count for the start and the end tag, attribute names once: 2 * (4 + 5 + 6 + 5) +
  // 5 + 8 = 53. Flattened, each name counts once: 20 + 13 = 33.
  EXPECT_EQ(logic.getPatternSize(), 53);
  EXPECT_EQ(logic.getPatternFlattenSize(), 33);
  EXPECT_EQ(patternGain(logic), 80);
}

TEST(Patterns, NodeAtTheThresholdIsLeftOut) {
  // Price occurs 3 times: the threshold of a largest count of 4 is 3.
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, bookstore(false)), 1);
  EXPECT_EQ(logic.getDistinctPatterns(), 1);
  EXPECT_FALSE(elementAt(logic, "Bookstore/Book/Price")->isMarked());
  // Without Price the pattern loses one line, 2 * 5 bytes of its size and 5 bytes of its flattened
  // size.
  EXPECT_EQ(logic.getPatternHeight(), 4);
  EXPECT_EQ(logic.getPatternSize(), 43);
  EXPECT_EQ(logic.getPatternFlattenSize(), 28);
}

TEST(Patterns, EveryNodeOnceIsOnePatternOfTheWholeStructure) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<a x=\"1\"><b/><c>t</c></a>"), 1);
  EXPECT_EQ(logic.getDistinctPatterns(), 1);
  EXPECT_EQ(logic.getPatternOccurences(), 1);
  EXPECT_FALSE(logic.getRoot()->isMarked());
  EXPECT_TRUE(elementAt(logic, "a")->isMarked());
  EXPECT_EQ(logic.getPatternHeight(), 2 + 1 + 1);
  // In the order a, x, b, c: a and c have end tags and count twice, the attribute x and the empty
  // b once.
  EXPECT_EQ(logic.getPatternSize(), 2 + 1 + 1 + 2);
  EXPECT_EQ(logic.getPatternFlattenSize(), 4);
}

TEST(Patterns, SecondStructureSideBySideCountsEachOfItsElements) {
  std::string xml = "<r>";
  for (int i = 0; i < 4; ++i) xml += "<a><x/><y/></a><b><u/><v/></b>";
  xml += "</r>";
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, xml), 1);
  // The structure visited first counts as one, the other adds its top and both children: 1 + 3 =
  // 4.
  EXPECT_EQ(logic.getDistinctPatterns(), 4);
  // The structure visited first keeps its marks, the other loses them.
  std::vector<CElement*> tops = childrenOf(elementAt(logic, "r"));
  ASSERT_EQ(tops.size(), 2u);
  for (size_t i = 0; i < tops.size(); ++i) {
    bool first = i == 0;
    EXPECT_EQ(tops[i]->isMarked() != 0, first) << tops[i]->getName();
    for (CElement* child : childrenOf(tops[i])) EXPECT_EQ(child->isMarked() != 0, first) << child->getName();
  }
}

// rec and i occur 5 times each, but w between them occurs once and stays unmarked. That cuts i off
// from rec, so i adds a second pattern and ends up without a mark.
TEST(Patterns, ElementReachedThroughAnUnmarkedElementIsAPatternOfItsOwn) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><rec><w><i/><i/><i/><i/><i/></w></rec><rec/><rec/><rec/><rec/></r>"), 1);
  EXPECT_EQ(logic.getPatternOccurences(), 5);
  EXPECT_EQ(logic.getDistinctPatterns(), 2);
  EXPECT_TRUE(elementAt(logic, "r/rec")->isMarked());
  EXPECT_FALSE(elementAt(logic, "r/rec/w")->isMarked());
  EXPECT_FALSE(elementAt(logic, "r/rec/w/i")->isMarked());
}

TEST(Patterns, LeafPatternsHoldEveryAttributeNameAndGainNothing) {
  // Leaves without text have no end tag to save: flattening gains nothing.
  // Every attribute name counts and is dumped, also one too rare to be
  // marked (b, once of four).
  struct Row {
    const char* xml;
    bool bMarked;
  } rows[] = {
      {"<r><p a=\"1\" b=\"2\"/><p a=\"3\" b=\"4\"/><p a=\"5\" b=\"6\"/><p a=\"7\" b=\"8\"/></r>", true},
      {"<r><p a=\"1\"/><p a=\"1\"/><p a=\"1\"/><p a=\"1\" b=\"2\"/></r>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(logic.getDistinctPatterns(), 1);
    EXPECT_EQ(logic.getPatternHeight(), 1);
    EXPECT_EQ(logic.getPatternSize(), 3);
    EXPECT_EQ(logic.getPatternFlattenSize(), 3);
    EXPECT_EQ(patternGain(logic), 0);
    CElement* p = elementAt(logic, "r/p");
    for (CAttribute* attribute : p->getAttributes()) {
      if (std::string(attribute->getName()) == "b") {
        EXPECT_EQ(attribute->isMarked() != 0, row.bMarked);
      }
    }
    // The root is level 0 and r level 1; neither is printed, but both add to the indentation, so p
    // starts after two spaces.
    EXPECT_EQ(stats_test::captureLog([&] { logic.dumpPattern(logic.getRoot(), 0); }),
              "  <p a(=number) b(=number)>\n");
  }
}

// The mismatched end tag makes the analysis return 0. The partial tree can still be searched, so
// r/a is found, but it carries no mark.
TEST(Patterns, ParseErrorLeavesNothingMarked) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><a/><a/></b>"), 0);
  EXPECT_EQ(logic.getDistinctPatterns(), 0);
  EXPECT_EQ(logic.getPatternOccurences(), 0);
  EXPECT_FALSE(elementAt(logic, "r/a")->isMarked());
  EXPECT_EQ(logic.getPatternSize(), 0);
}

TEST(Patterns, DumpWritesOneIndentedLinePerMarkedElementWithKinds) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, bookstore(true)), 1);
  std::string expected = "  <Book Genre In_Stock(=number)>\n";
  // The child lines are built in the order of childrenOf, so the test does not depend on how the
  // tree orders its children.
  for (CElement* child : childrenOf(elementAt(logic, "Bookstore/Book")))
    expected += std::string("   <") + child->getName() + (std::string(child->getName()) == "Price" ? "(=float)" : "") + ">\n";
  std::string log = stats_test::captureLog([&] { logic.dumpPattern(logic.getRoot(), 0); });
  EXPECT_EQ(log, expected);
}

// The level passed in is the indentation of the given element itself: a gets 3 spaces and its
// child b gets 4.
TEST(Patterns, DumpLevelIndentsFromTheGivenElement) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<a k=\"x\"><b>12</b></a>"), 1);
  std::string log = stats_test::captureLog([&] { logic.dumpPattern(elementAt(logic, "a"), 3); });
  EXPECT_EQ(log, "   <a k>\n    <b(=number)>\n");
}

}  // namespace
