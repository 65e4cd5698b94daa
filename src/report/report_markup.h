// The markup shared by every table of the HTML report: the statistics row,
// the spacer row, the chart-link row, the bar-chart call and HTML escaping.
// Every piece is built whole in a std::string, whatever its length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CReportFile;

// Opening and closing of every statistics table.
inline constexpr std::string_view kTableOpen = "<table width=\"687\" border=\"0\" class=\"dump\">";
inline constexpr std::string_view kTableClose = "</table>";

// The text with "&", "<", ">" and the double quote replaced by entities.
std::string escapeHtml(std::string_view text);

// One statistics row: the help link "?" to block `helpId` with tooltip
// `helpTitle`, then the four data cells `cell`, `label`, `value` and
// `comment` of class `rowClass`. Only a first row (firstRow != 0) carries the
// cell widths. Cell contents are markup and go in unchanged.
std::string formatRow(std::string_view rowClass, std::string_view helpId,
                      std::string_view helpTitle, std::string_view cell,
                      std::string_view label, std::string_view value,
                      std::string_view comment, int firstRow);

// The row of five empty "m1" cells written after the per-level and the
// per-size rows.
const std::string& spacerRow();

// Writes the row whose label is the link that opens the hidden chart block
// `blockId`, with the tooltip `helpTitle` and the text `linkText`.
void writeChartLinkRow(CReportFile& file, std::string_view blockId, std::string_view helpTitle,
                       std::string_view linkText);

// One bar of a chart: its position on the horizontal axis (the label) and
// its value (the height).
struct ChartBar {
  long position;
  long value;
};
using ChartSeries = std::vector<ChartBar>;

// The script element that draws `series` with the page's showChart_Max,
// captioned `title`. A single bar still yields a one-element array; an
// empty series yields two empty arrays, which draw nothing.
std::string formatChartCall(const ChartSeries& series, std::string_view title);
void writeChartCall(CReportFile& file, const ChartSeries& series, std::string_view title);
