#include <gtest/gtest.h>

#include <string>

#include "stats/stats_fixture.h"

namespace {

// A chain far deeper than a recursive walk could take on the machine stack.
constexpr int32_t kDepth = 200000;

TEST(DeepTree, EveryPostPassAndQueryWalksWithoutRecursion) {
  CAppLogic logic;
  CElement root(&logic, nullptr, "");
  CElement* element = &root;
  for (int32_t level = 0; level < kDepth; ++level) {
    element = element->addChild("e");
    element->incrementCount();
  }
  element->addAttribute("k", "1", nullptr, 0, 1, 0, 0);

  logic.computeNaming(&root);
  logic.computeAttributes(&root);
  logic.markFrequentNodes(&root, 0);
  int32_t patterns = 0;
  logic.countPatterns(&root, patterns);
  logic.classifyValues(&root);
  logic.computeRepeatRatios(&root);
  EXPECT_EQ(patterns, 1);

  int32_t size = 0;
  int32_t lines = 0;
  logic.measurePattern(&root, 0, size, lines);
  EXPECT_EQ(lines, 2 * (kDepth - 1) + 1);
  EXPECT_EQ(size, 2 * (kDepth - 1) + 1 + 1);
  int32_t index = 0;
  int32_t reduced = 0;
  logic.computeReducedSize(&root, index, reduced);
  EXPECT_EQ(index, kDepth + 2);
  EXPECT_EQ(element->findAttribute("k")->getValueKind(), 1);

  CNodeList empty;
  logic.collectEmptyNodes(&root, 1, empty);
  EXPECT_EQ(empty.size, 1);

  // Only the deepest element stays marked: its line is cut by the log.
  for (CElement* above = element->getParent(); above != nullptr; above = above->getParent()) above->setMarked(0);
  std::string log = stats_test::captureLog([&] { logic.dumpPattern(&root, 0); });
  EXPECT_EQ(log, std::string(4095, ' '));
}

}  // namespace
