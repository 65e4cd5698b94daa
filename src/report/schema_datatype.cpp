#include "report/schema_datatype.h"

#include <cstdint>
#include <utility>

#include "model/value_form.h"

std::string schemaDatatype(const CSchemaValues& values) {
  static const std::pair<uint8_t, const char*> kByPreference[] = {
      {kFormInteger, "xsd:integer"}, {kFormDecimal, "xsd:decimal"},   {kFormDouble, "xsd:double"},
      {kFormDate, "xsd:date"},       {kFormDateTime, "xsd:dateTime"}, {kFormTime, "xsd:time"},
      {kFormAbsoluteUri, "xsd:anyURI"}};
  if (!values.seen || values.empty) return "text";
  for (const auto& [form, name] : kByPreference)
    if ((values.forms & form) != 0) return name;
  return "text";
}
