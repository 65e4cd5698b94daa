// What an input name is, and how it is shown to people.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The input name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// True for the names read as URLs: 8 characters or more beginning with
// "http://", "https://", "ftp://" or "ftps://" (any letter case), with
// something after the scheme.
bool isUrlInputName(std::string_view name);

// The length of the compression suffix the name ends in (".gz", ".bz2",
// ".xz" or ".zst", any letter case), 0 for none. Only names: whether an
// input is compressed is told by its first bytes.
size_t compressionSuffixLength(std::string_view name);

// The one form in which an input name is shown or stored anywhere (messages
// on standard error, the progress line, report title, log): "-" reads
// "standard input", a password in a URL's user information becomes "***",
// and control characters are escaped (escapeControlCharacters).
std::string displayInputName(std::string_view name);

// The text with every byte below 0x20 and 0x7F written as an escape ("\n",
// "\t", "\e", ..., else "\xHH"), so that no name can move the cursor,
// recolour the terminal or start a line of its own, and every direction mark
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as "\u202E",
// so that none can reorder or hide what a name shows. Other bytes stay.
std::string escapeControlCharacters(std::string_view text);
