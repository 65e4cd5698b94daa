/*
 * Builds JSON text piece by piece into a chunked buffer that goes to the sink. A stack of open
 * levels drives the punctuation: each new member or element first calls next(), which looks at the
 * innermost level to choose a plain line break or a comma, and end() pops that level and closes
 * its bracket. Values handed over whole go through write(), which recurses and tries the one-line
 * form before spreading a value over several lines. Calls must nest properly, since the closing of
 * the outermost level is what flushes the text.
 */
#include "report/json_writer.h"

#include <string>

namespace {

using Json = CJsonWriter::Json;

bool isScalar(const Json& value) { return !value.is_structured(); }

bool isScalarArray(const Json& value) {
  if (!value.is_array()) return false;
  for (const Json& element : value)
    if (!isScalar(element)) return false;
  return true;
}

// A row: an object whose members all fit on its line.
bool isRow(const Json& value) {
  for (const auto& member : value.items())
    if (!isScalar(member.value()) && !isScalarArray(member.value())) return false;
  return true;
}

// Dumping the key as a JSON string adds the quotes and escapes; text that is not valid UTF-8 makes
// dump() throw.
std::string jsonKey(std::string_view key) { return Json(std::string(key)).dump(); }

// The widest line a row is written on.
constexpr size_t kRowColumns = 100;

// `value` on one line, its members separated by ", ".
void appendInline(const Json& value, std::string& line) {
  if (isScalar(value)) {
    line += value.dump();
    return;
  }
  const bool object = value.is_object();
  line += object ? '{' : '[';
  bool first = true;
  // items() also works on arrays, where key() is the index, so the key is written for objects
  // only.
  for (const auto& member : value.items()) {
    if (!first) line += ", ";
    first = false;
    if (object) {
      line += jsonKey(member.key());
      line += ": ";
    }
    appendInline(member.value(), line);
  }
  line += object ? '}' : ']';
}

}  // namespace

void CJsonWriter::indent(size_t depth) {
  static constexpr std::string_view kSpaces = "                                                                ";
  size_t spaces = 2 * depth;
  while (spaces > 0) {
    const size_t piece = spaces < kSpaces.size() ? spaces : kSpaces.size();
    m_out += kSpaces.substr(0, piece);
    spaces -= piece;
  }
}

void CJsonWriter::next() {
  // The outermost value has no level above it and so gets neither separator nor indentation.
  if (m_levels.empty()) return;
  Level& level = m_levels.back();
  m_out += level.empty ? "\n" : ",\n";
  level.empty = false;
  indent(m_levels.size());
}

void CJsonWriter::open(char bracket, bool object) {
  m_out += std::string_view(&bracket, 1);
  m_levels.push_back(Level{object, true});
}

void CJsonWriter::beginObject() {
  next();
  open('{', true);
}

void CJsonWriter::beginObject(std::string_view key) {
  next();
  m_out += jsonKey(key);
  m_out += ": ";
  open('{', true);
}

void CJsonWriter::beginArray() {
  next();
  open('[', false);
}

void CJsonWriter::beginArray(std::string_view key) {
  next();
  m_out += jsonKey(key);
  m_out += ": ";
  open('[', false);
}

void CJsonWriter::end() {
  // Needs an open level: back() on an empty stack is undefined. The level is copied because
  // pop_back() destroys the original.
  const Level level = m_levels.back();
  m_levels.pop_back();
  if (!level.empty) {
    m_out += "\n";
    indent(m_levels.size());
  }
  m_out += level.object ? "}" : "]";
  if (m_levels.empty()) {
    m_out += "\n";
    m_out.flush();
  }
}

void CJsonWriter::member(std::string_view key, const Json& value) {
  next();
  m_out += jsonKey(key);
  m_out += ": ";
  // Passing false keeps an object that is a member spread over lines, even when it would fit on
  // one.
  write(value, m_levels.size(), false);
}

void CJsonWriter::element(const Json& value) {
  next();
  write(value, m_levels.size(), true);
}

void CJsonWriter::write(const Json& value, size_t depth, bool row) {
  if (isScalar(value)) {
    m_out += value.dump();
    return;
  }
  const bool object = value.is_object();
  if (value.empty()) {
    m_out += object ? "{}" : "[]";
    return;
  }
  if (object ? row && isRow(value) : isScalarArray(value)) {
    // An array of scalars on one line however long; a row when it fits.
    std::string line;
    appendInline(value, line);
    // The width counts bytes, not characters, and leaves out a following comma. At depth 2 the
    // indentation takes 4 columns, so a row of 96 bytes stays on one line and one of 97 is spread
    // out.
    if (!object || 2 * depth + line.size() <= kRowColumns) {
      m_out += line;
      return;
    }
  }
  m_out += object ? "{" : "[";
  bool first = true;
  for (const auto& member : value.items()) {
    m_out += first ? "\n" : ",\n";
    first = false;
    indent(depth + 1);
    if (object) {
      m_out += jsonKey(member.key());
      m_out += ": ";
    }
    // Only the elements of an array may become rows, hence the flag is the opposite of object.
    write(member.value(), depth + 1, !object);
  }
  m_out += "\n";
  indent(depth);
  m_out += object ? "}" : "]";
}

std::string collectJson(const std::function<void(CJsonWriter&)>& write) {
  return collectText([&](const CTextSink& sink) {
    CJsonWriter writer(sink);
    write(writer);
  });
}
