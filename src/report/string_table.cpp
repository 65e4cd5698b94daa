/*
 * Turns lines of id, tab and text into a map and serves lookups from one such map built from bytes
 * embedded in the program. parseStringTable cuts the text at line feeds, parseLine accepts or
 * drops each line, and unescape rewrites the text part. The embedded table is parsed on the first
 * reportString call and only searched after that.
 */
#include "report/string_table.h"

#include <cctype>

#include "report/embedded_resources.h"

namespace {

std::string unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        result += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        // Steps over the escaped character, so an escaped backslash followed by n stays a
        // backslash and an n.
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

void parseLine(std::string_view line, std::map<int, std::string>& table) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return;
  const std::size_t tab = line.find('\t');
  // An id has one to nine digits, so the largest, 999999999, fits a 32-bit int.
  if (tab == 0 || tab == std::string_view::npos || tab > 9) return;
  int id = 0;
  for (std::size_t i = 0; i < tab; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return;
    id = id * 10 + (line[i] - '0');
  }
  table[id] = unescape(line.substr(tab + 1));
}

const std::map<int, std::string>& embeddedTable() {
  static const std::map<int, std::string> table = parseStringTable(std::string_view(
      reinterpret_cast<const char*>(g_embeddedStringTable), g_embeddedStringTableSize));
  return table;
}

}  // namespace

std::map<int, std::string> parseStringTable(std::string_view text) {
  std::map<int, std::string> table;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    parseLine(text.substr(0, end), table);
    // Without this break, end + 1 would wrap to 0 and the loop would never finish.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return table;
}

const std::string& reportString(int id) {
  static const std::string none;
  const auto& table = embeddedTable();
  const auto found = table.find(id);
  return found == table.end() ? none : found->second;
}
