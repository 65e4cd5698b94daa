// The General table, the structure dump of the pattern, and the pattern,
// attribute and namespace tables.
#include "report/report_sections.h"

#include <algorithm>
#include <string>

#include "analyser/app_logic.h"
#include "model/tree_walk.h"
#include "report/gain_figures.h"
#include "report/report_listings.h"
#include "report/report_section_rows.h"
#include "report/text_format.h"

using namespace report_rows;

namespace {

// Deeper lines keep this many blanks: a pattern nested a million levels deep
// would otherwise give a dump quadratic in its depth.
constexpr int32_t kMaxDumpIndent = 259;

// "(=kind)" for a node with a value kind, nothing otherwise.
void appendKind(std::string& line, const CNode* node) {
  if (node->getValueKind() == 0) return;
  const char* kind = node->getValueKindName();
  line += "(=";
  // A kind without a name gives "(=)"; appending a null pointer to a std::string would be
  // undefined behaviour.
  line += kind != nullptr ? kind : "";
  line += ")";
}

// A node without a name adds nothing, so its line still appears, with only its kind and attributes
// between the brackets.
void appendName(std::string& line, const CNode* node) {
  const char* name = node->getName();
  if (name != nullptr) line += name;
}

}  // namespace

// The row classes alternate by hand, so a row inserted in the middle means swapping the class of
// every row below it. Only the first row passes 1 as firstRow and so carries the column widths.
void writeGeneralTable(CReportFile& file, const CAppLogic& analyser) {
  const int64_t size = analyser.getStreamSize();
  const std::string& count = reportString(kCountFormat);

  writeStatRow(file, kFirstClass, "_StreamSize", 104, reportString(105),
               formatText(reportString(kBytesFormat), size),
               analyser.isFullStream() == 0 ? std::string_view(reportString(106)) : kSpace, 1);

  const int64_t lineFeeds = analyser.getLineFeeds();
  // The last line needs no line feed to count: one line feed in a non-empty stream gives 2 lines.
  // An empty stream has 0 lines, not 1.
  const int64_t lines = size != 0 ? lineFeeds + 1 : lineFeeds;
  writeStatRow(file, kSecondClass, "_NbTotalLines", 108, reportString(109), formatText(count, lines));
  writeStatRow(file, kFirstClass, "_NbTotalElements", 110, reportString(111),
               formatText(count, analyser.getNbTotalElements()));
  writeStatRow(file, kSecondClass, "_NbTotalAttributes", 112, reportString(113),
               formatText(count, analyser.getNbTotalAttributes()));

  const int64_t comments = analyser.getNbTotalComments();
  // The share of the stream is shown only when there are comments and the size is not zero, as a
  // share of an empty stream has no meaning. Both branches yield a std::string, and that temporary
  // lives until writeStatRow returns, long enough for its string_view parameter. The CDATA row
  // below follows the same rule.
  writeStatRow(file, kFirstClass, "_NbTotalComments", 114, reportString(115), formatText(count, comments),
               comments > 0 && size > 0
                   ? formatText(reportString(116), percentOf(analyser.getCommentBytes(), size))
                   : std::string(kSpace));
  const int64_t sections = analyser.getNbTotalCDataSections();
  writeStatRow(file, kSecondClass, "_NbTotalCDATASections", 117, reportString(118),
               formatText(count, sections),
               sections > 0 && size > 0
                   ? formatText(reportString(116), percentOf(analyser.getCDataBytes(), size))
                   : std::string(kSpace));
  writeStatRow(file, kFirstClass, "_NbTotalPInstructions", 119, reportString(120),
               formatText(count, analyser.getNbTotalPInstructions()));
  writeStatRow(file, kSecondClass, "_NbTotalNamespaces", 121, reportString(122),
               formatText(count, analyser.getNbTotalNamespaces()));
}

// Lines are handed over one at a time during the walk, so the whole dump is never held in memory
// here. The string passed to `take` is local to one step; a callback that wants to keep it must
// copy it.
void forEachPatternLine(CElement* node, int32_t depth, std::string_view open, std::string_view close,
                        const std::function<void(const std::string&)>& take) {
  if (node == nullptr) return;
  forEachElement(node, [&](CElement* element, int32_t level) {
    // An unmarked element still counts as a level: with depth 0, a marked grandchild of node below
    // an unmarked child is indented by 2 blanks, not 1.
    if (!element->isMarked()) return;
    // Added in 64 bits, since two int32_t values could overflow. The clamp then keeps a negative
    // sum from turning into a huge size_t; a sum of 300 gives 259 blanks.
    const int64_t indent = static_cast<int64_t>(depth) + level;
    std::string line(static_cast<size_t>(std::clamp<int64_t>(indent, 0, kMaxDumpIndent)), ' ');
    line += open;
    appendName(line, element);
    appendKind(line, element);
    for (const CAttribute* attribute : element->getAttributes()) {
      // The attribute list may hold null entries, which are skipped without leaving a blank.
      if (attribute == nullptr) continue;
      line += ' ';
      appendName(line, attribute);
      appendKind(line, attribute);
    }
    line += close;
    take(line);
  });
}

void dumpPatternHtml(CReportFile& file, CElement* node, int32_t depth) {
  // The brackets are entities so that the browser shows them as text instead of reading a tag. The
  // line feed belongs to the closing string because forEachPatternLine adds none itself.
  forEachPatternLine(node, depth, "&lt;", "&gt;\n", [&](const std::string& line) { file.writeString(line); });
}

void writePatternDump(CReportFile& file, const CAppLogic& analyser) {
  // The walk starts at the root with depth 0, so the indent shows how deep an element lies below
  // the root, up to the limit.
  if (analyser.getDistinctPatterns() == 1) dumpPatternHtml(file, analyser.getRoot(), 0);
}

void writePatternTable(CReportFile& file, const CAppLogic& analyser) {
  const std::string& count = reportString(kCountFormat);
  const std::string& bytes = reportString(kBytesFormat);
  const int64_t streamSize = analyser.getStreamSize();
  const int64_t occurrences = analyser.getPatternOccurences();
  const int64_t size = analyser.getPatternSize();
  const int64_t flattened = analyser.getPatternFlattenSize();
  // With a size of 1000 and a flattened size of 800, saved is 200. It is reported as a share of
  // the pattern size, whereas the gain further down is a share of the whole stream.
  const int64_t saved = size - flattened;
  const int64_t gain = patternGain(occurrences, size, flattened);

  writeStatRow(file, kFirstClass, "_DistinctPatterns", 126, reportString(127),
               formatText(count, analyser.getDistinctPatterns()), kSpace, 1);
  writeStatRow(file, kSecondClass, "_PatternOccurences", 128, reportString(129), formatText(count, occurrences));
  writeStatRow(file, kFirstClass, "_PatternHeight", 130, reportString(131),
               formatText(reportString(kLinesFormat), analyser.getPatternHeight()));
  writeStatRow(file, kSecondClass, "_PatternSize", 132, reportString(133), formatText(bytes, size));
  writeStatRow(file, kFirstClass, "_PatternFlattenSize", 134, reportString(135), formatText(bytes, flattened),
               size > 0 ? formatText(reportString(138), percentOf(saved, size)) : std::string(kSpace));
  // The gain row is written in both cases, so the table keeps its number of rows. A gain of zero
  // or less, or an empty stream, shows the "not available" text and leaves the comment cell blank.
  if (gain > 0 && streamSize > 0)
    writeStatRow(file, kSecondClass, "_PatternGain", 136, reportString(137),
                 formatText(reportString(kPercentFormat), percentOf(gain, streamSize)), reportString(124));
  else
    writeStatRow(file, kSecondClass, "_PatternGain", 136, reportString(137), reportString(kNotAvailable));
}

void writeAttributeTable(CReportFile& file, const CAppLogic& analyser) {
  const std::string& count = reportString(kCountFormat);
  const std::string& decimal = reportString(kDecimalFormat);
  // The minimum is the one figure here that can be missing, so hasAttributesMin is asked before
  // the value is read.
  writeStatRow(file, kFirstClass, "_AttributesMin", 177, reportString(178),
               analyser.hasAttributesMin() ? formatText(count, analyser.getAttributesMin())
                                           : std::string(reportString(kNotAvailable)),
               kSpace, 1);
  writeStatRow(file, kSecondClass, "_AttributesMax", 179, reportString(180),
               formatText(count, analyser.getAttributesMax()));
  writeStatRow(file, kFirstClass, "_AttributesMean", 181, reportString(182),
               formatText(decimal, analyser.getAttributesMean()));
  writeStatRow(file, kSecondClass, "_AttributesStdDev", 183, reportString(184),
               formatText(decimal, analyser.getAttributesStdDev()));
  // The disorder is scaled by 100 for the percent format: 0.25 is passed as 25.
  writeStatRow(file, kFirstClass, "_AttributesDisorder", 185, reportString(186),
               formatText(reportString(kPercentFormat), analyser.getAttributesDisorder() * 100));
}

void writeNamespaceTable(CReportFile& file, const CAppLogic& analyser) {
  CStringList prefixes;
  analyser.listNamespaces(prefixes);
  // Without namespaces both rows still appear, marked as not available, and the first one still
  // has to set the column widths.
  if (prefixes.size == 0) {
    writeStatRow(file, kFirstClass, "_NamespacesRatio", 187, reportString(188), reportString(kNotAvailable),
                 kSpace, 1);
    writeStatRow(file, kSecondClass, "_NamespacesList", 189, reportString(190), reportString(kNotAvailable));
    return;
  }
  const std::string list = "&nbsp;&nbsp;" + joinPrefixes(prefixes, ", ");
  // The list is released only after its prefixes have been joined into `list`, which owns its
  // text. Nothing below may read `prefixes` again.
  destroyStringList(prefixes);
  writeStatRow(file, kFirstClass, "_NamespacesRatio", 187, reportString(188),
               formatText(reportString(kPercentFormat), analyser.getNamespacesRatio() * 100), kSpace, 1);
  writeStatRow(file, kSecondClass, "_NamespacesList", 189, reportString(190), list);
}
