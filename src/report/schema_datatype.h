// What a corpus schema says of values: a value list where the values are
// few and each is seen often, else the most specific datatype whose
// lexical form every value of the corpus fits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/schema_grammar.h"

// A value list (of attribute values) needs every distinct value seen this
// often.
inline constexpr int64_t kLeastUsesPerListedValue = 3;

// "xsd:boolean", "xsd:integer", ... or "text"; in this order of preference:
// boolean, integer, decimal, double, date, dateTime, time, NCName, anyURI,
// token.
std::string_view schemaDatatype(const CSchemaForms& values);

// The values of a value list, as the schema writes them (blanks
// collapsed, as a token value compares them), by bytes; empty when the
// values make none: more than `limit` distinct values (0: no lists), one
// seen fewer than kLeastUsesPerListedValue times, or values that are all
// xsd:boolean already.
std::vector<std::string> valueList(const CSchemaValues& values, int limit);
