// quarvel-diff.html: the comparison of two runs as a page in the style of
// the batch index: the summary, the changed paths (the unchanged ones
// behind a toggle), the byte totals, the names whose bytes moved, the
// inputs. Every name and value is escaped; the page loads nothing.
#include <cmath>
#include <cstdio>
#include <string>

#include "report/report_markup.h"
#include "report/run_diff.h"
#include "report/template_store.h"
#include "report/utf8_text.h"

namespace {

// Template ids of the markup that opens and closes the page; formatDiffPage puts the tables
// between them.
constexpr int kDiffHead = 165;
constexpr int kDiffEnd = 166;

// The conversion runs first and the escaping last, so the escaped text is exactly what goes into
// the page.
std::string shown(std::string_view text) { return escapeHtml(nameToUtf8(text)); }

// Gives the unsigned text of a figure, used for data-value attributes as well as for visible
// cells.
std::string numberText(double value, bool whole) { return figureText(value, whole, false); }

// A number cell that sorts by its value; empty where there is none.
std::string numberCell(const std::optional<double>& value, bool whole) {
  if (!value) return "<td class=\"number\" data-value=\"\"></td>";
  return "<td class=\"number\" data-value=\"" + numberText(*value, whole) + "\">" + numberText(*value, whole) + "</td>";
}

// Needs both sides: with one missing, the cell stays empty instead of counting the absent side as
// 0. For 40 and 25 the difference is -15, written through numberText for sorting and signedFigure
// for display.
std::string differenceCell(const std::optional<double>& before, const std::optional<double>& after, bool whole) {
  if (!before || !after) return "<td class=\"number\" data-value=\"\"></td>";
  const double moved = *after - *before;
  return "<td class=\"number\" data-value=\"" + numberText(moved, whole) + "\">" + signedFigure(moved, whole) + "</td>";
}

// The change is relative to the old value: 200 to 250 gives 50 * 100 / 200 = 25. An old value of 0
// has no percentage and would divide by zero, so the cell stays empty.
std::string percentCell(const std::optional<double>& before, const std::optional<double>& after) {
  if (!before || !after || *before == 0) return "<td class=\"number\" data-value=\"\"></td>";
  const double percent = (*after - *before) * 100 / *before;
  return "<td class=\"number\" data-value=\"" + numberText(percent, false) + "\">" + signedFigure(percent, false) +
         "%</td>";
}

// The label goes in unescaped, so callers must pass text that is already valid markup. The numeric
// flag should match the cells below, which carry their number in data-value.
std::string header(const char* label, bool numeric) {
  return std::string("<th scope=\"col\"") + (numeric ? " data-type=\"number\"" : "") + "><button type=\"button\">" +
         label + "</button></th>";
}

// The member pointer chooses which count to read, so one function serves documents and
// occurrences. A null path gives no value, which the number and difference cells turn into empty
// ones.
std::optional<double> countOf(const CRunPath* path, int64_t CRunPath::*member) {
  if (path == nullptr) return std::nullopt;
  return static_cast<double>(path->*member);
}

// Label and value are inserted as they are; formatDiffPage passes the run operands through shown()
// before they get here.
std::string summaryRow(const std::string& label, const std::string& value) {
  return "<tr><th scope=\"row\">" + label + "</th><td>" + value + "</td></tr>\n";
}

std::string counted(int64_t added, int64_t removed, int64_t changed, int64_t same) {
  return std::to_string(added) + " added, " + std::to_string(removed) + " removed, " + std::to_string(changed) +
         " changed, " + std::to_string(same) + " unchanged";
}

// Writes a row for every path, the unchanged ones included, which formatDiffJson leaves out. The
// checkbox id and the row class "unchanged" are the hooks for hiding and showing them, so they
// must be kept in step with whatever uses them.
void writePaths(const CRunDiff& diff, std::string& page) {
  page += "<h2>Structure</h2>\n<p><label><input type=\"checkbox\" id=\"showUnchanged\"> show the " +
          std::to_string(diff.pathsSame) + " unchanged paths</label></p>\n";
  page += "<table class=\"diff\" id=\"paths\">\n<thead>\n<tr>" + header("Path", false) + header("Change", false) +
          header("What changed", false) + header("Documents, old", true) + header("Documents, new", true) +
          header("Documents, difference", true) + header("Occurrences, old", true) +
          header("Occurrences, new", true) + header("Occurrences, difference", true) +
          "</tr>\n</thead>\n<tbody>\n";
  // data-order numbers the rows from 0 in the order of diff.paths, so the original order can be
  // restored after sorting by a column.
  size_t order = 0;
  for (const CPathDiff& entry : diff.paths) {
    const char* kind = kindName(entry.kind);
    std::string changes;
    // The separator goes in front of each change once there is text before it, so two changes a
    // and b read "a; b" with nothing trailing.
    for (const std::string& change : entry.changes) changes += (changes.empty() ? "" : "; ") + shown(change);
    const auto documentsBefore = countOf(entry.oldPath, &CRunPath::documents);
    const auto documentsAfter = countOf(entry.newPath, &CRunPath::documents);
    const auto occurrencesBefore = countOf(entry.oldPath, &CRunPath::occurrences);
    const auto occurrencesAfter = countOf(entry.newPath, &CRunPath::occurrences);
    // The kind's name is both the class and the text of its cell, so renaming a kind also changes
    // the class that styles have to match.
    page += "<tr data-order=\"" + std::to_string(order++) + "\"" +
            (entry.kind == DiffKind::kSame ? " class=\"unchanged\"" : "") + "><td>" + shown(entry.path()) +
            "</td><td class=\"" + kind + "\">" + kind + "</td><td>" + changes + "</td>" +
            numberCell(documentsBefore, true) + numberCell(documentsAfter, true) +
            differenceCell(documentsBefore, documentsAfter, true) + numberCell(occurrencesBefore, true) +
            numberCell(occurrencesAfter, true) + differenceCell(occurrencesBefore, occurrencesAfter, true) +
            "</tr>\n";
  }
  page += "</tbody>\n</table>\n";
}

// Writes two tables, the totals and then the names. Both are formatted as whole numbers, the
// totals without regard to figure.whole.
void writeBytes(const CRunDiff& diff, std::string& page) {
  page += "<h2>Bytes</h2>\n<table class=\"diff\" id=\"bytes\">\n<thead>\n<tr>" + header("Figure", false) +
          header("Old", true) + header("New", true) + header("Difference", true) + header("Difference, %", true) +
          "</tr>\n</thead>\n<tbody>\n";
  size_t order = 0;
  for (const CFigureDiff& figure : diff.totals)
    page += "<tr data-order=\"" + std::to_string(order++) + "\"><td>" + shown(figure.label) + "</td>" +
            numberCell(figure.oldValue, true) + numberCell(figure.newValue, true) +
            differenceCell(figure.oldValue, figure.newValue, true) + percentCell(figure.oldValue, figure.newValue) +
            "</tr>\n";
  page += "</tbody>\n</table>\n";
  page += "<h2>Names whose bytes moved</h2>\n";
  // Without names a short paragraph replaces the table and the function ends here, so anything
  // added after the names table would be skipped in this case.
  if (diff.names.empty()) {
    page += "<p>None.</p>\n";
    return;
  }
  page += "<table class=\"diff\" id=\"names\">\n<thead>\n<tr>" + header("Name", false) + header("Bytes, old", true) +
          header("Bytes, new", true) + header("Difference", true) + header("Difference, %", true) +
          "</tr>\n</thead>\n<tbody>\n";
  // The row numbers start again at 0, as each table is ordered on its own.
  order = 0;
  for (const CNameDiff& name : diff.names) {
    // Byte counts are plain numbers here, so both sides have a value and the difference cell is
    // filled even for a new or vanished name.
    const std::optional<double> before = static_cast<double>(name.oldBytes), after = static_cast<double>(name.newBytes);
    // A count of 0 marks the side where the name is absent. From 0 to 120 the name is marked new
    // and has no percentage; from 120 to 0 it is marked gone, at -100 percent.
    const char* state = name.oldBytes == 0 ? " <span class=\"added\">(new)</span>"
                        : name.newBytes == 0 ? " <span class=\"removed\">(gone)</span>"
                                             : "";
    page += "<tr data-order=\"" + std::to_string(order++) + "\"><td>" + shown(name.name) + state + "</td>" +
            numberCell(before, true) + numberCell(after, true) + differenceCell(before, after, true) +
            percentCell(before, after) + "</tr>\n";
  }
  page += "</tbody>\n</table>\n";
}

void writeInputs(const CRunDiff& diff, std::string& page) {
  page += "<h2>Inputs</h2>\n<table class=\"diff\" id=\"inputs\">\n<thead>\n<tr>" + header("Input", false) +
          header("Change", false) + header("Status, old", false) + header("Status, new", false) +
          header("Figures that moved (old, new, difference)", false) + header("Largest change", true) +
          "</tr>\n</thead>\n<tbody>\n";
  size_t order = 0;
  for (const CInputDiff& entry : diff.inputs) {
    const char* kind = kindName(entry.kind);
    // An input that one run lacks gets an empty status cell on that side.
    auto statusCell = [](const CRunInputFacts* input) {
      if (input == nullptr) return std::string("<td></td>");
      // rfind with position 0 can match only at the start, so this is a prefix test: a status that
      // merely contains "failed" further on does not count.
      const bool failed = input->status.rfind("failed", 0) == 0;
      return std::string(failed ? "<td class=\"failed\">" : "<td>") + shown(input->status) + "</td>";
    };
    std::string moved;
    // Only changed inputs list their figures; for the other kinds the cell stays empty.
    if (entry.kind == DiffKind::kChanged)
      for (const CFigureDiff& figure : entry.figures) {
        if (!figure.moved()) continue;
        if (!moved.empty()) moved += "<br>";
        // A side without a value reads N/A, and the difference after it is then left out. A whole
        // figure going from 10 to 14 lists 10, 14 and the signed difference 4.
        auto value = [&](const std::optional<double>& v) { return v ? numberText(*v, figure.whole) : std::string("N/A"); };
        moved += shown(figure.label) + ": " + value(figure.oldValue) + ", " + value(figure.newValue);
        if (figure.oldValue && figure.newValue)
          moved += ", " + signedFigure(*figure.newValue - *figure.oldValue, figure.whole);
      }
    // entry.change is a fraction, so 0.25 is shown as 25%. Each row carries the number in
    // data-value for sorting, but only changed inputs show it.
    page += "<tr data-order=\"" + std::to_string(order++) + "\"><td>" + shown(entry.name()) + "</td><td class=\"" +
            kind + "\">" + kind + "</td>" + statusCell(entry.oldInput) + statusCell(entry.newInput) + "<td>" + moved +
            "</td><td class=\"number\" data-value=\"" + numberText(entry.change * 100, false) + "\">" +
            (entry.kind == DiffKind::kChanged ? numberText(entry.change * 100, false) + "%" : "") + "</td></tr>\n";
  }
  page += "</tbody>\n</table>\n";
}

}  // namespace

// The page is built as one string from front to back: head template, summary, the three sections,
// end template. The sections only append, so their call order is their order on the page.
std::string formatDiffPage(const CRunDiff& diff, const CRunFacts& oldRun, const CRunFacts& newRun) {
  std::string page(findEmbeddedTemplate(kDiffHead).bytes);
  page += "<table class=\"diff\" id=\"summary\">\n<tbody>\n";
  page += summaryRow("Old run", shown(oldRun.operand) + " (" + std::to_string(oldRun.documents) + " documents merged)");
  page += summaryRow("New run", shown(newRun.operand) + " (" + std::to_string(newRun.documents) + " documents merged)");
  page += summaryRow("Paths", counted(diff.pathsAdded, diff.pathsRemoved, diff.pathsChanged, diff.pathsSame));
  page += summaryRow("Inputs", counted(diff.inputsAdded, diff.inputsRemoved, diff.inputsChanged, diff.inputsSame));
  // The verdict uses the same differs() call as the "differs" field of the JSON, so the two
  // outputs agree.
  page += summaryRow("Verdict", diff.differs() ? "the runs differ" : "nothing differs");
  page += "</tbody>\n</table>\n";
  writePaths(diff, page);
  writeBytes(diff, page);
  writeInputs(diff, page);
  page += findEmbeddedTemplate(kDiffEnd).bytes;
  return page;
}
