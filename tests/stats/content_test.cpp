/*
 * Parses small documents and checks the figures on their content: value sizes, empty elements and
 * attributes, texts in several parts, and repeated values. Each document goes through analyse into
 * a fresh CAppLogic, whose getters and list calls are then read; two helpers turn the returned
 * lists into plain strings to compare. The tests of failed parses show which figures build up
 * during parsing and which need a complete read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/string_hash_table.h"
#include "stats/stats_fixture.h"

namespace {

using stats_test::analyse;

// Gives the text of the one topmost value, or a summary such as "<0 values>" when the list holds
// none or several, so that a wrong list size shows up in the failed comparison.
std::string topmost(const CAppLogic& logic) {
  CStringList list;
  logic.getTopmostDuplicatedContent(list);
  std::string text;
  if (list.size == 1) {
    text = list.data[0]->str();
  } else {
    char summary[40];
    std::snprintf(summary, sizeof summary, "<%lld values>", static_cast<long long>(list.size));
    text = summary;
  }
  // The text was copied into a std::string above, so the list's strings can go now.
  destroyStringList(list);
  return text;
}

std::vector<std::string> names(const CNodeList& list) {
  std::vector<std::string> out;
  for (const CNode* node : list) out.push_back(node->getName());
  return out;
}

TEST(Content, SizesOfAttributeValuesAndTexts) {
  struct Row {
    const char* xml;
    int32_t min, max;
    double mean;
  };
  // An empty attribute value counts as a value of size 0: (4 + 0 + 3) / 3 in the first row. With
  // no value at all the minimum stays at its reset value, the largest int32_t, while the maximum
  // and the mean are 0.
  const Row rows[] = {
      {"<r><e a=\"abcd\"/><e a=\"\"/><e a=\"abc\"/></r>", 0, 4, 7.0 / 3},
      {"<r><e/></r>", 2147483647, 0, 0.0},
      {"<r>  ab<e>xyz</e></r>", 3, 4, 3.5},  // leading blanks of a text are content
      // Non-ASCII text is one value: "Привет" is 12 bytes of UTF-8.
      {"<r>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</r>", 12, 12, 12.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(logic.getContentMin(), row.min);
    EXPECT_EQ(logic.getContentMax(), row.max);
    EXPECT_NEAR(logic.getContentMean(), row.mean, 1e-12);
  }
}

TEST(Content, EmptyElements) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<a>t<b/><b/><b/></a>"), 1);
  // The first figure counts structure elements, where the three b tags are one; the second counts
  // their occurrences. With a, the document has 4 elements, so 3 of them make 75 percent.
  EXPECT_EQ(logic.getNbEmptyElements(), 1);
  EXPECT_EQ(logic.getEmptyElementOccurences(), 3);
  EXPECT_DOUBLE_EQ(logic.getEmptyElementOccurences() * 100.0 / logic.getNbTotalElements(), 75.0);
  CNodeList list;
  logic.listEmptyElements(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"b"}));
}

TEST(Content, EmptyElementIsALeafThatNeverHeldText) {
  // c held text once; d has a child; the root is not a leaf.
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><c/><c>x</c><d><e/></d></r>"), 1);
  CNodeList list;
  logic.listEmptyElements(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"e"}));
}

TEST(Content, RootIsAnEmptyElementOnlyWithoutChildren) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, ""), 0);  // fails, with the figures of a complete read
  // The tree's root is a nameless node above the document element. Here it has no children, so it
  // is itself the one empty leaf, and its occurrence count is still 0.
  EXPECT_EQ(logic.getNbEmptyElements(), 1);
  EXPECT_EQ(logic.getEmptyElementOccurences(), 0);
  EXPECT_EQ(logic.getContentDuplicationMean(), 0.0);  // N = 1
  EXPECT_EQ(logic.getContentDuplicationStdDev(), 0.0);
}

TEST(Content, EmptyAttributes) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><p a=\"\"/><p a=\"\" k=\"1\"/><q b=\"\"/><q b=\"\"/><q b=\"x\"/></r>"), 1);
  // Only a on p is empty at each of its occurrences, which are 2. On q, b held "x" once, and that
  // rules out the attribute with its two empty occurrences as well.
  EXPECT_EQ(logic.getNbEmptyAttributes(), 1);
  EXPECT_EQ(logic.getEmptyAttributeOccurences(), 2);
  CNodeList list;
  logic.listEmptyAttributes(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a"}));
}

TEST(Content, MultiplePartValues) {
  struct Row {
    const char* xml;
    int32_t parts, elements;
  };
  // The ratio is extra parts over all elements. In the first row e has the parts A and B, one more
  // than its occurrences: 1 / 3. In the third, an e without text comes first, and both later texts
  // count as parts: 2 / 4. Without that first e, the same texts give 0.
  const Row rows[] = {
      {"<r><e>A<c/>B</e></r>", 1, 3},               // text interrupted by a child
      {"<r><e>ab<!--c-->cd</e></r>", 0, 2},         // a comment does not end the text
      {"<r><e/><e>x</e><e>y</e></r>", 2, 4},        // values lag behind the count
      {"<r><e>x</e><e>y</e></r>", 0, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    ASSERT_EQ(logic.getNbTotalElements(), row.elements);
    EXPECT_DOUBLE_EQ(logic.getContentMultipleParts(), static_cast<double>(row.parts) / row.elements);
  }
}

TEST(Content, RepeatRatiosMeanAndDispersion) {
  // Nodes besides the root: r (ratio 0) and v (x, y, x, x: ratio 0.5).
  CAppLogic logic;
  // Two of the four values of v repeat an earlier one: 2 / 4 = 0.5. The mean over r and v is (0 +
  // 0.5) / 2 = 0.25.
  ASSERT_EQ(analyse(logic, "<r><v>x</v><v>y</v><v>x</v><v>x</v></r>"), 1);
  EXPECT_DOUBLE_EQ(logic.getContentDuplicationMax(), 0.5);
  EXPECT_DOUBLE_EQ(logic.getContentDuplicationMean(), 0.25);
  EXPECT_STREQ(CAppLogic::getCorrelationVerdict(logic.getContentDuplicationMean() * 100),
               "(content is somewhat correlated)");
  // The absolute deviations from 0.25 are summed over three nodes, the nameless root included, and
  // divided by N - 1 = 2: (0.25 + 0.25 + 0.25) / 2 = 0.375.
  EXPECT_DOUBLE_EQ(logic.getContentDuplicationStdDev(), 0.375);
  EXPECT_DOUBLE_EQ(logic.getContentDuplicationStdDev(), 0.375);  // a fresh sum each call
  EXPECT_EQ(topmost(logic), "x");
}

TEST(Content, DuplicationOfNonAsciiTexts) {
  struct Row {
    const char* xml;
    double max;
  };
  // Three equal texts hold two repeats: 2 / 3. The last row has two words of the same length, 12
  // bytes each, which must not be taken for one another.
  const Row rows[] = {
      {"<r><x>\xC3\xA0\xC3\xA0</x><x>\xC3\xA0\xC3\xA0</x><x>\xC3\xA0\xC3\xA0</x></r>", 2.0 / 3},
      {"<r><x>a\xC3\xA0</x><x>a\xC3\xA0</x><x>a\xC3\xA0</x></r>", 2.0 / 3},
      // Two different Russian words of six letters each.
      {"<r><v>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</v>"
       "<v>\xD0\x94\xD1\x80\xD1\x83\xD0\xB3\xD0\xB8\xD0\xB5</v></r>", 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_DOUBLE_EQ(logic.getContentDuplicationMax(), row.max);
  }
}

TEST(Content, RepeatsAreCountedPerTextOverAllNodes) {
  // x repeats twice in v, q once, w three times; z once in each of a, the
  // attribute k and g, so three times in all.
  struct Row {
    const char* xml;
    const char* topmost;
  };
  const Row rows[] = {
      {"<r><v>x</v><v>y</v><v>x</v><v>x</v><a>q</a><a>q</a></r>", "x"},
      {"<r><v>x</v><v>y</v><v>x</v><v>x</v><b>w</b><b>w</b><b>w</b><b>w</b></r>", "w"},
      {"<r><v>x</v><v>x</v><v>x</v><a>z</a><a>z</a><e k=\"z\"/><e k=\"z\"/><g>z</g><g>z</g></r>", "z"},
  };
  for (const Row& row : rows) {
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(topmost(logic), row.topmost) << row.xml;
  }
}

TEST(Content, TopmostAmongEqualCountsIsTheValueInTheLowerSlot) {
  // Two texts each repeated three times; the table is iterated in slot order.
  const char* first = "p";
  const char* second = "q";
  // The low six bits of the hash choose the slot. The expected value is worked out from the hash,
  // so the test does not depend on which letter comes first, but it needs the two in different
  // slots.
  ASSERT_NE(hashString(first) & 63, hashString(second) & 63);
  const char* lower = (hashString(first) & 63) < (hashString(second) & 63) ? first : second;
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><a>p</a><a>p</a><a>p</a><a>p</a><b>q</b><b>q</b><b>q</b><b>q</b></r>"), 1);
  EXPECT_EQ(topmost(logic), lower);
  // With the elements swapped the answer must stay the same: the slot decides, not the order in
  // the document.
  CAppLogic reversed;
  ASSERT_EQ(analyse(reversed, "<r><b>q</b><b>q</b><b>q</b><b>q</b><a>p</a><a>p</a><a>p</a><a>p</a></r>"), 1);
  EXPECT_EQ(topmost(reversed), lower);
}

TEST(Content, NothingRepeatedGivesNoTopmostValue) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><v>x</v><v>y</v></r>"), 1);
  // A value that occurs once is no candidate, so the list is empty rather than holding x or y.
  EXPECT_EQ(topmost(logic), "<0 values>");
  EXPECT_EQ(logic.getContentDuplicationMax(), 0.0);
}

TEST(Content, ParseErrorKeepsParsingFiguresButNoRatios) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><v>x</v><v>x</v><w>ab<u/>cd</w></q>"), 0);
  // These figures grow during parsing, so they cover what came before the wrong end tag: the
  // longest text is 2 bytes, and w has one extra part among the 5 elements r, v, v, w and u. The
  // repeat ratios are still 0 although x is already known as repeated.
  EXPECT_EQ(logic.getContentMax(), 2);
  EXPECT_DOUBLE_EQ(logic.getContentMultipleParts(), 1.0 / 5);
  EXPECT_EQ(topmost(logic), "x");
  EXPECT_EQ(logic.getContentDuplicationMax(), 0.0);
  EXPECT_EQ(logic.getContentDuplicationMean(), 0.0);
}

TEST(Content, Verdicts) {
  struct Row {
    double percent;
    const char* multiPart;
    const char* correlation;
  };
  // Pairs such as 9.99 and 10.0 pin the steps: a limit belongs to the range above it. The two
  // scales change at different places: at 30 the first verdict turns questionable while the second
  // stays somewhat correlated.
  const Row rows[] = {
      {0.0, "(not significant)", "(content is highly uncorrelated)"},
      {9.99, "(not significant)", "(content is highly uncorrelated)"},
      {10.0, "(significant)", "(content is somewhat uncorrelated)"},
      {19.99, "(significant)", "(content is somewhat uncorrelated)"},
      {20.0, "(significant)", "(content is somewhat correlated)"},
      {25.0, "(significant)", "(content is somewhat correlated)"},
      {29.99, "(significant)", "(content is somewhat correlated)"},
      {30.0, "(questionable)", "(content is somewhat correlated)"},
      {35.0, "(questionable)", "(content is correlated)"},
      {49.99, "(questionable)", "(content is correlated)"},
      {50.0, "(questionable)", "(content is highly correlated)"},
  };
  for (Row row : rows) {
    EXPECT_STREQ(CAppLogic::getMultiPartVerdict(row.percent), row.multiPart) << row.percent;
    EXPECT_STREQ(CAppLogic::getCorrelationVerdict(row.percent), row.correlation) << row.percent;
  }
  // The verdicts take percentages, so a ratio is multiplied by 100 first.
  EXPECT_STREQ(CAppLogic::getMultiPartVerdict(0.25 * 100), "(significant)");
  EXPECT_STREQ(CAppLogic::getCorrelationVerdict(0.5 * 100), "(content is highly correlated)");
}

}  // namespace
