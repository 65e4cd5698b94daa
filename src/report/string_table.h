// The report's string table: labels, help titles, number formats and
// verdicts, looked up by numeric id.
#pragma once

#include <map>
#include <string>
#include <string_view>

// The text of string `id` of the embedded table; an empty string when the
// table has no such id. The reference stays valid for the whole run.
const std::string& reportString(int id);

// Parses the text of a string table file: one "<id><TAB><text>" entry per
// line, "#" lines and empty lines ignored, with the escapes \n (line feed),
// \t (tab) and \\ (backslash) in the text. Lines that are not entries are
// skipped; a later entry for the same id replaces the earlier one.
std::map<int, std::string> parseStringTable(std::string_view text);
