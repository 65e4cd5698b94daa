// The depth and naming tables: their figures, a row per level or name
// length with its listing row, and the bars of their charts.
#include <string>

#include "analyser/app_logic.h"
#include "report/gain_figures.h"
#include "report/report_listings.h"
#include "report/report_section_rows.h"
#include "report/report_sections.h"
#include "report/text_format.h"

using namespace report_rows;

void writeDepthTable(CReportFile& file, const CAppLogic& analyser, ChartSeries& chart) {
  const std::string& decimal = reportString(kDecimalFormat);
  const int64_t elements = analyser.getNbTotalElements();
  // The deepest level bounds both the loop and the listing, so the two must use the same value.
  const int32_t levels = analyser.getDepthMax();

  writeStatRow(file, kFirstClass, "_DepthMax", 142, reportString(143),
               formatText(reportString(kCountFormat), levels), kSpace, 1);
  // The mean is raised by one before it is shown, in line with the rows below, which number levels
  // from 1: a mean of 2.5 appears as 3.5.
  writeStatRow(file, kSecondClass, "_DepthMean", 144, reportString(145),
               formatText(decimal, analyser.getDepthMean() + 1));
  writeStatRow(file, kFirstClass, "_DepthStdDev", 146, reportString(147),
               formatText(decimal, analyser.getDepthStdDev()));

  // Gathered once before the loop. The result has levels + 1 slots, so every level from 1 to the
  // deepest is a valid index.
  const std::vector<std::vector<CElement*>> listed = elementsByLevel(analyser.getRoot(), levels);
  for (int32_t level = 1; level <= levels; ++level) {
    const int64_t count = analyser.getDepthCount(level);
    // Each level gets a bar, even with a count of 0, so the chart has no gaps. Points are appended
    // to whatever the caller's series already holds.
    chart.push_back({level, count});
    // The figures row and its listing row share one class, so the pair looks like a single band of
    // the table.
    const std::string_view rowClass = parityClass(level);
    writeStatRow(file, rowClass, "_DepthElement", 148, formatText(reportString(149), level),
                 formatText(reportString(kRatioFormat), count, elements),
                 elements >= 1 ? formatText(reportString(kShareFormat), percentOf(count, elements))
                               : std::string(kSpace));
    // A level with nothing to list keeps its figures row and gets no listing row.
    if (count <= 0 || listed[static_cast<size_t>(level)].empty()) continue;
    std::string label = "&nbsp;&nbsp;";
    for (const CElement* element : listed[static_cast<size_t>(level)]) {
      // The angle brackets are written as entities so that the browser shows them instead of
      // reading a tag. An element without a name appears as an empty pair.
      label += "&lt;";
      if (element->getName() != nullptr) label += element->getName();
      label += "&gt; ";
    }
    writeStatRow(file, rowClass, "_DepthElementListing", 151, label, kSpace);
  }
}

void writeNamingTable(CReportFile& file, const CAppLogic& analyser, ChartSeries& chart) {
  const std::string& bytes = reportString(kBytesFormat);
  const int32_t longest = analyser.getNamingMax();

  writeStatRow(file, kFirstClass, "_NamingMin", 156, reportString(157),
               formatText(bytes, analyser.getNamingMin()), kSpace, 1);
  writeStatRow(file, kSecondClass, "_NamingMax", 158, reportString(159), formatText(bytes, longest));
  writeStatRow(file, kFirstClass, "_NamingMean", 160, reportString(161),
               formatText(reportString(kDecimalBytesFormat), analyser.getNamingMean()));
  writeStatRow(file, kSecondClass, "_NamingStdDev", 162, reportString(163),
               formatText(reportString(kDecimalFormat), analyser.getNamingStdDev()));

  const int64_t total = analyser.getNamingTotalSize();
  // With no names at all the total is 0; dividing by 1 instead keeps the shares defined.
  const int64_t divisor = total != 0 ? total : 1;
  const std::vector<std::vector<const char*>> listed = namesByLength(analyser.getRoot(), longest);
  // Lengths run from 1 without gaps, so a length that no name has still gets a row and a bar, with
  // a blank comment. When the longest is 0 the loop does nothing.
  for (int32_t length = 1; length <= longest; ++length) {
    const int64_t count = analyser.getNamingCount(length);
    chart.push_back({length, count});
    const std::string_view rowClass = parityClass(length);
    // The share is by bytes, not by number of names: if names of this length take 30 of 120 bytes
    // in total, the comment gives 25 percent.
    const int64_t nameBytes = analyser.getNamingBytes(length);
    writeStatRow(file, rowClass, "_NamingElement", 169, formatText(reportString(170), length),
                 formatText(reportString(171), count),
                 count >= 1 ? formatText(reportString(172), nameBytes, percentOf(nameBytes, divisor))
                            : std::string(kSpace));
    const std::vector<const char*>& names = listed[static_cast<size_t>(length)];
    if (names.empty()) continue;
    writeStatRow(file, rowClass, "_NamingElementListing", 173,
                 "&nbsp;&nbsp;(" + joinTexts(names, ", ") + ")", kSpace);
  }

  writeStatRow(file, kFirstClass, "_NamingTotalSize", 164, reportString(165), formatText(bytes, total));
  // The saving is measured against the whole stream, not against the bytes of the names: 200 bytes
  // saved in a stream of 1000 give 20 percent.
  const CGainFigures gains = computeGainFigures(analyser);
  const int64_t streamSize = analyser.getStreamSize();
  // The stream size is a divisor and the reduced size is printed as the comment, so both must be
  // at least 1; otherwise the row says N/A.
  if (gains.reducedSize >= 1 && streamSize >= 1)
    writeStatRow(file, kSecondClass, "_NamingGain", 166, reportString(167),
                 formatText(reportString(kPercentFormat), percentOf(gains.namingSaved, streamSize)),
                 formatText(reportString(168), gains.reducedSize));
  else
    writeStatRow(file, kSecondClass, "_NamingGain", 166, reportString(167), reportString(kNotAvailable));
}
