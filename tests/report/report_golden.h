// Runs whole analyses for the report tests and takes the generated parts of
// their output apart: the text dump as the log holds it, and the blocks that
// the HTML report writes between its fixed templates.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analyser/app_logic.h"
#include "model/value_classification.h"
#include "report/html_report.h"
#include "report/report_markup.h"
#include "report/report_name.h"
#include "report/statistical_dump.h"
#include "report/template_store.h"
#include "stats/stats_fixture.h"
#include "support/test_support.h"

namespace report_golden {

// The templates in page order.
inline const std::vector<int>& pageOrder() {
  static const std::vector<int> order = {131, 151, 133, 134, 135, 136, 137, 138, 142, 143,
                                         140, 144, 145, 146, 147, 148, 149, 150, 132};
  return order;
}

// The bytes of tests/fixtures/report/<name>.
inline std::string fixture(const std::string& name) {
  return testing_support::readFile(std::string(QUARVEL_FIXTURES) + "/report/" + name);
}

struct Analysis {
  int processed = 0;
  // What writeStatisticalDump gave the log, where tabs read as blanks.
  std::string dump;
  // The HTML report, whole.
  std::string html;
};

// The text dump (log on) and the HTML report of the analyser as it stands,
// written from the current directory; `inputName` names the report.
inline Analysis reportsOf(CAppLogic& analyser, const std::string& inputName) {
  Analysis result;
  result.dump = stats_test::captureLog([&] { writeStatisticalDump(analyser); });
  std::string failure;
  EXPECT_EQ(writeHtmlReport(analyser, inputName.c_str(), failure), 1) << failure;
  result.html = testing_support::readFile(reportFileName(inputName));
  return result;
}

// Writes `xml` as `name` into a fresh directory and, from there, analyses it
// by that bare name with the value-kind generator reset, then writes both
// reports, as the batch driver does.
inline Analysis analyse(const std::string& name, const std::string& xml) {
  testing_support::TempDir dir;
  dir.write(name, xml);
  testing_support::ScopedWorkingDirectory cwd(dir.path());
  CAppLogic analyser;
  resetRandom();
  const int processed = analyser.process(name.c_str());
  Analysis result = reportsOf(analyser, name);
  result.processed = processed;
  return result;
}

// The text that the report holds right before each template, keyed by the
// template's id; key 0 holds what follows the last one.
inline std::map<int, std::string> generatedBlocks(const std::string& html) {
  std::map<int, std::string> blocks;
  size_t at = 0;
  for (int id : pageOrder()) {
    const TemplateLookup found = findEmbeddedTemplate(id);
    const std::string bytes(found.bytes);
    const size_t start = html.find(bytes, at);
    if (start == std::string::npos) {
      ADD_FAILURE() << "template " << id << " is missing or out of order";
      return blocks;
    }
    blocks[id] = html.substr(at, start - at);
    at = start + bytes.size();
  }
  blocks[0] = html.substr(at);
  return blocks;
}

// The generated blocks by what they hold.
struct Blocks {
  std::string title, general, dump, pattern, depth, depthChart, naming, namingChart, attribute, nameSpaces,
      content, correlation, spacing;
};

inline Blocks blocksOf(const std::string& html) {
  std::map<int, std::string> b = generatedBlocks(html);
  for (int empty : {131, 133, 136, 140, 146, 0}) EXPECT_EQ(b[empty], "") << "before template " << empty;
  return {b[134], b[135], b[137], b[138], b[142], b[143], b[144], b[145], b[147], b[148], b[149], b[150], b[132]};
}

// One expected statistics row; the cell before the label is "&nbsp;".
struct Row {
  std::string rowClass, helpId, helpTitle, label, value, comment = "&nbsp;";
};

inline std::string rows(const std::vector<Row>& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    const Row& r = list[i];
    text += formatRow(r.rowClass, r.helpId, r.helpTitle, "&nbsp;", r.label, r.value, r.comment, i == 0 ? 1 : 0);
  }
  return text;
}

// A table: its opening, the rows (the first one flagged) and its closing.
inline std::string table(const std::vector<Row>& list) {
  return std::string(kTableOpen) + rows(list) + std::string(kTableClose);
}

// A chart table: the rows, then the spacer row and the chart-link row.
inline std::string chartTable(const std::vector<Row>& list, const std::string& blockId,
                              const std::string& linkText) {
  const std::string spacer =
      "<tr><td class=\"m1\">&nbsp;</td><td class=\"m1\">&nbsp;</td><td class=\"m1\">&nbsp;</td>"
      "<td class=\"m1\">&nbsp;</td><td class=\"m1\">&nbsp;</td></tr>";
  const std::string link = "<a href=\"javascript:showhelper('" + blockId +
                           "')\" title=\"Show histogram\" class=\"link\">" + linkText + "</a>";
  return std::string(kTableOpen) + rows(list) + spacer +
         formatRow("m1", blockId, "Show histogram", "&nbsp;", link, "&nbsp;", "&nbsp;", 0) +
         std::string(kTableClose);
}

// The structure dump block holding these lines.
inline std::string dumpBlock(const std::string& lines) {
  return "<table width=\"687\" border=\"0\" class=\"dump\"><tr><td><pre>" + lines + "</pre></td></tr></table>";
}

// A dump text as the log holds it: every tab becomes a blank.
inline std::string logged(std::string text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
  return text;
}

}  // namespace report_golden
