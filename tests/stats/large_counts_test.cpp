// The products the statistics form from their counts, at counts whose 32-bit
// products wrap: each must come out whole.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/error_codes.h"
#include "model/element.h"
#include "report/gain_figures.h"
#include "stats/attributes.h"
#include "stats/content.h"
#include "stats/histogram.h"
#include "stats/naming.h"
#include "stats/patterns.h"

namespace {

constexpr int64_t kBillion = 1'000'000'000;

// root > book (4-byte name, with text: written with an end tag) carrying
// the attributes ref, id and at, and an empty element e beside it.
struct LargeTree {
  LargeTree() {
    book = root.addChild("book");
    book->setCount(kBillion);
    book->setHasValue(1);
    for (const char* name : {"ref", "id", "at"}) {
      book->addAttribute(name, "", nullptr, 0, 1, 0, 0);
      book->findAttribute(name)->setCount(kBillion);
    }
    root.addChild("e")->setCount(3 * kBillion);
  }
  CElement root{nullptr, nullptr, ""};
  CElement* book = nullptr;
};

TEST(LargeCounts, ProductsAreFormedIn64Bits) {
  LargeTree tree;
  NamingStats naming;
  naming.computeNaming(&tree.root);
  const int64_t reduced = NamingStats::computeReducedSize(&tree.root);
  AttributeStats attributes;
  attributes.computeAttributes(&tree.root);

  CGrowArray<int64_t> depths;
  depths.setAtGrow(0, 1);
  depths.setAtGrow(3, kBillion);

  const struct {
    const char* what;
    double actual;
    double expected;
  } cases[] = {
      // d × c(d) = 3 × 10^9.
      {"depth mean", histogramMean(depths), 3.0 * kBillion / (kBillion + 1)},
      {"threshold of 3e7", static_cast<double>(PatternStats::frequencyThreshold(30'000'000)), 24'000'000},
      {"threshold of 3e9", static_cast<double>(PatternStats::frequencyThreshold(3 * kBillion)), 2.4e9},
      // c × L × 2 for an element with an end tag, c × L for an attribute.
      {"element name bytes", static_cast<double>(naming.getNamingBytes(4)), 8e9},
      {"attribute name bytes", static_cast<double>(naming.getNamingBytes(3)), 3e9},
      {"name count", static_cast<double>(naming.getNamingCount(2)), 2e9},
      {"largest count", static_cast<double>(naming.getMaxCount()), 3e9},
      {"structure size", static_cast<double>(naming.getNamingTotalSize()), 8e9 + 3e9 + 4e9 + 3e9},
      // Every name gets one byte: 10^9 × 2 + 3 × 10^9 + 3 × 10^9.
      {"reduced size", static_cast<double>(reduced), 8e9},
      // 3 attributes × 10^9 occurrences.
      {"attribute mean", attributes.getAttributesMean(&tree.root, 4 * kBillion), 0.75},
      {"empty element tags", static_cast<double>(ContentStats::getEmptyElementOccurences(&tree.root)), 4e9},
      {"empty attribute tags", static_cast<double>(ContentStats::getEmptyAttributeOccurences(&tree.root)), 3e9},
      {"pattern gain", static_cast<double>(patternGain(kBillion, 10, 4)), 6e9},
      {"parse error code", static_cast<double>(parseErrorCode(3 * kBillion)), 3e9 + 5000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
