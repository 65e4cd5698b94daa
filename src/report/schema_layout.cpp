#include "report/schema_layout.h"

#include <algorithm>
#include <utility>

CLayout CLayout::atom(std::string text, char suffix) {
  CLayout layout;
  layout.text = std::move(text);
  layout.suffix = suffix;
  return layout;
}

CLayout CLayout::block(std::string head, CLayout content, char suffix) {
  CLayout layout;
  layout.kind = kBlock;
  layout.text = std::move(head);
  layout.suffix = suffix;
  layout.items.push_back(std::move(content));
  return layout;
}

CLayout CLayout::list(std::string separator, std::vector<CLayout> items, bool parens, bool fill) {
  CLayout layout;
  layout.kind = kList;
  layout.text = std::move(separator);
  layout.parens = parens;
  layout.fill = fill;
  layout.items = std::move(items);
  return layout;
}

namespace {

// Columns count characters (UTF-8 lead bytes), not bytes.
size_t columnsOf(const std::string& text) {
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// The separator after an item on one line, and at the end of a broken line.
std::string flatSeparator(const std::string& separator) { return separator == "," ? ", " : " " + separator + " "; }
std::string lineEndSeparator(const std::string& separator) { return separator == "," ? "," : " " + separator; }

std::string suffixText(char suffix) { return suffix != 0 ? std::string(1, suffix) : std::string(); }

// The columns of `layout` on one line, counted no further than past
// `limit` (a pattern of a million children is never written out flat to
// learn that it does not fit).
size_t flatColumns(const CLayout& layout, size_t limit) {
  size_t columns = columnsOf(layout.text) + (layout.suffix != 0 ? 1 : 0);
  if (layout.kind == CLayout::kBlock) {
    columns += 5;  // " { " and " }"
  } else if (layout.kind == CLayout::kList) {
    columns = (layout.parens ? 2 : 0) + (layout.suffix != 0 && layout.parens ? 1 : 0);
    if (!layout.items.empty()) columns += (layout.items.size() - 1) * flatSeparator(layout.text).size();
  }
  for (const CLayout& item : layout.items) {
    if (columns > limit) break;
    columns += flatColumns(item, limit - columns);
  }
  return std::min(columns, limit + 1);
}

class CLayoutWriter {
 public:
  explicit CLayoutWriter(std::string& out) : m_out(out) {}

  // Writes `layout` from the current column; continuation lines start at
  // `indent`; `trail` columns must still fit after it on its last line.
  void write(const CLayout& layout, size_t indent, size_t trail) {
    if (layout.kind == CLayout::kAtom || fits(layout, trail)) {
      put(flatText(layout));
      return;
    }
    if (layout.kind == CLayout::kBlock) {
      put(layout.text + " {");
      newLine(indent + 2);
      write(layout.items.front(), indent + 2, 0);
      newLine(indent);
      put("}" + suffixText(layout.suffix));
      return;
    }
    const size_t inner = layout.parens ? indent + 2 : indent;
    if (layout.parens) {
      put("(");
      newLine(inner);
    }
    const std::string between = lineEndSeparator(layout.text);
    for (size_t i = 0; i < layout.items.size(); ++i) {
      const bool last = i + 1 == layout.items.size();
      const size_t itemTrail = last ? (layout.parens ? 0 : trail) : columnsOf(between);
      if (i != 0) {
        if (layout.fill && fits(layout.items[i], 1 + itemTrail))
          put(" ");
        else
          newLine(inner);
      }
      write(layout.items[i], inner, itemTrail);
      if (!last) put(between);
    }
    if (layout.parens) {
      newLine(indent);
      put(")" + suffixText(layout.suffix));
    }
  }

 private:
  // `layout` fits flat from the current column, with `trail` columns after it.
  bool fits(const CLayout& layout, size_t trail) const {
    if (m_column + trail > kSchemaColumns) return false;
    return flatColumns(layout, kSchemaColumns - m_column - trail) <= kSchemaColumns - m_column - trail;
  }
  void put(const std::string& text) {
    m_out += text;
    m_column += columnsOf(text);
  }
  void newLine(size_t indent) {
    while (!m_out.empty() && m_out.back() == ' ') m_out.pop_back();
    m_out += '\n';
    m_out.append(indent, ' ');
    m_column = indent;
  }

  std::string& m_out;
  size_t m_column = 0;
  friend void ::appendDefinition(std::string&, const std::string&, const std::string&, const CLayout&);
};

}  // namespace

std::string flatText(const CLayout& layout) {
  switch (layout.kind) {
    case CLayout::kAtom:
      return layout.text + suffixText(layout.suffix);
    case CLayout::kBlock:
      return layout.text + " { " + flatText(layout.items.front()) + " }" + suffixText(layout.suffix);
    case CLayout::kList: {
      std::string out = layout.parens ? "(" : "";
      const std::string between = flatSeparator(layout.text);
      for (size_t i = 0; i < layout.items.size(); ++i) {
        if (i != 0) out += between;
        out += flatText(layout.items[i]);
      }
      if (layout.parens) out += ")" + suffixText(layout.suffix);
      return out;
    }
  }
  return {};
}

void appendDefinition(std::string& out, const std::string& name, const std::string& assign, const CLayout& pattern) {
  CLayoutWriter writer(out);
  writer.put(name + " " + assign + " ");
  // A list that does not fit beside the name starts on a line of its own.
  if (pattern.kind == CLayout::kList && !pattern.parens && !writer.fits(pattern, 0)) {
    writer.newLine(2);
    writer.write(pattern, 2, 0);
  } else {
    writer.write(pattern, 0, 0);
  }
  out += '\n';
}
