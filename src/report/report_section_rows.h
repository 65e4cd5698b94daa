// Helpers shared by the section writers of the HTML report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report_file.h"
#include "report/string_table.h"

namespace report_rows {

inline constexpr std::string_view kSpace = "&nbsp;";
inline constexpr std::string_view kFirstClass = "m1";
inline constexpr std::string_view kSecondClass = "m2";

// String ids of the working formats.
inline constexpr int kBytesFormat = 103;
inline constexpr int kCountFormat = 107;
inline constexpr int kNotAvailable = 123;
inline constexpr int kLinesFormat = 125;
inline constexpr int kDecimalFormat = 139;
inline constexpr int kPercentFormat = 140;
inline constexpr int kShareFormat = 141;
inline constexpr int kRatioFormat = 150;
inline constexpr int kDecimalBytesFormat = 155;

// "m1" for an even level or size, "m2" for an odd one.
inline std::string_view parityClass(int64_t n) { return n % 2 == 0 ? kFirstClass : kSecondClass; }

// One statistics row with the help title and label taken from the string
// table; the cell before the label always holds the space entity.
inline void writeStatRow(CReportFile& file, std::string_view rowClass, std::string_view helpId,
                         int helpTitleId, std::string_view label, std::string_view value,
                         std::string_view comment = kSpace, int firstRow = 0) {
  file.writeRow(rowClass, helpId, reportString(helpTitleId), kSpace, label, value, comment, firstRow);
}

}  // namespace report_rows
