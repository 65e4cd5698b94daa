/*
 * Finds every XML Schema lexical form a text fits and returns them as bits, so that the forms of
 * several values can be combined with a bitwise and. valueFormsOf judges the token form on the raw
 * text, then trims it and lets trimmedForms choose parsers by the first byte. The date, time and
 * number parsers work on a Cursor and accept a text only as a whole. datatypeOfForms turns the
 * bits that are left into one datatype name.
 */
#include "model/value_form.h"

#include <string_view>
#include <utility>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cursor over the trimmed text; every reader advances only on success.
struct Cursor {
  const char* at;
  const char* end;
  bool done() const { return at == end; }
  bool take(char c) {
    if (at == end || *at != c) return false;
    ++at;
    return true;
  }
  // Exactly n digits, as a number.
  bool digits(int n, int& value) {
    // The length is tested before any byte is read, and a failed read leaves both the cursor and
    // value as they were.
    if (end - at < n) return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
      if (!isDigit(at[i])) return false;
      v = v * 10 + (at[i] - '0');
    }
    at += n;
    value = v;
    return true;
  }
  // One digit or more; the number of digits.
  int run() {
    const char* start = at;
    while (at != end && isDigit(*at)) ++at;
    return static_cast<int>(at - start);
  }
};

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool date(Cursor& c) {
  int year = 0, month = 0, day = 0;
  // Year 0000 is refused, and a fifth year digit fails at the first '-'.
  if (!c.digits(4, year) || year == 0 || !c.take('-') || !c.digits(2, month) || !c.take('-') || !c.digits(2, day))
    return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // The table lets 29 February through in every year; this line drops it outside leap years:
  // 1900-02-29 fails, as 1900 divides by 100 but not by 400, while 2000-02-29 passes.
  return !(month == 2 && day == 29 && !isLeap(year));
}

bool time(Cursor& c) {
  int hour = 0, minute = 0, second = 0;
  if (!c.digits(2, hour) || hour > 23 || !c.take(':') || !c.digits(2, minute) || minute > 59 || !c.take(':') ||
      !c.digits(2, second) || second > 59)
    return false;
  if (c.take('.') && c.run() == 0) return false;
  return true;
}

// An optional zone, then the end of the text. The datatypes allow -14:00 to
// +14:00; jing, the validator schemas are checked with, takes west of UTC
// only up to -13:00, so that is the bound here.
bool zoneAndEnd(Cursor& c) {
  if (c.done()) return true;
  if (c.take('Z')) return c.done();
  const bool west = c.take('-');
  if (!west && !c.take('+')) return false;
  int hour = 0, minute = 0;
  if (!c.digits(2, hour) || !c.take(':') || !c.digits(2, minute) || minute > 59) return false;
  // Hours have no check of their own; the total in minutes bounds them: +14:00 is 840 and passes,
  // +14:01 is 841 and fails, -13:01 is 781 against 780 and fails.
  const int limit = west ? 13 * 60 : 14 * 60;
  if (hour * 60 + minute > limit) return false;
  return c.done();
}

uint8_t temporalForms(const char* begin, const char* end) {
  Cursor d{begin, end};
  if (date(d)) {
    // zoneAndEnd may take a sign before it fails, so it works on a copy and d stays just after the
    // date, where a dateTime has its 'T'.
    Cursor zone = d;
    if (zoneAndEnd(zone)) return kFormDate;
    if (d.take('T') && time(d) && zoneAndEnd(d)) return kFormDateTime;
    return 0;
  }
  Cursor t{begin, end};
  return time(t) && zoneAndEnd(t) ? kFormTime : 0;
}

uint8_t numericForms(const char* begin, const char* end) {
  Cursor c{begin, end};
  const std::ptrdiff_t size = end - begin;
  if ((size == 3 && begin[0] == 'I' && begin[1] == 'N' && begin[2] == 'F') ||
      (size == 4 && begin[0] == '-' && begin[1] == 'I' && begin[2] == 'N' && begin[3] == 'F') ||
      (size == 3 && begin[0] == 'N' && begin[1] == 'a' && begin[2] == 'N'))
    return kFormDouble;
  if (!c.take('+')) c.take('-');
  const int whole = c.run();
  bool point = false;
  int fraction = 0;
  if (c.take('.')) {
    point = true;
    fraction = c.run();
  }
  // Digits on one side of the point are enough: 5. and .5 pass, while a lone sign or point stops
  // here.
  if (whole + fraction == 0) return 0;
  // The wider forms come with the narrower: 42 gives 8 + 16 + 32 = 56 and 4.2 gives 48, so a node
  // with both keeps 48 and is still a decimal.
  if (c.done()) return point ? (kFormDecimal | kFormDouble) : (kFormInteger | kFormDecimal | kFormDouble);
  if (!c.take('e') && !c.take('E')) return 0;
  if (!c.take('+')) c.take('-');
  return c.run() > 0 && c.done() ? kFormDouble : 0;
}

bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// RFC 3986's unreserved and reserved characters but '[' and ']' (which
// validators take only around an IP literal); '%' only before two hex
// digits, at most one '#' and something before it, something after a
// leading "//".
uint8_t uriForms(const char* begin, const char* end) {
  const char* p = begin;
  if (p == end || !isAlpha(*p)) return 0;
  while (p != end && (isAlpha(*p) || isDigit(*p) || *p == '+' || *p == '-' || *p == '.')) ++p;
  if (p == end || *p != ':') return 0;
  ++p;
  if (p == end || *p == '#') return 0;
  if (end - p == 2 && p[0] == '/' && p[1] == '/') return 0;
  bool fragment = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (isAlpha(c) || isDigit(c)) continue;
    switch (c) {
      case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '@':
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
      case '=':
        continue;
      case '#':
        if (fragment) return 0;
        fragment = true;
        continue;
      case '%':
        if (end - p < 3 || !isHex(p[1]) || !isHex(p[2])) return 0;
        // Leaves p on the second hex digit; the loop's own step moves past it.
        p += 2;
        continue;
      default:
        return 0;
    }
  }
  return kFormAbsoluteUri;
}

// The forms a trimmed, non-empty text is in, but the token form.
ValueForms trimmedForms(const char* begin, const char* end) {
  const char first = *begin;
  if (isDigit(first) || first == '+' || first == '-' || first == '.') {
    const uint8_t numeric = numericForms(begin, end);
    // Only a digit can start a date or time, and a URI or NCName never starts with these
    // characters, so no other test follows.
    return numeric != 0 || !isDigit(first) ? numeric : temporalForms(begin, end);
  }
  if (first == 'I' || first == 'N') {
    const uint8_t numeric = numericForms(begin, end);
    if (numeric != 0) return numeric;
  }
  ValueForms forms = isAlpha(first) ? uriForms(begin, end) : 0;
  const std::string_view text(begin, static_cast<size_t>(end - begin));
  // The text true is also an NCName, giving 128 + 256 = 384, so a node that mixes it with other
  // names keeps the NCName bit.
  if (text == "true" || text == "false") forms |= kFormBoolean;
  if (isNCName(text)) forms |= kFormNCName;
  return forms;
}

}  // namespace

bool isNCName(std::string_view text) {
  if (text.empty() || !(isAlpha(text[0]) || text[0] == '_')) return false;
  for (const char c : text)
    if (!(isAlpha(c) || isDigit(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

bool isToken(std::string_view text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\n' || c == '\r') return false;
    if (c == ' ' && i > 0 && text[i - 1] == ' ') return false;
  }
  return true;
}

ValueForms valueFormsOf(const char* text, size_t length) {
  if (text == nullptr) return 0;
  // Judged before trimming: a 5 after a space is an integer but not a token. An empty text is a
  // token; a single space has no form at all.
  const ValueForms token = isToken(std::string_view(text, length)) ? kFormToken : 0;
  const char* begin = text;
  const char* end = text + length;
  while (begin != end && isXmlBlank(*begin)) ++begin;
  while (end != begin && isXmlBlank(end[-1])) --end;
  if (begin == end) return token;
  return token | trimmedForms(begin, end);
}

const char* valueFormName(int index) {
  // Position i names the bit 1 << i, so this order must follow ValueForm: index 3 is integer,
  // whose bit is 8.
  static const char* const kNames[kValueFormCount] = {"date",   "dateTime", "time",    "integer", "decimal",
                                                      "double", "anyURI",   "boolean", "NCName",  "token"};
  return index >= 0 && index < kValueFormCount ? kNames[index] : nullptr;
}

const char* datatypeOfForms(ValueForms forms) {
  // The first bit present wins, so a form must precede the wider ones set with it: 56 has to give
  // integer, not decimal or double. The token form comes last because numbers and names without
  // outer blanks carry it too.
  static const std::pair<ValueForms, const char*> kByPreference[] = {
      {kFormBoolean, "boolean"}, {kFormInteger, "integer"}, {kFormDecimal, "decimal"},
      {kFormDouble, "double"},   {kFormDate, "date"},       {kFormDateTime, "dateTime"},
      {kFormTime, "time"},       {kFormNCName, "NCName"},   {kFormAbsoluteUri, "anyURI"},
      {kFormToken, "token"}};
  for (const auto& [form, name] : kByPreference)
    if ((forms & form) != 0) return name;
  return nullptr;
}
