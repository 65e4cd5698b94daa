/*
 * Picks a datatype from the set of form bits all values share, and builds a value list from a pool
 * of counted values. The first needs only the bits; the second needs the complete pool and returns
 * an empty list as soon as one condition fails.
 */
#include "report/schema_datatype.h"

#include <algorithm>
#include <utility>

#include "model/value_form.h"

namespace {

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string collapsed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (isXmlBlank(c)) {
      blank = true;
      continue;
    }
    // A blank run is written only once another character follows, so leading and trailing blanks
    // vanish.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string_view schemaDatatype(const CSchemaForms& values) {
  static const std::pair<ValueForms, const char*> kByPreference[] = {
      {kFormBoolean, "xsd:boolean"}, {kFormInteger, "xsd:integer"},   {kFormDecimal, "xsd:decimal"},
      {kFormDouble, "xsd:double"},   {kFormDate, "xsd:date"},         {kFormDateTime, "xsd:dateTime"},
      {kFormTime, "xsd:time"},       {kFormNCName, "xsd:NCName"},     {kFormAbsoluteUri, "xsd:anyURI"},
      {kFormToken, "xsd:token"}};
  if (!values.seen) return "text";
  // The first bit found wins: integer and decimal together give "xsd:integer".
  for (const auto& [form, name] : kByPreference)
    if ((values.forms & form) != 0) return name;
  return "text";
}

std::vector<std::string> valueList(const CSchemaValues& values, int limit) {
  const std::vector<CValueCount>& held = values.values.values();
  if (limit <= 0 || !values.seen || !values.values.complete() || held.empty() ||
      held.size() > static_cast<size_t>(limit) || (values.forms & kFormBoolean) != 0)
    return {};
  std::vector<std::string> list;
  for (const CValueCount& value : held) {
    if (value.count < kLeastUsesPerListedValue) return {};
    list.push_back(collapsed(value.text));
  }
  std::sort(list.begin(), list.end());
  // Values that differ only in blanks, such as "a" and " a", are equal once collapsed.
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}
