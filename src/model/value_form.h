// The lexical forms of XML Schema datatypes that a value can be in, as bits:
// a node keeps the forms that every one of its values has, so that a schema
// can give it the narrowest datatype that accepts all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

using ValueForms = uint16_t;

enum ValueForm : ValueForms {
  kFormDate = 1,         // xsd:date: YYYY-MM-DD, then optionally a zone
  kFormDateTime = 2,     // xsd:dateTime: a date, 'T', a time, then optionally a zone
  kFormTime = 4,         // xsd:time: hh:mm:ss, optionally a fraction, then optionally a zone
  kFormInteger = 8,      // xsd:integer: an optional sign and digits
  kFormDecimal = 16,     // xsd:decimal: an integer, or digits with one '.'
  kFormDouble = 32,      // xsd:double: a decimal with an optional exponent, INF, -INF, NaN
  kFormAbsoluteUri = 64,  // xsd:anyURI, absolute: a scheme, ':', then URI characters only
  kFormBoolean = 128,     // xsd:boolean as written in documents: "true" or "false"
  kFormNCName = 256,      // xsd:NCName: a name without a colon
  kFormToken = 512        // xsd:token: no leading, trailing or doubled blank, no tab, CR or LF
};
inline constexpr int kValueFormCount = 10;
inline constexpr ValueForms kAllValueForms = 0x3FF;

// The forms the `length` bytes at text are in, with leading and trailing XML
// blanks (space, tab, CR, LF) left out, as the datatypes collapse them, for
// every form but the token form, which takes the text as it is. A date
// must name a real day (leap years counted); a zone is Z, +hh:mm up to
// +14:00 or -hh:mm up to -13:00 (what jing accepts). An NCName here is of
// ASCII letters, digits, '_', '-' and '.'. Beyond the token form, the empty
// text and any byte above 0x7F are in no form.
ValueForms valueFormsOf(const char* text, size_t length);

// An NCName of ASCII characters (a letter or '_', then letters, digits,
// '_', '-', '.'); a text without a tab, CR or LF, leading or trailing
// space, or two spaces in a row.
bool isNCName(std::string_view text);
bool isToken(std::string_view text);

// "date", "dateTime", "time", "integer", "decimal", "double", "anyURI",
// "boolean", "NCName", "token" for the bit at `index` (0 to 9); null
// otherwise.
const char* valueFormName(int index);

// The narrowest datatype that every value with these forms is in:
// "boolean", "integer", "decimal", "double", "date", "dateTime", "time",
// "NCName", "anyURI", "token" in that order of preference (the corpus
// schema's order); null when no form is left.
const char* datatypeOfForms(ValueForms forms);
