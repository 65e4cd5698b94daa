// The lexical forms of XML Schema datatypes that a value can be in, as bits:
// a node keeps the forms that every one of its values has, so that a schema
// can give it the narrowest datatype that accepts all of them.
#pragma once

#include <cstddef>
#include <cstdint>

enum ValueForm : uint8_t {
  kFormDate = 1,         // xsd:date: YYYY-MM-DD, then optionally a zone
  kFormDateTime = 2,     // xsd:dateTime: a date, 'T', a time, then optionally a zone
  kFormTime = 4,         // xsd:time: hh:mm:ss, optionally a fraction, then optionally a zone
  kFormInteger = 8,      // xsd:integer: an optional sign and digits
  kFormDecimal = 16,     // xsd:decimal: an integer, or digits with one '.'
  kFormDouble = 32,      // xsd:double: a decimal with an optional exponent, INF, -INF, NaN
  kFormAbsoluteUri = 64  // xsd:anyURI, absolute: a scheme, ':', then URI characters only
};
inline constexpr int kValueFormCount = 7;
inline constexpr uint8_t kAllValueForms = 0x7F;

// The forms the `length` bytes at text are in, with leading and trailing XML
// blanks (space, tab, CR, LF) left out, as the datatypes collapse them. A
// date must name a real day (leap years counted); a zone is Z or +hh:mm /
// -hh:mm up to 14:00. The empty text, and any byte above 0x7F, is in no form.
uint8_t valueFormsOf(const char* text, size_t length);

// "date", "dateTime", "time", "integer", "decimal", "double", "anyURI" for
// the bit at `index` (0 to 6); null otherwise.
const char* valueFormName(int index);

// The narrowest datatype that every value with these forms is in:
// "integer", "decimal", "double", "date", "dateTime", "time", "anyURI" in
// that order of preference; null when no form is left.
const char* datatypeOfForms(uint8_t forms);
