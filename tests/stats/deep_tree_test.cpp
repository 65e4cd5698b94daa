#include <gtest/gtest.h>

#include <string>

#include "model/value_classification.h"
#include "stats/attributes.h"
#include "stats/content.h"
#include "stats/naming.h"
#include "stats/patterns.h"
#include "stats/stats_fixture.h"

namespace {

// A chain far deeper than a recursive walk could take on the machine stack.
constexpr int32_t kDepth = 200000;

TEST(DeepTree, EveryPostPassAndQueryWalksWithoutRecursion) {
  CElement root(nullptr, nullptr, "");
  CElement* element = &root;
  for (int32_t level = 0; level < kDepth; ++level) {
    element = element->addChild("e");
    element->incrementCount();
  }
  element->addAttribute("k", "1", nullptr, 0, 1, 0, 0);

  NamingStats naming;
  naming.computeNaming(&root);
  AttributeStats attributes;
  attributes.computeAttributes(&root);
  PatternStats patterns;
  patterns.computePatterns(&root, 1);
  classifyValues(&root);
  ContentStats content;
  content.computeRepeatRatios(&root);
  EXPECT_EQ(patterns.getDistinctPatterns(), 1);

  int64_t size = 0;
  int64_t lines = 0;
  PatternStats::measurePattern(&root, 0, size, lines);
  EXPECT_EQ(lines, 2 * (kDepth - 1) + 1);
  EXPECT_EQ(size, 2 * (kDepth - 1) + 1 + 1);
  // Two names of one byte: e twice per occurrence but at the leaf, and k.
  EXPECT_EQ(NamingStats::computeReducedSize(&root), 2 * (kDepth - 1) + 1 + 1);
  EXPECT_EQ(element->findAttribute("k")->getValueKind(), 1);

  CNodeList empty;
  ContentStats::collectEmptyNodes(&root, 1, empty);
  EXPECT_EQ(empty.size, 1);

  // Only the deepest element stays marked: its line is cut by the log.
  for (CElement* above = element->getParent(); above != nullptr; above = above->getParent()) above->setMarked(0);
  std::string log = stats_test::captureLog([&] { PatternStats::dumpPattern(&root, 0); });
  EXPECT_EQ(log, std::string(4095, ' '));
}

}  // namespace
