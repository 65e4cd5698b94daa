/*
 * Turns arbitrary text into words of the compact syntax. Literals are cut into pieces at character
 * boundaries, so that each piece can be quoted with a mark it doesn't contain, and are escaped
 * while being quoted. Pattern names are cut to a byte limit and numbered until unused, with the
 * names given so far kept in the object, so the order of requests decides who gets the plain name.
 */
#include "report/schema_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 19> kKeywords = {
    "attribute", "default", "datatypes", "div",   "element", "empty",  "external", "grammar", "include", "inherit",
    "list",      "mixed",   "namespace", "notAllowed", "parent", "start", "string", "text",     "token"};

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the character starting at `at` ends.
size_t characterEnd(std::string_view text, size_t at) {
  // Moves on by at least one byte, even from a stray continuation byte, so loops over a text end.
  size_t end = at + 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return end;
}

// The escape of a character that no literal may hold as it is: the
// compact syntax reads `\x{...}` anywhere, so a backslash is escaped too.
std::string_view escapeOf(char c) {
  switch (c) {
    case '\\': return "\\x{5C}";
    case '\n': return "\\x{A}";
    case '\r': return "\\x{D}";
    default: return {};
  }
}

std::string quoted(std::string_view piece) {
  // Works because a piece never holds both marks; rncLiteralPieces splits before the second kind
  // appears.
  const char quote = piece.find('"') == std::string_view::npos ? '"' : '\'';
  std::string out(1, quote);
  for (const char c : piece) {
    const std::string_view escape = escapeOf(c);
    if (escape.empty())
      out += c;
    else
      out += escape;
  }
  out += quote;
  return out;
}

}  // namespace

bool isRncKeyword(std::string_view word) {
  return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

std::string rncIdentifier(std::string_view name) {
  std::string out;
  if (isRncKeyword(name)) out += '\\';
  out += name;
  return out;
}

std::vector<std::string> rncLiteralPieces(std::string_view text, size_t widest) {
  std::vector<std::string> pieces;
  // Four bytes is the longest UTF-8 character. The floor also covers rncLiteral, which passes 0
  // for an empty text.
  widest = std::max<size_t>(widest, 4);
  size_t start = 0;
  bool doubleQuote = false;  // the piece so far holds a '"'
  bool singleQuote = false;
  for (size_t at = 0; at < text.size();) {
    const size_t end = characterEnd(text, at);
    const bool isDouble = text[at] == '"';
    const bool isSingle = text[at] == '\'';
    // Ends the piece before this character: a"b'c becomes 'a"b' and "'c". The width test needs at
    // > start, so that a piece is never empty.
    if ((isDouble && singleQuote) || (isSingle && doubleQuote) || (end - start > widest && at > start)) {
      pieces.push_back(quoted(text.substr(start, at - start)));
      start = at;
      doubleQuote = singleQuote = false;
    }
    doubleQuote = doubleQuote || isDouble;
    singleQuote = singleQuote || isSingle;
    at = end;
  }
  // An empty text still gives one piece, an empty literal.
  if (start < text.size() || pieces.empty()) pieces.push_back(quoted(text.substr(start)));
  return pieces;
}

std::string rncLiteral(std::string_view text) {
  std::string out;
  for (const std::string& piece : rncLiteralPieces(text, text.size())) {
    if (!out.empty()) out += " ~ ";
    out += piece;
  }
  return out;
}

std::string CPatternNames::give(std::string_view wanted) {
  std::string name(wanted.empty() ? std::string_view("_") : wanted);
  std::replace(name.begin(), name.end(), ':', '_');
  auto cut = [](std::string& text, size_t longest) {
    if (text.size() <= longest) return;
    size_t at = longest;
    while (at > 1 && isContinuationByte(text[at])) --at;
    text.resize(at);
  };
  cut(name, kLongestPatternName);
  // insert() tests and claims the name in one step.
  if (m_taken.insert(name).second) return name;
  for (;;) {
    // The number goes after a name cut so that both fit; each cut name
    // counts on from its last number.
    int& next = m_nextNumber.try_emplace(name, 2).first->second;
    // Counts on past numbers already taken, for instance by a reserved "title-2".
    const std::string number = "-" + std::to_string(next++);
    std::string numbered = name;
    // A 48-byte name is cut to 46 to take "-2". Two long names may then become equal, which is why
    // the result is checked again.
    cut(numbered, kLongestPatternName - number.size());
    numbered += number;
    if (m_taken.insert(numbered).second) return numbered;
  }
}
