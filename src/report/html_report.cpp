/*
 * Writes the report on one analysed input as an HTML page, in which numbered templates alternate
 * with generated tables, dumps and charts. The writeHtmlReport overloads fill in the embedded
 * templates and a path derived from the input name, then pass on to writeHtmlReportTo. That opens
 * the target, lets CPageWriter fill it and commits it. A missing template stops the page, and its
 * id travels back into the failure message. The result is 1 for a complete report and 0 with
 * failure set otherwise.
 */
#include "report/html_report.h"

#include "input/input_name.h"

#include "report/report_file.h"
#include "report/report_markup.h"
#include "report/report_name.h"
#include "report/report_sections.h"
#include "report/report_target.h"
#include "report/string_table.h"
#include "report/text_format.h"
#include "report/utf8_text.h"

namespace {

// The pre element keeps the line breaks and spacing of the dump that is written between these two.
constexpr std::string_view kDumpOpen = "<table width=\"687\" border=\"0\" class=\"dump\"><tr><td><pre>";
constexpr std::string_view kDumpClose = "</pre></td></tr></table>";

// String ids of the frame's own texts.
constexpr int kTitleLine = 102;
constexpr int kPageTitle = 226;
constexpr int kDepthChartTitle = 152;
constexpr int kDepthChartLink = 153;
constexpr int kNamingChartTitle = 175;
constexpr int kNamingChartLink = 176;

// Writes the page in its fixed order. Every template is a gate: when one is
// missing, nothing more is written.
class CPageWriter {
 public:
  // Only references are kept, so the file, the analyser and the template source must outlive the
  // writer.
  CPageWriter(CReportFile& file, const CAppLogic& analyser, const TemplateSource& templates)
      : m_file(file), m_analyser(analyser), m_templates(templates) {}

  // Returns 0 when the page is complete, else the id of the missing template.
  int write(const char* inputName) {
    // The page title names the input, so that a browser's tabs tell the
    // reports apart; it follows the character set declaration of 131.
    const std::string shownName = escapeHtml(nameToUtf8(displayInputName(inputName)));
    if (!gate(131)) return m_nMissing;
    m_file.writeString(formatText(reportString(kPageTitle), shownName));
    // The short circuit matters: when 151 is missing, 133 is not tried, so m_nMissing keeps the
    // first missing id.
    if (!gate(151) || !gate(133)) return m_nMissing;
    m_file.writeString(formatText(reportString(kTitleLine), shownName));

    if (!gate(134)) return m_nMissing;
    table(writeGeneralTable);

    if (!gate(135) || !gate(136)) return m_nMissing;
    m_file.writeString(kDumpOpen);
    writePatternDump(m_file, m_analyser);
    m_file.writeString(kDumpClose);

    if (!gate(137)) return m_nMissing;
    table(writePatternTable);

    if (!gate(138)) return m_nMissing;
    // The row writer fills the series while it writes the table, so the table must come before the
    // chart call that reads the series.
    ChartSeries depth;
    chartTable(writeDepthTable, depth, "_DepthChart", kDepthChartTitle, kDepthChartLink);
    if (!gate(142)) return m_nMissing;
    writeChartCall(m_file, depth, reportString(kDepthChartCaption));
    if (!gate(143)) return m_nMissing;

    if (!gate(140)) return m_nMissing;
    // A series of its own, so the depth bars do not end up in the naming chart.
    ChartSeries naming;
    chartTable(writeNamingTable, naming, "_NamingChart", kNamingChartTitle, kNamingChartLink);
    if (!gate(144)) return m_nMissing;
    writeChartCall(m_file, naming, reportString(kNamingChartCaption));
    if (!gate(145)) return m_nMissing;

    if (!gate(146)) return m_nMissing;
    table(writeAttributeTable);
    if (!gate(147)) return m_nMissing;
    table(writeNamespaceTable);
    if (!gate(148)) return m_nMissing;
    table(writeContentTable);
    if (!gate(149)) return m_nMissing;
    table(writeCorrelationTable);
    if (!gate(150)) return m_nMissing;
    table(writeSpacingTable);

    // Nothing follows the last template, so the result needs no test: m_nMissing is now either 0
    // or 132.
    gate(132);
    return m_nMissing;
  }

 private:
  // Callers must stop as soon as this returns false; a later miss would overwrite the id.
  bool gate(int id) {
    if (writeTemplate(m_file, id, m_templates)) return true;
    m_nMissing = id;
    return false;
  }

  void table(void (*rows)(CReportFile&, const CAppLogic&)) {
    m_file.writeString(kTableOpen);
    rows(m_file, m_analyser);
    m_file.writeString(kTableClose);
  }

  // A table whose rows also give a chart's bars; it ends with the spacer row
  // and the row whose link opens the chart's block.
  void chartTable(void (*rows)(CReportFile&, const CAppLogic&, ChartSeries&), ChartSeries& chart,
                  std::string_view blockId, int titleId, int linkId) {
    m_file.writeString(kTableOpen);
    // One pass over the rows serves both the table and the chart, so the two show the same data.
    rows(m_file, m_analyser, chart);
    m_file.writeString(spacerRow());
    writeChartLinkRow(m_file, blockId, reportString(titleId), reportString(linkId));
    m_file.writeString(kTableClose);
  }

  CReportFile& m_file;
  const CAppLogic& m_analyser;
  const TemplateSource& m_templates;
  // 0 means nothing is missing, so no template may have the id 0.
  int m_nMissing = 0;
};

}  // namespace

int writeHtmlReport(const CAppLogic& analyser, const char* inputName, std::string& failure) {
  return writeHtmlReport(analyser, inputName, findEmbeddedTemplate, failure);
}

int writeHtmlReport(const CAppLogic& analyser, const char* inputName, const TemplateSource& templates,
                    std::string& failure) {
  // Null and empty names are turned away before a path is derived from them and before any file is
  // opened.
  if (inputName == nullptr || *inputName == '\0') {
    failure = "no input name to name the report after";
    return 0;
  }
  return writeHtmlReportTo(analyser, inputName, reportFileName(inputName), templates, failure);
}

int writeHtmlReportTo(const CAppLogic& analyser, const char* inputName, const std::string& reportPath,
                      const TemplateSource& templates, std::string& failure) {
  CReportTarget target(reportPath);
  // The escaped path is for messages only; the target itself was given the path unchanged.
  const std::string shownPath = escapeControlCharacters(target.path());
  if (!target.isOpen()) {
    failure = "cannot write report " + shownPath + ": " + writeErrorText(target.error());
    return 0;
  }
  const int missing = CPageWriter(target.file(), analyser, templates).write(inputName);
  // The commit comes before the test for a missing template, so a page that was cut short is
  // committed too. If both go wrong, the write error is the one reported.
  if (!target.commit()) {
    failure = "cannot write report " + shownPath + ": " + writeErrorText(target.error());
    return 0;
  }
  if (missing != 0) {
    failure = "report " + shownPath + " is cut short: template " + std::to_string(missing) + " is missing";
    return 0;
  }
  return 1;
}
