// The content, correlation and spacing tables.
#include <string>

#include "analyser/app_logic.h"
#include "report/report_section_rows.h"
#include "report/report_sections.h"
#include "report/text_format.h"
#include "stats/content.h"

using namespace report_rows;

// The string ids of the verdicts, one per band in the bands' order.
int multiPartVerdictId(double percent) {
  // The band's number is the index, so the order here must follow the enumeration. Id 0 means
  // there is no verdict to show, and callers must test for it before looking up a text.
  static constexpr int kIds[] = {0, 202, 203, 204};
  return kIds[static_cast<int>(multiPartBand(percent))];
}

int correlationVerdictId(double percent) {
  // Unlike the table above, every band has a text here, so the result can go straight to
  // reportString().
  static constexpr int kIds[] = {214, 215, 216, 217, 218};
  return kIds[static_cast<int>(correlationBand(percent))];
}

namespace {

// "x / total" with x's share as the comment, or "N/A" when total < 1.
void writeShareRow(CReportFile& file, std::string_view rowClass, std::string_view helpId, int helpTitleId,
                   int labelId, int64_t part, int64_t total) {
  // Returning early keeps a zero total out of the percentage; this row then carries no comment
  // either.
  if (total < 1) {
    writeStatRow(file, rowClass, helpId, helpTitleId, reportString(labelId), reportString(kNotAvailable));
    return;
  }
  writeStatRow(file, rowClass, helpId, helpTitleId, reportString(labelId),
               formatText(reportString(kRatioFormat), part, total),
               formatText(reportString(kShareFormat), percentOf(part, total)));
}

}  // namespace

void writeContentTable(CReportFile& file, const CAppLogic& analyser) {
  const std::string& bytes = reportString(kBytesFormat);
  // Without any content there is no minimum to print, so the flag is asked before the value is
  // used. The trailing 1 is given on the opening row of a table only.
  writeStatRow(file, kFirstClass, "_ContentMin", 191, reportString(192),
               analyser.hasContentMin() ? formatText(bytes, analyser.getContentMin())
                                        : std::string(reportString(kNotAvailable)),
               kSpace, 1);
  writeStatRow(file, kSecondClass, "_ContentMax", 193, reportString(194), formatText(bytes, analyser.getContentMax()));
  writeStatRow(file, kFirstClass, "_ContentMean", 195, reportString(196),
               formatText(reportString(kDecimalBytesFormat), analyser.getContentMean()));
  writeShareRow(file, kSecondClass, "_ContentEmptyElement", 197, 198, analyser.getEmptyElementOccurences(),
                analyser.getNbTotalElements());
  writeShareRow(file, kFirstClass, "_ContentEmptyAttribute", 205, 199, analyser.getEmptyAttributeOccurences(),
                analyser.getNbTotalAttributes());

  // The analyser gives a fraction and both the band and the format work in percent: 0.25 becomes
  // 25.
  const double parts = analyser.getContentMultipleParts() * 100;
  const int verdict = multiPartVerdictId(parts);
  writeStatRow(file, kSecondClass, "_ContentMultipleParts", 200, reportString(201),
               formatText(reportString(kPercentFormat), parts),
               verdict != 0 ? std::string_view(reportString(verdict)) : kSpace);
}

void writeCorrelationTable(CReportFile& file, const CAppLogic& analyser) {
  const std::string& percent = reportString(kPercentFormat);
  // These are fractions too, scaled once here so that the figures, the verdict and the threshold
  // below all use percent. The verdict is chosen from the mean, not from the highest value.
  const double highest = analyser.getContentDuplicationMax() * 100;
  const double mean = analyser.getContentDuplicationMean() * 100;
  writeStatRow(file, kFirstClass, "_ContentDuplicationMax", 206, reportString(207), formatText(percent, highest),
               kSpace, 1);
  writeStatRow(file, kSecondClass, "_ContentDuplicationMean", 208, reportString(209), formatText(percent, mean),
               reportString(correlationVerdictId(mean)));
  writeStatRow(file, kFirstClass, "_ContentDuplicationStdDev", 210, reportString(211),
               formatText(reportString(kDecimalFormat), analyser.getContentDuplicationStdDev() * 100));
  // The duplicated text is shown only above 30 percent: 0.31 gets the extra row, 0.25 does not.
  // Written as a negated comparison, the test also returns when the figure is not a number.
  if (!(highest > 30)) return;

  CStringList values;
  analyser.getTopmostDuplicatedContent(values);
  // The blank stays in place when the list is empty or its first slot is null, so the row is still
  // written.
  std::string value(kSpace);
  if (values.size > 0 && values.data[0] != nullptr)
    value = formatText("\"%s\"", escapeHtml(values.data[0]->str()));
  // The formatted value is a string of its own, so the list can be released before the row is
  // written.
  destroyStringList(values);
  writeStatRow(file, kSecondClass, "_ContentDuplication", 212, reportString(213), value);
}

void writeSpacingTable(CReportFile& file, const CAppLogic& analyser) {
  const std::string& bytes = reportString(kBytesFormat);
  const int64_t streamSize = analyser.getStreamSize();
  const int64_t indentation = analyser.getIndentation();
  // Both conditions matter: a stream size of 0 would be the divisor of the share, and without
  // indentation there is nothing to gain. When this is false the first row has a blank comment and
  // the gain row is left out.
  const bool showShare = indentation >= 1 && streamSize > 0;
  writeStatRow(file, kFirstClass, "_ContentSpacingIndentation", 219, reportString(220),
               formatText(bytes, indentation),
               showShare ? formatText(reportString(116), percentOf(indentation, streamSize)) : std::string(kSpace),
               1);
  if (showShare)
    writeStatRow(file, kSecondClass, "_ContentSpacingIndentationGain", 221, reportString(222),
                 formatText(reportString(kPercentFormat), percentOf(indentation, streamSize)));

  const int64_t spacing = analyser.getAttributeSpacing();
  // The size is shown only when it exceeds one percent of the stream, in whole bytes. For a stream
  // of 1050 bytes the limit is 10, so 11 bytes are shown and 10 give the fixed text instead. Below
  // 100 bytes the limit is 0 and a single byte is enough.
  const std::string spaces =
      std::string(kSpace) + (spacing > streamSize / 100 ? formatText(bytes, spacing) : reportString(225));
  writeStatRow(file, kFirstClass, "_ContentSpacingWhites", 223, reportString(224), spaces);
}
