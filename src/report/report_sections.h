// The generated blocks of the HTML report: the rows of every statistics
// table, the lines of the structure dump and the data of the two charts.
//
// The frame (html_report.cpp) owns everything around them: the templates,
// each table's opening and closing, the dump's <pre> wrapper, the spacer and
// chart-link rows after the depth and naming rows, and the chart calls. A
// section writes only its own rows (the first one with firstRow set) or
// lines into `file`, and reads the analyser's figures through its accessors.
#pragma once

#include "report/report_markup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CAppLogic;
class CElement;
class CReportFile;

// Rows of the General table (stream size, lines, element, attribute,
// comment, CDATA, processing-instruction and namespace counts).
void writeGeneralTable(CReportFile& file, const CAppLogic& analyser);

// Lines of the structure dump of the single pattern (none unless there is
// exactly one), written inside the dump's <pre> block.
void writePatternDump(CReportFile& file, const CAppLogic& analyser);

// Hands `take` one line per marked element of the subtree of node, node at
// `depth`, each child one level deeper: the depth in blanks (at most 259),
// then `open`, the name, "(=kind)" when it has a value kind, then a blank and
// the name (and kind) of each attribute, then `close`. Unmarked elements give
// no line; their children are still visited.
void forEachPatternLine(CElement* node, int32_t depth, std::string_view open, std::string_view close,
                        const std::function<void(const std::string&)>& take);

// Writes one line per marked element of the subtree of node, node at
// `depth`, each child one level deeper: the depth in blanks (at most 259),
// then "&lt;", the name, "(=kind)" when it has a value kind, then a blank and
// the name (and kind) of each attribute, then "&gt;" and a line feed.
// Unmarked elements write nothing; their children are still visited.
void dumpPatternHtml(CReportFile& file, CElement* node, int32_t depth);

// Rows of the pattern table.
void writePatternTable(CReportFile& file, const CAppLogic& analyser);

// Rows of the depth table: the three figures, then a row (and a listing row)
// per level. Fills `chart` with one bar per level, in increasing order.
// String ids of the chart captions, under the page's charts and in the JSON.
inline constexpr int kDepthChartCaption = 154;
inline constexpr int kNamingChartCaption = 174;

void writeDepthTable(CReportFile& file, const CAppLogic& analyser, ChartSeries& chart);

// Rows of the naming table: the four figures, a row (and a listing row) per
// name length, then the structure size and naming gain rows. Fills `chart`
// with one bar per name length, in increasing order.
void writeNamingTable(CReportFile& file, const CAppLogic& analyser, ChartSeries& chart);

// Rows of the attribute, namespace, content, correlation and spacing tables.
void writeAttributeTable(CReportFile& file, const CAppLogic& analyser);
void writeNamespaceTable(CReportFile& file, const CAppLogic& analyser);
void writeContentTable(CReportFile& file, const CAppLogic& analyser);
void writeCorrelationTable(CReportFile& file, const CAppLogic& analyser);
void writeSpacingTable(CReportFile& file, const CAppLogic& analyser);

// The string id of the verdict the content table gives a multiple part
// percentage (0 below 0.1: no verdict), and the one the correlation table
// gives a mean content duplication percentage.
int multiPartVerdictId(double percent);
int correlationVerdictId(double percent);
