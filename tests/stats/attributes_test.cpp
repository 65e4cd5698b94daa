/*
 * Parses small documents and checks how attributes spread over elements and how many stand out of
 * order. Each test gives analyse a fresh CAppLogic and one document, checks the result (1 parsed,
 * 0 failed), then reads the getters.
 */
#include <gtest/gtest.h>

#include "stats/stats_fixture.h"

namespace {

using stats_test::analyse;

TEST(Attributes, SpreadOverStructureElements) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><a x=\"1\" y=\"2\"/><a x=\"1\" y=\"2\"/><a x=\"1\" y=\"2\"/><b/></r>"), 1);
  EXPECT_EQ(logic.getAttributesMin(), 0);
  EXPECT_EQ(logic.getAttributesMax(), 2);
  // Two names on a, weighted by its 3 occurrences, over 5 elements: 6 / 5 = 1.2. The deviation is
  // absolute, not squared: (1.2 + 3 x 0.8 + 1.2) / 5 = 0.96.
  EXPECT_NEAR(logic.getAttributesMean(), 1.20, 1e-12);
  EXPECT_NEAR(logic.getAttributesStdDev(), 0.96, 1e-12);
  EXPECT_NEAR(logic.getAttributesStdDev(), 0.96, 1e-12);  // a fresh sum each call
}

TEST(Attributes, CountIsDistinctNamesOfTheStructureElement) {
  // Two start tags with one attribute each, but two names on the element.
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><a x=\"1\"/><a y=\"2\"/></r>"), 1);
  EXPECT_EQ(logic.getAttributesMax(), 2);
  EXPECT_NEAR(logic.getAttributesMean(), 4.0 / 3, 1e-12);
}

TEST(Attributes, Disorder) {
  struct Row {
    const char* xml;
    int32_t disordered, attributes;
  };
  // An element's first tag sets its order: y x after x y misplaces both, 2 of 4. In the last row b
  // has its own order, so y x is not disorder there.
  const Row rows[] = {
      {"<r><a x=\"1\" y=\"2\"/><a y=\"1\" x=\"2\"/></r>", 2, 4},
      {"<r><a x=\"1\" y=\"2\"/><a y=\"1\" x=\"2\"/><a z=\"1\" x=\"2\"/></r>", 3, 6},
      {"<r><a x=\"1\" y=\"2\"/><a x=\"1\" y=\"2\" z=\"3\"/><b y=\"1\" x=\"2\"/></r>", 0, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    ASSERT_EQ(logic.getNbTotalAttributes(), row.attributes);
    EXPECT_DOUBLE_EQ(logic.getAttributesDisorder(), static_cast<double>(row.disordered) / row.attributes);
  }
}

TEST(Attributes, DocumentWithoutAttributes) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><a/><b>t</b></r>"), 1);
  // Elements without attributes take part as 0, so the minimum does not stay at its reset value.
  EXPECT_EQ(logic.getAttributesMin(), 0);
  EXPECT_EQ(logic.getAttributesMax(), 0);
  EXPECT_EQ(logic.getAttributesMean(), 0.0);
  EXPECT_EQ(logic.getAttributesStdDev(), 0.0);
  EXPECT_EQ(logic.getAttributesDisorder(), 0.0);
}

TEST(Attributes, ParseErrorKeepsResetValuesButCountsDisorderSoFar) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, "<r><a x=\"1\" y=\"2\"/><a y=\"1\" x=\"2\"/></q>"), 0);
  EXPECT_EQ(logic.getAttributesMin(), 2147483647);
  EXPECT_EQ(logic.getAttributesMax(), 0);
  EXPECT_EQ(logic.getAttributesMean(), 0.0);
  EXPECT_DOUBLE_EQ(logic.getAttributesDisorder(), 0.5);
  // Dispersion from the partial tree with a total of 0: |2 - 0| x 2 / 3.
  EXPECT_NEAR(logic.getAttributesStdDev(), 4.0 / 3, 1e-12);
}

}  // namespace
