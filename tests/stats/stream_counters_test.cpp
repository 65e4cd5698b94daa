/*
 * Checks the figures gathered while a document is read, which are depth per element, stream size,
 * line feeds and processing instructions, against small documents whose values can be counted by
 * hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "analyser/app_logic.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

// The maximum and the per-level counts number the outermost element 1, while the mean counts it as
// 0. The deviation is the mean absolute one: in the second case the depths 0, 1, 2, 1 have mean 1
// and deviation (1 + 0 + 1 + 0) / 4 = 0.5.
TEST(StreamCounters, DepthExamples) {
  struct Case {
    const char* doc;
    int32_t max;
    double mean;
    double deviation;
    std::vector<int32_t> perLevel;
  };
  const Case cases[] = {
      {"<a/>", 1, 0.0, 0.0, {1}},
      {"<a><b><c/></b><d/></a>", 3, 1.0, 0.5, {1, 2, 1}},
      {"<a><b/><b/><c/></a>", 2, 0.75, 0.375, {1, 3}},
      {"", 0, 0.0, 0.0, {}},
  };
  for (const Case& c : cases) {
    CAppLogic logic;
    // An empty input fails, with the figures of a complete read.
    ASSERT_EQ(analyseDocument(logic, c.doc), c.doc[0] != '\0' ? 1 : 0);
    EXPECT_EQ(logic.getDepthMax(), c.max) << c.doc;
    EXPECT_DOUBLE_EQ(logic.getDepthMean(), c.mean) << c.doc;
    EXPECT_DOUBLE_EQ(logic.getDepthStdDev(), c.deviation) << c.doc;
    for (size_t level = 1; level <= c.perLevel.size(); ++level)
      EXPECT_EQ(logic.getDepthCount(static_cast<int32_t>(level)), c.perLevel[level - 1]) << c.doc;
    // Levels outside 1 to the maximum count as 0.
    EXPECT_EQ(logic.getDepthCount(0), 0);
    EXPECT_EQ(logic.getDepthCount(c.max + 1), 0);
  }
}

TEST(StreamCounters, ListsStructureElementsPerLevel) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<a><b><c/></b><b/><d/></a>"), 1);
  CElementList level2;
  logic.listElementsAtDepth(2, level2);
  ASSERT_EQ(level2.size, 2);  // b once, d once
  // The stream count sees both b elements and d, whereas the structure tree merges the two b into
  // one.
  EXPECT_EQ(logic.getDepthCount(2), 3);
}

TEST(StreamCounters, StreamLineFeedsAndPrologue) {
  std::string doc = "<?xml version=\"1.0\"?>\n<a>" + std::string(3000, 'x') + "</a>\n";
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, doc), 1);
  EXPECT_EQ(logic.getStreamSize(), static_cast<int32_t>(doc.size()));
  EXPECT_EQ(logic.getLineFeeds(), 2);
  EXPECT_EQ(logic.getNbTotalPInstructions(), 0);  // the XML declaration is none
}

}  // namespace
