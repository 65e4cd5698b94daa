// The report's string table: its file format and the embedded texts.
#include <gtest/gtest.h>

#include <string>

#include "report/string_table.h"

namespace {

TEST(StringTable, ParsesEntriesEscapesAndComments) {
  // In the source, "\\n" reaches the parser as a backslash and an n, which it must turn into a
  // line feed, while "\n" ends the entry. Ids 102 to 105 make the four entries; the comment, the
  // blank line, the line without a tab and the one without an id add none. The last line counts
  // though no line feed ends it.
  const auto table = parseStringTable(
      "# a comment line\n"
      "\n"
      "102\t<p>%s</p>\\n\n"
      "103\ttab\\there, backslash \\\\ and \\q stay\r\n"
      "104\t\n"
      "not an entry\n"
      "\tno id\n"
      "105\tfirst\n"
      "105\tsecond");
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.at(102), "<p>%s</p>\n");
  // The carriage return before the line feed is dropped, and the unknown escape \q keeps its
  // backslash.
  EXPECT_EQ(table.at(103), "tab\there, backslash \\ and \\q stay");
  EXPECT_EQ(table.at(104), "");
  // Of two entries with one id, the later wins.
  EXPECT_EQ(table.at(105), "second");
}

TEST(StringTable, HoldsEveryIdFrom102To226) {
  for (int id = 102; id <= 226; ++id) EXPECT_FALSE(reportString(id).empty()) << id;
  // An id outside the table gives an empty text rather than an error, so an entry left empty would
  // look just like a missing one; hence the check on each id above.
  EXPECT_TRUE(reportString(101).empty());
  EXPECT_TRUE(reportString(227).empty());
}

TEST(StringTable, TextsAreTheReportsOwnByteForByte) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {102, "<p>Statistical report for <b>%s</b></p>\n"},
      {226, "<title>%s - XML statistics</title>\n"},
      {103, "%ld bytes"},
      {116, "(%.2f%% of overall stream size)"},
      {123, "N/A"},
      {139, "%.2f"},
      {140, "%.2f%%"},
      {141, "(%.2f%%)"},
      {150, "%ld / %ld"},
      {152, "Show histogram"},
      {153, "show depth histogram chart"},
      {154, "Depth histogram chart"},
      {170, "Occurences of nodenames %ld-byte sized"},
      {172, "(%ld bytes, %.2f%%)"},
      {174, "Nodename sizes histogram chart"},
      {175, "Show histogram"},
      {176, "show naming histogram chart"},
      {205, "Help on empty attribute Content"},
      {225, "not significant"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportString(c.id), c.text) << c.id;
}

}  // namespace
