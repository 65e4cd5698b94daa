// The rules of the report sections and of the text dump at their edges:
// the N/A texts, the rows that are left out, the verdict thresholds, the
// spacing threshold, the levels the dump shows, and the short dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "analyser/app_logic.h"
#include "report/report_file.h"
#include "report/report_golden.h"
#include "report/report_sections.h"
#include "report/string_table.h"
#include "support/test_support.h"

namespace {

using report_golden::Row;
using report_golden::chartTable;
using report_golden::table;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string row(const Row& r) {
  return formatRow(r.rowClass, r.helpId, r.helpTitle, "&nbsp;", r.label, r.value, r.comment, 0);
}

Row emptyElementRow(const std::string& value, const std::string& comment) {
  return {"m2", "_ContentEmptyElement", "Help on empty element Content", "Ratio of empty element tags", value,
          comment};
}
Row emptyAttributeRow(const std::string& value, const std::string& comment) {
  return {"m1", "_ContentEmptyAttribute", "Help on empty attribute Content", "Ratio of empty attribute tags", value,
          comment};
}

TEST(ReportEdges, EmptyInputGivesTheShortDumpAndNoLevelRows) {
  const report_golden::Analysis analysis = report_golden::analyse("empty.xml", "");
  EXPECT_EQ(analysis.dump,
            "\n\n\n"
            "-------- Statistical dump for (empty.xml)--------\n\n"
            "Stream size : 0 bytes (full)\n"
            "\n\n");
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
  // No stream: the lines row shows the line feeds as they are (0).
  EXPECT_TRUE(has(blocks.general, row({"m2", "_NbTotalLines", "Help on Nb total lines", "Nb total lines", "0"})));
  EXPECT_EQ(blocks.depth, chartTable({{"m1", "_DepthMax", "Help on Depth Max", "Max", "0"},
                                      {"m2", "_DepthMean", "Help on Depth Mean", "Mean", "1.00"},
                                      {"m1", "_DepthStdDev", "Help on Depth StdDev", "Standard deviation", "0.00"}},
                                     "_DepthChart", "show depth histogram chart"));
  EXPECT_EQ(blocks.depthChart, formatChartCall({}, "Depth histogram chart"));
  EXPECT_TRUE(has(blocks.content, row(emptyElementRow("N/A", "&nbsp;"))));
  EXPECT_TRUE(has(blocks.content, row(emptyAttributeRow("N/A", "&nbsp;"))));
}

TEST(ReportEdges, NoElementOrNoAttributeGivesNotAvailableRatios) {
  // A comment alone: 8 bytes of stream and no start tag. The dump skips the
  // depth part and shows the empty element share over 0 elements as 0.00%.
  {
    const report_golden::Analysis analysis = report_golden::analyse("comment.xml", "<!--c-->");
    EXPECT_FALSE(has(analysis.dump, "-- Depth dump --"));
    EXPECT_TRUE(has(analysis.dump, "Ratio of empty element tags in whole stream : 0 / 0 (0.00%)\n"));
    EXPECT_FALSE(has(analysis.dump, "Ratio of empty attribute tags"));
    const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
    EXPECT_TRUE(has(blocks.content, row(emptyElementRow("N/A", "&nbsp;"))));
    EXPECT_TRUE(has(blocks.content, row(emptyAttributeRow("N/A", "&nbsp;"))));
  }
  // Elements without attributes: b is no empty element (it has text), so
  // the element share is 0 / 2; the attribute share has no divisor.
  {
    const report_golden::Analysis analysis = report_golden::analyse("plain.xml", "<a><b>x</b></a>");
    EXPECT_TRUE(has(analysis.dump, "Ratio of empty element tags in whole stream : 0 / 2 (0.00%)\n\n"
                                   "Nb empty attribute tags in struct : 0\n\n\n"));
    EXPECT_FALSE(has(analysis.dump, "Ratio of empty attribute tags"));
    const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
    EXPECT_TRUE(has(blocks.content, row(emptyElementRow("0 / 2", "(0.00%)"))));
    EXPECT_TRUE(has(blocks.content, row(emptyAttributeRow("N/A", "&nbsp;"))));
  }
}

TEST(ReportEdges, MinimumsNoValueLoweredShowNotAvailable) {
  // The error sits in the second chunk, so the dump is the long one; no
  // value was met and the attribute post-pass never ran.
  const report_golden::Analysis analysis =
      report_golden::analyse("unset.xml", "<r><e/>" + std::string(1100, ' ') + "</x>");
  ASSERT_EQ(analysis.processed, 0);
  EXPECT_TRUE(has(analysis.dump, "\nMin Nb Attributes per element : N/A\n"));
  EXPECT_TRUE(has(analysis.dump, "\nMin content size : N/A\n"));
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
  // Both are the first rows of their tables.
  EXPECT_TRUE(has(blocks.attribute, formatRow("m1", "_AttributesMin", "Help on Attribute minimum", "&nbsp;",
                                              "Min Attributes per element", "N/A", "&nbsp;", 1)));
  EXPECT_TRUE(has(blocks.content, formatRow("m1", "_ContentMin", "Help on Minimum Content size", "&nbsp;",
                                            "Minimum Content size", "N/A", "&nbsp;", 1)));
}

TEST(ReportEdges, TopmostValueOnlyAboveThirtyPercent) {
  // v holds a four times and six other values: 3 repeats of 10 values is a
  // largest ratio of exactly 30.00%; with a fifth a (4 of 11, 36.36%) the
  // value is shown, escaped in the report and as it is in the dump.
  const std::string others = "<v>b</v><v>c</v><v>d</v><v>e</v><v>f</v><v>g</v>";
  struct Case {
    int copies;
    bool shown;
  } cases[] = {{4, false}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    const report_golden::Analysis analysis =
        report_golden::analyse("values.xml", "<r>" + repeat("<v>a&amp;&lt;</v>", c.copies) + others + "</r>");
    const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
    const std::string topmost =
        row({"m2", "_ContentDuplication", "Help on Topmost Duplicated Content", "Topmost duplicated content",
             "\"a&amp;&lt;\""});
    EXPECT_EQ(has(blocks.correlation, topmost), c.shown);
    EXPECT_EQ(has(blocks.correlation, "_ContentDuplication'"), c.shown);
    EXPECT_EQ(has(analysis.dump, "Topmost duplicated content : \"a&<\"\n"), c.shown);
    EXPECT_TRUE(has(analysis.dump, c.shown ? "Max content duplication ratio : 36.36%\n"
                                           : "Max content duplication ratio : 30.00%\n"));
  }
}

TEST(ReportEdges, MultiplePartVerdictsAtTheirThresholds) {
  // r's text is cut by empty c elements: every run after the first is one
  // multiple part value, m of them over e start tags.
  struct Case {
    int elements;
    int parts;
    const char* shown;
    const char* comment;
    const char* dumpVerdict;
  } cases[] = {
      {2000, 1, "0.05%", "&nbsp;", "(not significant)"},
      {1000, 1, "0.10%", "(not significant)", "(not significant)"},
      {10, 1, "10.00%", "(significant)", "(significant)"},
      {10, 3, "30.00%", "(questionable)", "(questionable)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string xml =
        "<r>t" + repeat("<c/>t", c.parts) + repeat("<c/>", c.elements - 1 - c.parts) + "</r>";
    const report_golden::Analysis analysis = report_golden::analyse("parts.xml", xml);
    const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
    EXPECT_TRUE(has(blocks.content, row({"m2", "_ContentMultipleParts", "Help on multiple part Content",
                                         "Ratio of multiple part values", c.shown, c.comment})));
    EXPECT_TRUE(has(analysis.dump,
                    std::string("Multiple part values ratio : ") + c.shown + " " + c.dumpVerdict + "\n"));
  }
}

TEST(ReportEdges, CorrelationVerdictsAtTheirThresholds) {
  // Under a text-less r, children with the values x, x (ratio 0.5), x four
  // times (0.75) or x once (0). The mean is taken over r and the children.
  struct Case {
    int halves, threeQuarters, singles;
    const char* shown;
    const char* verdict;
  } cases[] = {
      {2, 0, 7, "10.00%", "(content is somewhat uncorrelated)"},  // 1.0 / 10
      {2, 0, 2, "20.00%", "(content is somewhat correlated)"},    // 1.0 / 5
      {14, 0, 5, "35.00%", "(content is correlated)"},            // 7.0 / 20
      {0, 2, 0, "50.00%", "(content is highly correlated)"},      // 1.5 / 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string xml = "<r>";
    int child = 0;
    auto add = [&](int count, int values) {
      for (int i = 0; i < count; ++i, ++child) {
        const std::string name = testing_support::numbered("c", child);
        xml += repeat("<" + name + ">x</" + name + ">", values);
      }
    };
    add(c.halves, 2);
    add(c.threeQuarters, 4);
    add(c.singles, 1);
    xml += "</r>";
    const report_golden::Analysis analysis = report_golden::analyse("repeats.xml", xml);
    const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
    EXPECT_TRUE(has(blocks.correlation, row({"m2", "_ContentDuplicationMean", "Help on Mean Content Duplication",
                                             "Mean content duplication", c.shown, c.verdict})));
    EXPECT_TRUE(
        has(analysis.dump, std::string("Mean content duplication ratio : ") + c.shown + " " + c.verdict + "\n"));
  }
}

TEST(ReportEdges, VerdictIdsMatchTheAnalysersVerdicts) {
  for (double percent : {0.1, 5.0, 9.99, 10.0, 29.99, 30.0, 75.0})
    EXPECT_EQ(reportString(multiPartVerdictId(percent)), CAppLogic::getMultiPartVerdict(percent)) << percent;
  EXPECT_EQ(multiPartVerdictId(0.0999), 0);
  for (double percent : {0.0, 9.99, 10.0, 19.99, 20.0, 34.99, 35.0, 49.99, 50.0, 100.0})
    EXPECT_EQ(reportString(correlationVerdictId(percent)), CAppLogic::getCorrelationVerdict(percent)) << percent;
}

TEST(ReportEdges, AttributeSpacingIsSignificantAboveOnePercent) {
  // k blanks between two attributes count k - 1; a comment after the
  // document element pads the stream to exactly 1000 bytes.
  struct Case {
    int blanks;
    const char* reportValue;
    const char* dumpLine;
  } cases[] = {
      {11, "&nbsp;not significant", "Nb multiples spaces between attributes : not significant\n"},
      {12, "&nbsp;11 bytes", "Nb multiples spaces between attributes : 11 bytes (1.10% of stream size)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blanks);
    std::string xml = "<r a=\"1\"" + std::string(static_cast<size_t>(c.blanks), ' ') + "b=\"2\"/>";
    xml += "<!--" + std::string(1000 - xml.size() - 7, 'p') + "-->";
    ASSERT_EQ(xml.size(), 1000u);
    const report_golden::Analysis analysis = report_golden::analyse("spaced.xml", xml);
    EXPECT_TRUE(has(analysis.dump, "Stream size : 1000 bytes (full)\n"));
    EXPECT_TRUE(has(analysis.dump, c.dumpLine));
    const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
    EXPECT_TRUE(has(blocks.spacing, row({"m1", "_ContentSpacingWhites", "Help on white spaces in Content",
                                         "White spaces between attributes", c.reportValue})));
  }
}

TEST(ReportEdges, GainRowsFromTheFirstByteGained) {
  // One blank of indentation in 9 bytes already has its share and its gain
  // row; no indentation has neither. Leaf patterns that flattening cannot
  // shorten have no gain figure.
  const Row indentation{"m1", "_ContentSpacingIndentation", "Help on Content Indentation", "Indentation", "1 bytes",
                        "(11.11% of overall stream size)"};
  const Row indentationGain{"m2", "_ContentSpacingIndentationGain", "Help on Content Indentation Gain",
                            "Gain obtained by removing indentation", "11.11%"};
  const Row noIndentation{"m1", "_ContentSpacingIndentation", "Help on Content Indentation", "Indentation", "0 bytes"};
  const Row noPatternGain{"m2", "_PatternGain", "Help on Pattern Gain", "Gain obtained by flattening patterns", "N/A"};
  struct Case {
    const char* xml;
    std::string report_golden::Blocks::*block;
    std::string shown;
    const char* absent;  // a help id the block lacks
  } cases[] = {
      {"<r> x</r>", &report_golden::Blocks::spacing, report_golden::rows({indentation, indentationGain}), nullptr},
      {"<r>x</r>", &report_golden::Blocks::spacing, report_golden::rows({noIndentation}),
       "_ContentSpacingIndentationGain"},
      {"<r><p a=\"1\"/><p a=\"1\"/><p a=\"1\"/><p a=\"1\" b=\"2\"/></r>", &report_golden::Blocks::pattern,
       row(noPatternGain), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const report_golden::Blocks blocks = report_golden::blocksOf(report_golden::analyse("gain.xml", c.xml).html);
    EXPECT_TRUE(has(blocks.*c.block, c.shown)) << blocks.*c.block;
    if (c.absent != nullptr) {
      EXPECT_FALSE(has(blocks.*c.block, c.absent));
    }
  }
}

TEST(ReportEdges, SixLevelsAllInTheReportFourInTheDump) {
  const report_golden::Analysis analysis =
      report_golden::analyse("deep.xml", "<a><b><c><d><e><f/></e></d></c></b></a>");
  EXPECT_TRUE(has(analysis.dump, "Ratio of elements of depth 4 : 1 / 6 (16.67%)\n  <d>\n\n-- Struct-only dump"));
  EXPECT_FALSE(has(analysis.dump, "depth 5"));
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
  EXPECT_TRUE(has(blocks.depth, row({"m1", "_DepthElement", "Help on Element depth", "Total elements at depth 6",
                                     "1 / 6", "(16.67%)"}) +
                                    row({"m1", "_DepthElementListing", "Help on Element listing",
                                         "&nbsp;&nbsp;&lt;f&gt; ", "&nbsp;"})));
  EXPECT_EQ(blocks.depthChart,
            formatChartCall({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, "Depth histogram chart"));
}

TEST(ReportEdges, NameOfSeveralNodesIsListedOncePerNode) {
  const report_golden::Analysis analysis = report_golden::analyse("names.xml", "<r><aa><n/></aa><bb><n/></bb></r>");
  EXPECT_TRUE(has(analysis.dump, "   (r,n,n)\n"));
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
  EXPECT_TRUE(has(blocks.naming, row({"m2", "_NamingElementListing", "Help on Nodename Naming",
                                      "&nbsp;&nbsp;(r, n, n)", "&nbsp;"})));
}

TEST(ReportEdges, CumulatedGainBeyondTheStreamHasNoFactor) {
  // 26 bytes; the name (10 bytes, written twice) reduces to 1 byte: 18
  // bytes of naming gain; flattening the one-element pattern saves the end
  // tag's 10 bytes once more: 28 bytes gained, 107.69%, new size -2.
  const report_golden::Analysis analysis = report_golden::analyse("long.xml", "<abcdefghij>x</abcdefghij>");
  EXPECT_TRUE(has(analysis.dump, "\n--> CUMULATED GAIN ON OVERALL STREAM SIZE : 107.69% (a factor of x N/A, which "
                                 "is -2 bytes instead of 26 bytes)\n"));
}

TEST(ReportEdges, AnalyserThatNeverProcessedAnything) {
  testing_support::TempDir dir;
  testing_support::ScopedWorkingDirectory cwd(dir.path());
  CAppLogic analyser;
  const report_golden::Analysis analysis = report_golden::reportsOf(analyser, "never.xml");
  EXPECT_EQ(analysis.dump,
            "\n\n\n"
            "-------- Statistical dump for ()--------\n\n"
            "Stream size : 0 bytes (portion only)\n"
            "\n\n");
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);
  EXPECT_EQ(blocks.dump, report_golden::dumpBlock(""));
  EXPECT_TRUE(has(blocks.naming, "Gain obtained by reducing nodename sizes</td><td class=\"m2\">N/A</td>"));
}

// What dumpPatternHtml writes for the subtree of root.
std::string patternLines(CElement* root, int32_t depth) {
  std::FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  std::string text;
  {
    CReportFile file(stream);
    dumpPatternHtml(file, root, depth);
    std::fflush(stream);
    std::rewind(stream);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  }
  return text;
}

TEST(ReportEdges, StructureDumpOfADeepChain) {
  // Far deeper than a recursive dump could go; only three elements are
  // marked. Indentation follows the depth up to 259 blanks.
  CElement root(nullptr, nullptr, "");
  CElement* element = &root;
  CElement* third = nullptr;
  for (int level = 1; level <= 200000; ++level) {
    element = element->addChild("e");
    if (level == 3) third = element;
    if (level == 259) element->setMarked(1);
  }
  third->setMarked(1);
  third->addAttribute("k", "1", nullptr, 1, 1, 0, 0);
  element->setMarked(1);
  element->setValueKind(6);
  EXPECT_EQ(patternLines(&root, 0), "   &lt;e k(=number)&gt;\n" + std::string(259, ' ') + "&lt;e&gt;\n" +
                                        std::string(259, ' ') + "&lt;e(=url)&gt;\n");
  EXPECT_EQ(patternLines(third, 1), " &lt;e k(=number)&gt;\n" + std::string(257, ' ') + "&lt;e&gt;\n" +
                                        std::string(259, ' ') + "&lt;e(=url)&gt;\n");
  EXPECT_EQ(patternLines(nullptr, 0), "");
}

}  // namespace
