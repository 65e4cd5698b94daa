// The layout of a compact schema: each pattern is a small tree of pieces,
// written on one line where it fits in kSchemaColumns, else broken at its
// outermost pieces first, the content of each brace or parenthesis one
// indentation step (two spaces) deeper than the line that opened it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kSchemaColumns = 100;

// One pattern's tree of pieces, built in pre-order: a piece's text is what
// was appended to text() since the previous piece began, and a block or a
// list holds the pieces added between its open and its close(). The tree
// lives in two flat arrays that clear() keeps, so that one layout serves
// pattern after pattern with no allocation per piece. Each piece's width on
// one line is summed as it is closed, once.
class CLayout {
 public:
  enum Kind : unsigned char {
    kAtom,   // text that is never split: a name, a keyword, one literal
    kBlock,  // `head { item }`: element, attribute, mixed
    kList,   // items joined by a separator: ',', '&', '|', or '~' between literal pieces
  };
  struct Piece {
    Kind kind = kAtom;
    char suffix = 0;      // after the atom or the closing brace: '?', '*', '+', or none
    char separator = 0;   // a list's
    bool parens = false;  // a list in parentheses
    // A broken list: as many items a line as fit (choices of names and
    // values, literal pieces) instead of one item a line.
    bool fill = false;
    size_t textBegin = 0, textEnd = 0;  // an atom's text, a block's head, in the layout's text
    size_t end = 0;                     // the index past its items (the pieces after it in pre-order)
    size_t items = 0;
    size_t width = 0;  // its columns on one line
  };

  // Where the next piece's text is appended.
  std::string& text() { return m_text; }
  void atom(char suffix = 0);
  void atom(std::string_view text, char suffix = 0) {
    m_text += text;
    atom(suffix);
  }
  // A block takes exactly one item, a list any number; close() ends the
  // innermost one open.
  void openBlock(char suffix = 0);
  void openList(char separator, bool parens, bool fill);
  void close();
  void clear();

  // The pieces in pre-order, the whole pattern first; complete once every
  // block and list opened is closed.
  const std::vector<Piece>& pieces() const { return m_pieces; }
  std::string_view textOf(const Piece& piece) const {
    return std::string_view(m_text).substr(piece.textBegin, piece.textEnd - piece.textBegin);
  }

 private:
  Piece& begin(Kind kind, char suffix);
  void ended(size_t piece);  // adds a finished piece to the one that holds it

  std::string m_text;
  size_t m_nTextTaken = 0;  // m_text before it belongs to pieces already begun
  std::vector<Piece> m_pieces;
  std::vector<size_t> m_open;  // the blocks and lists open, innermost last
};

// Appends `name = pattern` (or `name |= ...`: `assign` is what stands
// between them) and a line feed to `out`.
void appendDefinition(std::string& out, std::string_view name, std::string_view assign, const CLayout& pattern);
