// The words of a RELAX NG compact schema: keywords, pattern names and
// literals, each written so that the compact syntax reads it back as it was
// meant, whatever characters it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// True for the words the compact syntax reserves ("element", "text", ...).
bool isRncKeyword(std::string_view word);

// A pattern name as written where it is defined or referenced: a keyword
// gets a backslash (`\text`).
std::string rncIdentifier(std::string_view name);

// `text` as one or more literals that, joined with `~`, give it back: a
// piece holding `"` is quoted with `'` and one holding `'` with `"` (so a
// text holding both is split), a backslash, line feed or carriage return is
// written as its escape (`\x{5C}`, `\x{A}`, `\x{D}`), and no
// piece holds more than `widest` bytes of text (longer texts are split
// between characters, so that a line can wrap between pieces).
std::vector<std::string> rncLiteralPieces(std::string_view text, size_t widest);
// The same as one string, the pieces joined with " ~ ".
std::string rncLiteral(std::string_view text);

// The longest pattern name given, in bytes (a name is cut to it, at a
// character boundary, before its number is added).
inline constexpr size_t kLongestPatternName = 48;

// Hands out pattern names: each an NCName (':' of a qualified name becomes
// '_'), at most kLongestPatternName bytes, unique; a name already given
// gets the lowest free number ("title-2"). The same requests in the same
// order give the same names.
class CPatternNames {
 public:
  // A fresh name from `wanted` (an XML name, possibly qualified).
  std::string give(std::string_view wanted);
  // Marks a name as given (for names the schema writes itself).
  void reserve(std::string_view name) { m_taken.emplace(name); }

 private:
  std::unordered_set<std::string> m_taken;
  std::unordered_map<std::string, int> m_nextNumber;  // by the name cut for its number
};
