/*
 * Builds the pieces of a pattern in pre-order, then writes them on one line where they fit and
 * broken over lines where they don't. The building calls share one text string and one array; as a
 * piece ends it adds its one-line width to the innermost open holder, so the root's width is known
 * before any output. The writer walks the same array from the top, compares those widths with the
 * columns left, and steps from item to item by each piece's end index. Both figures are final only
 * once every block and list is closed.
 */
#include "report/schema_layout.h"

namespace {

// Columns count characters (UTF-8 lead bytes), not bytes.
size_t columnsOf(std::string_view text) {
  // A byte of the form 10xxxxxx continues a character and adds nothing, so a two-byte "é" is one
  // column.
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// The separator after an item on one line, and at the end of a broken line.
std::string_view flatSeparator(char separator) {
  switch (separator) {
    case ',': return ", ";
    case '&': return " & ";
    case '|': return " | ";
    default: return " ~ ";
  }
}
std::string_view lineEndSeparator(char separator) {
  switch (separator) {
    case ',': return ",";
    case '&': return " &";
    case '|': return " |";
    default: return " ~";
  }
}

}  // namespace

// Claims the text appended since the previous piece began, so an atom's text or a block's head
// must be in text() before this call. The reference returned points into m_pieces and holds only
// until the next piece is added.
CLayout::Piece& CLayout::begin(Kind kind, char suffix) {
  Piece& piece = m_pieces.emplace_back();
  piece.kind = kind;
  piece.suffix = suffix;
  piece.textBegin = m_nTextTaken;
  piece.textEnd = m_text.size();
  m_nTextTaken = m_text.size();
  piece.width = columnsOf(textOf(piece)) + (suffix != 0 ? 1 : 0);
  return piece;
}

void CLayout::atom(char suffix) {
  begin(kAtom, suffix);
  ended(m_pieces.size() - 1);
}

void CLayout::openBlock(char suffix) {
  // The item adds its own width later, in ended(): `element a { text }` is 9 for the head, 5 here
  // and 4 for the item, 18 in all.
  begin(kBlock, suffix).width += 5;  // " { " and " }"
  m_open.push_back(m_pieces.size() - 1);
}

void CLayout::openList(char separator, bool parens, bool fill) {
  Piece& piece = begin(kList, 0);
  piece.separator = separator;
  piece.parens = parens;
  piece.fill = fill;
  piece.width = parens ? 2 : 0;  // a list's own text is empty
  m_open.push_back(m_pieces.size() - 1);
}

void CLayout::close() {
  // Popped before ended() runs, since ended() takes the top of the stack as the holder; left
  // there, the piece would be added to itself. At least one piece must be open.
  const size_t piece = m_open.back();
  m_open.pop_back();
  ended(piece);
}

void CLayout::ended(size_t index) {
  Piece& piece = m_pieces[index];
  // Descendants are appended after their holder, so the array's size is now the index just past
  // the last of them.
  piece.end = m_pieces.size();
  if (m_open.empty()) return;
  Piece& holder = m_pieces[m_open.back()];
  // Counted before each item but the first: three one-column atoms joined by '|' take 1+3+1+3+1 =
  // 9 columns, or 11 in parentheses.
  if (holder.kind == kList && holder.items != 0) holder.width += flatSeparator(holder.separator).size();
  ++holder.items;
  holder.width += piece.width;
}

void CLayout::clear() {
  m_text.clear();
  m_nTextTaken = 0;
  m_pieces.clear();
  m_open.clear();
}

namespace {

class CLayoutWriter {
 public:
  CLayoutWriter(std::string& out, const CLayout& layout) : m_out(out), m_layout(layout) {}

  // Writes the piece at `index` from the current column; continuation
  // lines start at `indent`; `trail` columns must still fit after it on
  // its last line.
  void write(size_t index, size_t indent, size_t trail) {
    const CLayout::Piece& piece = m_layout.pieces()[index];
    // An atom has nowhere to break, so it is written even when it runs past the limit.
    if (piece.kind == CLayout::kAtom || fits(piece, trail)) {
      writeFlat(index);
      m_column += piece.width;
      return;
    }
    if (piece.kind == CLayout::kBlock) {
      put(m_layout.textOf(piece));
      put(" {");
      newLine(indent + 2);
      // No trail is needed, as the closing brace and its suffix go on the next line.
      write(index + 1, indent + 2, 0);
      newLine(indent);
      put("}");
      putSuffix(piece.suffix);
      return;
    }
    const size_t inner = piece.parens ? indent + 2 : indent;
    if (piece.parens) {
      put("(");
      newLine(inner);
    }
    const std::string_view between = lineEndSeparator(piece.separator);
    size_t item = index + 1;
    for (size_t i = 0; i < piece.items; ++i) {
      const bool last = i + 1 == piece.items;
      // An item must leave room for the separator put after it. The last one leaves none when ")"
      // follows on its own line, but without parentheses it inherits what the outer piece still
      // has to write on that line.
      const size_t itemTrail = last ? (piece.parens ? 0 : trail) : between.size();
      if (i != 0) {
        // The 1 is the space before the item: at column 90, an item of 8 columns with a one-column
        // separator ends at exactly 100 and stays on the line.
        if (piece.fill && fits(m_layout.pieces()[item], 1 + itemTrail))
          put(" ");
        else
          newLine(inner);
      }
      write(item, inner, itemTrail);
      if (!last) put(between);
      item = m_layout.pieces()[item].end;
    }
    if (piece.parens) {
      newLine(indent);
      put(")");
    }
  }

  // A list that does not fit beside what stands before it starts on a
  // line of its own.
  void writeDefinition() {
    const CLayout::Piece& pattern = m_layout.pieces().front();
    if (pattern.kind == CLayout::kList && !pattern.parens && !fits(pattern, 0)) {
      newLine(2);
      write(0, 2, 0);
    } else {
      write(0, 0, 0);
    }
  }

  void put(std::string_view text) {
    m_out += text;
    m_column += columnsOf(text);
  }

 private:
  // The piece fits flat from the current column, with `trail` columns after it.
  bool fits(const CLayout::Piece& piece, size_t trail) const {
    // Tested first because the subtraction below is unsigned and would wrap round to a huge number
    // of free columns.
    if (m_column + trail > kSchemaColumns) return false;
    return piece.width <= kSchemaColumns - m_column - trail;
  }
  void putSuffix(char suffix) {
    if (suffix == 0) return;
    m_out += suffix;
    ++m_column;
  }
  // Spaces at the end of the line are dropped first, such as the one appendDefinition puts before
  // a pattern that then moves to a line of its own.
  void newLine(size_t indent) {
    while (!m_out.empty() && m_out.back() == ' ') m_out.pop_back();
    m_out += '\n';
    m_out.append(indent, ' ');
    m_column = indent;
  }
  // The piece on one line; the caller counts its columns (its width).
  void writeFlat(size_t index) {
    const CLayout::Piece& piece = m_layout.pieces()[index];
    switch (piece.kind) {
      case CLayout::kAtom:
        m_out += m_layout.textOf(piece);
        break;
      case CLayout::kBlock:
        m_out += m_layout.textOf(piece);
        m_out += " { ";
        writeFlat(index + 1);
        m_out += " }";
        break;
      case CLayout::kList: {
        if (piece.parens) m_out += '(';
        const std::string_view between = flatSeparator(piece.separator);
        for (size_t item = index + 1; item < piece.end; item = m_layout.pieces()[item].end) {
          if (item != index + 1) m_out += between;
          writeFlat(item);
        }
        if (piece.parens) m_out += ')';
        break;
      }
    }
    if (piece.suffix != 0) m_out += piece.suffix;
  }

  std::string& m_out;
  const CLayout& m_layout;
  size_t m_column = 0;
};

}  // namespace

// The name and the assign text go through put() so that their columns count against the first
// line: after `a = ` the pattern starts at column 4. The pattern must hold at least one piece.
void appendDefinition(std::string& out, std::string_view name, std::string_view assign, const CLayout& pattern) {
  CLayoutWriter writer(out, pattern);
  writer.put(name);
  writer.put(" ");
  writer.put(assign);
  writer.put(" ");
  writer.writeDefinition();
  out += '\n';
}
