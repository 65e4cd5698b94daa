// The layout of a compact schema: each pattern is a small tree of pieces,
// written on one line where it fits in kSchemaColumns, else broken at its
// outermost pieces first, the content of each brace or parenthesis one
// indentation step (two spaces) deeper than the line that opened it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t kSchemaColumns = 100;

struct CLayout {
  enum Kind : unsigned char {
    kAtom,   // text that is never split: a name, a keyword, one literal
    kBlock,  // `head { item }`: element, attribute, mixed
    kList,   // items joined by a separator: ',', '&', '|', or '~' between literal pieces
  };
  Kind kind = kAtom;
  std::string text;  // an atom's text, a block's head, a list's separator
  char suffix = 0;   // after the atom, the closing brace or parenthesis: '?', '*', '+', or none
  bool parens = false;  // a list in parentheses
  // A broken list: as many items a line as fit (choices of names and
  // values, literal pieces) instead of one item a line.
  bool fill = false;
  std::vector<CLayout> items;

  static CLayout atom(std::string text, char suffix = 0);
  static CLayout block(std::string head, CLayout content, char suffix = 0);
  static CLayout list(std::string separator, std::vector<CLayout> items, bool parens, bool fill);
};

// Appends `name = pattern` (or `name |= ...`: `assign` is what stands
// between them) and a line feed to `out`.
void appendDefinition(std::string& out, const std::string& name, const std::string& assign, const CLayout& pattern);
// `layout` on one line, as written where it fits.
std::string flatText(const CLayout& layout);
