/*
 * Builds the report's repeated HTML pieces as strings. formatRow, spacerRow and formatChartCall
 * only return text, while writeChartLinkRow and writeChartCall pass theirs on to a CReportFile.
 * Arguments are inserted as given, and none of the other functions here calls escapeHtml, so a
 * caller with plain text has to escape it before passing it in.
 */
#include "report/report_markup.h"

#include "report/report_file.h"
#include "report/text_format.h"

namespace {

// The class attribute follows width with no separator, so width must be empty or a whole attribute
// ending in a blank.
void appendCell(std::string& row, std::string_view width, std::string_view rowClass,
                std::string_view content) {
  row += "<td ";
  row += width;
  row += "class=\"";
  row += rowClass;
  row += "\">";
  row += content;
  row += "</td>";
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    text += items[i];
  }
  return text;
}

}  // namespace

// Works in one pass and does not recognise existing entities, so it must be applied once only: a
// second pass turns "&amp;" into "&amp;amp;". Single quotes stay as they are.
std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

std::string formatRow(std::string_view rowClass, std::string_view helpId,
                      std::string_view helpTitle, std::string_view cell,
                      std::string_view label, std::string_view value,
                      std::string_view comment, int firstRow) {
  const bool first = firstRow != 0;
  std::string row;
  row.reserve(200 + helpId.size() + helpTitle.size() + cell.size() + label.size() +
              value.size() + comment.size());
  row += "<tr><td><a href=\"javascript:showhelper('";
  row += helpId;
  row += "')\" title=\"";
  row += helpTitle;
  row += "\" class=\"link\">?</a></td>";
  // The four widths add up to 100 percent (9 + 41 + 18 + 32); the help cell has none. Change them
  // together.
  appendCell(row, first ? "width=\"9%\" " : "", rowClass, cell);
  appendCell(row, first ? "width=\"41%\" " : "", rowClass, label);
  appendCell(row, first ? "width=\"18%\" " : "", rowClass, value);
  appendCell(row, first ? "width=\"32%\" " : "", rowClass, comment);
  row += "</tr>";
  return row;
}

const std::string& spacerRow() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Five cells match formatRow's help cell plus four data cells.
  static const std::string row = [] {
    std::string text = "<tr>";
    for (int i = 0; i < 5; ++i) text += "<td class=\"m1\">&nbsp;</td>";
    return text + "</tr>";
  }();
  return row;
}

void writeChartLinkRow(CReportFile& file, std::string_view blockId, std::string_view helpTitle,
                       std::string_view linkText) {
  std::string link = "<a href=\"javascript:showhelper('";
  link += blockId;
  link += "')\" title=\"";
  link += helpTitle;
  link += "\" class=\"link\">";
  link += linkText;
  link += "</a>";
  file.writeRow("m1", blockId, helpTitle, "&nbsp;", link, "&nbsp;", "&nbsp;", 0);
}

std::string formatChartCall(const ChartSeries& series, std::string_view title) {
  std::vector<std::string> values;
  std::vector<std::string> labels;
  for (const ChartBar& bar : series) {
    values.push_back(formatText("%ld", bar.value));
    // The label is a quoted string padded to two digits: position 3 gives "03", 123 stays "123".
    labels.push_back(formatText("\"%02ld\"", bar.position));
  }
  std::string script = "<script language=\"javascript\">var tabheight=120;var tabdata=";
  // new Array(n) with one number would make an empty array of length n, so a
  // single value is stored into a one-element array instead.
  if (values.size() == 1) {
    script += "new Array(1);tabdata[0]=" + values.front() + ";";
  } else {
    script += "new Array(" + joined(values) + ");";
  }
  // No special case is needed for one label: it is a string, which new Array stores as an element
  // instead of taking it as a length.
  script += "var tabtips=new Array(" + joined(labels) + ");";
  script += "showChart_Max(\"<p class='m1'>";
  script += title;
  script += "</p>\",tabheight,\"#4488DD\",tabdata,tabtips);</script>";
  return script;
}

void writeChartCall(CReportFile& file, const ChartSeries& series, std::string_view title) {
  file.writeString(formatChartCall(series, title));
}
