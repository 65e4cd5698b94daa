// The markup shared by the report's tables, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/report_file.h"
#include "report/report_markup.h"

namespace {

// Runs `write` on a CReportFile over an anonymous temporary stream and
// returns what it wrote.
template <class Write>
std::string writtenBy(Write write) {
  std::FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  std::string text;
  {
    CReportFile file(stream);
    write(file);
    std::fflush(stream);
    std::rewind(stream);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  }
  return text;
}

TEST(ReportMarkup, EscapeHtmlReplacesTheFourMarkupCharacters) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a&b", "a&amp;b"},
      {"<x attr=\"v\">", "&lt;x attr=&quot;v&quot;&gt;"},
      {"&amp;", "&amp;amp;"},
      {"it's", "it's"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeHtml(c.text), c.escaped) << c.text;
}

TEST(ReportMarkup, FirstRowCarriesTheCellWidthsAndLaterRowsDoNot) {
  const std::string first = writtenBy([](CReportFile& file) {
    file.writeRow("m1", "_StreamSize", "Help on Stream Size", "&nbsp;", "Stream Size", "120 bytes",
                  "&nbsp;", 1);
  });
  EXPECT_EQ(first,
            "<tr><td><a href=\"javascript:showhelper('_StreamSize')\" title=\"Help on Stream Size\" "
            "class=\"link\">?</a></td><td width=\"9%\" class=\"m1\">&nbsp;</td>"
            "<td width=\"41%\" class=\"m1\">Stream Size</td><td width=\"18%\" class=\"m1\">120 bytes</td>"
            "<td width=\"32%\" class=\"m1\">&nbsp;</td></tr>");

  const std::string later = writtenBy([](CReportFile& file) {
    file.writeRow("m2", "_NbTotalLines", "Help on Nb total lines", "&nbsp;", "Nb total lines", "7",
                  "(x)", 0);
  });
  EXPECT_EQ(later,
            "<tr><td><a href=\"javascript:showhelper('_NbTotalLines')\" title=\"Help on Nb total lines\" "
            "class=\"link\">?</a></td><td class=\"m2\">&nbsp;</td><td class=\"m2\">Nb total lines</td>"
            "<td class=\"m2\">7</td><td class=\"m2\">(x)</td></tr>");
}

TEST(ReportMarkup, RowsOfAnyLengthAreWrittenWhole) {
  const std::string label(5000, 'n');
  const std::string row = writtenBy([&](CReportFile& file) {
    file.writeRow("m1", "_NamingElementListing", "t", "&nbsp;", label, "&nbsp;", "&nbsp;", 0);
  });
  EXPECT_NE(row.find("<td class=\"m1\">" + label + "</td>"), std::string::npos);
  EXPECT_EQ(row.substr(row.size() - 5), "</tr>");
}

TEST(ReportMarkup, SpacerRowIsFiveEmptyFirstClassCells) {
  EXPECT_EQ(spacerRow(),
            "<tr><td class=\"m1\">&nbsp;</td><td class=\"m1\">&nbsp;</td><td class=\"m1\">&nbsp;</td>"
            "<td class=\"m1\">&nbsp;</td><td class=\"m1\">&nbsp;</td></tr>");
}

TEST(ReportMarkup, ChartLinkRowOpensTheChartBlock) {
  const std::string row = writtenBy([](CReportFile& file) {
    writeChartLinkRow(file, "_DepthChart", "Show histogram", "show depth histogram chart");
  });
  EXPECT_EQ(row,
            "<tr><td><a href=\"javascript:showhelper('_DepthChart')\" title=\"Show histogram\" "
            "class=\"link\">?</a></td><td class=\"m1\">&nbsp;</td><td class=\"m1\">"
            "<a href=\"javascript:showhelper('_DepthChart')\" title=\"Show histogram\" class=\"link\">"
            "show depth histogram chart</a></td><td class=\"m1\">&nbsp;</td>"
            "<td class=\"m1\">&nbsp;</td></tr>");
}

TEST(ReportMarkup, ChartCallHoldsExactlyTheSeries) {
  const std::string head = "<script language=\"javascript\">var tabheight=120;var tabdata=";
  const std::string tail =
      "showChart_Max(\"<p class='m1'>Depth histogram chart</p>\",tabheight,\"#4488DD\",tabdata,"
      "tabtips);</script>";
  struct Case {
    const char* name;
    ChartSeries series;
    std::string arrays;
  } cases[] = {
      {"empty", {}, "new Array();var tabtips=new Array();"},
      // new Array(5) would be five empty slots, not the value 5.
      {"one value", {{1, 5}}, "new Array(1);tabdata[0]=5;var tabtips=new Array(\"01\");"},
      {"several values",
       {{1, 0}, {2, 7}, {10, 123}, {100, 4}},
       "new Array(0,7,123,4);var tabtips=new Array(\"01\",\"02\",\"10\",\"100\");"},
  };
  for (const Case& c : cases) {
    const std::string written = writtenBy(
        [&](CReportFile& file) { writeChartCall(file, c.series, "Depth histogram chart"); });
    EXPECT_EQ(written, head + c.arrays + tail) << c.name;
  }
}

TEST(ReportFile, WritesNothingForEmptyOrNullInput) {
  const std::string text = writtenBy([](CReportFile& file) {
    file.writeText(nullptr);
    file.writeText("");
    file.writeBytes(nullptr, 4);
    file.writeBytes("abc", 0);
    file.writeBytes("abc", -1);
    file.writeString("");
    file.writeBytes("ab\0c", 4);
    file.writeText("d");
  });
  EXPECT_EQ(text, std::string("ab\0cd", 5));
}

TEST(ReportFile, AStreamThatFailedToOpenIsNeverWritten) {
  CReportFile file("/nonexistent-directory/report.stats.html");
  EXPECT_FALSE(file.isOpen());
  EXPECT_NE(file.error(), 0);
  file.writeText("dropped");
  file.writeRow("m1", "a", "b", "c", "d", "e", "f", 1);
  EXPECT_FALSE(file.close());

  CReportFile none(static_cast<const char*>(nullptr));
  EXPECT_FALSE(none.isOpen());
  none.writeString("dropped");
}

}  // namespace
