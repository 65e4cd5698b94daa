/*
 * Sorts one text into a value kind by its shape alone, with no state kept between calls.
 * valueKindOf trims blanks, then tries the shapes in a fixed order and returns the first that fits
 * the whole remainder. The date, number and currency tests each run a fresh CScan over the text; a
 * failed step may leave it partway, so a test that tries a second reading rewinds first. The web
 * and mail address tests search the text directly.
 */
#include "model/value_shape.h"

#include <cstring>
#include <string_view>

#include "model/value_kind.h"

namespace {

// The cast keeps bytes above 0x7F, negative where char is signed, from passing as blanks.
inline bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the text from left to right; every step either takes what it looks
// for and moves on, or takes nothing.
class CScan {
 public:
  explicit CScan(std::string_view text) : m_text(text) {}

  bool atEnd() const { return m_at == m_text.size(); }
  char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
  size_t position() const { return m_at; }
  void rewind(size_t at) { m_at = at; }

  bool take(char c) {
    if (atEnd() || m_text[m_at] != c) return false;
    ++m_at;
    return true;
  }
  bool take(std::string_view word) {
    if (m_text.compare(m_at, word.size(), word) != 0) return false;
    m_at += word.size();
    return true;
  }
  bool takeSign() { return take('+') || take('-'); }
  // Takes a run of digits; its length (0 when none).
  size_t digits() {
    size_t start = m_at;
    while (!atEnd() && isDigit(m_text[m_at])) ++m_at;
    return m_at - start;
  }
  bool digits(size_t least, size_t most) {
    // The whole run is taken before its length is judged, so 123:00 fails as a time instead of
    // matching on two digits.
    size_t n = digits();
    return n >= least && n <= most;
  }

 private:
  std::string_view m_text;
  size_t m_at = 0;
};

// D{1,2}:DD or D{1,2}:DD:DD, then an optional fraction and zone.
bool takeTime(CScan& scan) {
  // Only the run lengths count, not the ranges: 99:99 passes.
  if (!scan.digits(1, 2) || !scan.take(':') || !scan.digits(2, 2)) return false;
  if (scan.take(':') && !scan.digits(2, 2)) return false;
  if (scan.take('.') && scan.digits() == 0) return false;
  if (scan.take('Z')) return true;
  if (!scan.takeSign()) return true;
  size_t zone = scan.digits();
  // Zones +0130 and +01:30 fit; +01 alone does not, as two digits must be followed by ':' and two
  // more.
  return zone == 4 || (zone == 2 && scan.take(':') && scan.digits(2, 2));
}

bool isDate(std::string_view text) {
  // Three digit runs split by one separator; the run lengths decide.
  CScan scan(text);
  size_t a = scan.digits();
  if (a == 0) return false;
  char separator = scan.peek();
  if (separator == '-') {
    if (a != 4 || !scan.take('-') || !scan.digits(2, 2) || !scan.take('-') || !scan.digits(2, 2)) return false;
    if (scan.atEnd()) return true;
    if (!scan.take('T') && !scan.take(' ')) return false;
    return takeTime(scan) && scan.atEnd();
  }
  if (separator == ':') {
    // The run already read was the hours, so the time is read again from the start.
    scan.rewind(0);
    return takeTime(scan) && scan.atEnd();
  }
  if (separator != '/' && separator != '.') return false;
  scan.take(separator);
  size_t b = scan.digits();
  // The same separator must come twice, so 1.5 fails here and is left for isDecimal, and 1/2.2024
  // is no date.
  if (!scan.take(separator)) return false;
  size_t c = scan.digits();
  if (!scan.atEnd()) return false;
  bool shortFirst = a <= 2 && b >= 1 && b <= 2;
  if (separator == '.') return shortFirst && c == 4;
  return (shortFirst && (c == 2 || c == 4)) || (a == 4 && b >= 1 && b <= 2 && c >= 1 && c <= 2);
}

bool isInteger(std::string_view text) {
  CScan scan(text);
  scan.takeSign();
  return scan.digits() > 0 && scan.atEnd();
}

bool isDecimal(std::string_view text) {
  CScan scan(text);
  scan.takeSign();
  size_t whole = scan.digits();
  size_t fraction = scan.take('.') ? scan.digits() : 0;
  if (whole + fraction == 0) return false;
  if (scan.take('e') || scan.take('E')) {
    scan.takeSign();
    if (scan.digits() == 0) return false;
  }
  return scan.atEnd();
}

bool takeCurrencySign(CScan& scan) {
  static constexpr std::string_view kSigns[] = {"\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"};
  // Each code takes four bytes with its space; the last space is needed too, or the step of four
  // would jump over the closing zero.
  static constexpr char kCodes[] =
      "USD EUR GBP JPY CHF CNY CAD AUD NZD SEK NOK DKK PLN CZK HUF RUB INR BRL MXN ZAR KRW HKD SGD TRY ";
  // Most texts are told apart by their first byte, before any comparison.
  const char c = scan.peek();
  if (c == '$') return scan.take('$');
  if (c == '\xC2' || c == '\xE2') {
    for (std::string_view sign : kSigns)
      if (scan.take(sign)) return true;
    return false;
  }
  if (c < 'A' || c > 'Z') return false;
  for (const char* code = kCodes; *code != '\0'; code += 4)
    if (scan.take(std::string_view(code, 3))) return true;
  return false;
}

// Digits followed by any number of groups of ',' or '.' and digits.
bool takeAmount(CScan& scan) {
  if (scan.digits() == 0) return false;
  for (;;) {
    size_t before = scan.position();
    if (!scan.take(',') && !scan.take('.')) return true;
    if (scan.digits() == 0) {
      // A separator without digits after it is put back: $5. leaves the point unread, so the
      // caller's end test fails.
      scan.rewind(before);
      return true;
    }
  }
}

bool isCurrency(std::string_view text) {
  CScan scan(text);
  scan.take('-');
  size_t start = scan.position();
  if (takeCurrencySign(scan)) {
    scan.take(' ');
    if (takeAmount(scan) && scan.atEnd()) return true;
  }
  // The first reading may have stopped anywhere; going back to just after the optional '-' lets 12
  // USD and -12 USD be read amount first.
  scan.rewind(start);
  if (!takeAmount(scan)) return false;
  scan.take(' ');
  return takeCurrencySign(scan) && scan.atEnd();
}

bool hasBlank(std::string_view text) {
  for (char c : text)
    if (isBlank(c)) return true;
  return false;
}

bool isWebAddress(std::string_view text) {
  static constexpr std::string_view kSchemes[] = {"http://", "https://", "ftp://"};
  for (std::string_view scheme : kSchemes) {
    // At least one byte must follow the scheme; this also keeps text[i] in range below.
    if (text.size() <= scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == scheme[i];
    }
    if (same) return !hasBlank(text);
  }
  return false;
}

bool isMailAddress(std::string_view text) {
  size_t at = text.find('@');
  if (at == 0 || at == std::string_view::npos) return false;
  // The domain must hold a point once both its end bytes are cut off: b.c leaves the point and
  // passes, while .com leaves co and fails.
  std::string_view domain = text.substr(at + 1);
  if (domain.find('@') != std::string_view::npos || hasBlank(text)) return false;
  // A point inside the part, not at either of its ends.
  return domain.size() >= 3 && domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

}  // namespace

int valueKindOf(const char* text, size_t length) {
  if (text == nullptr) return kValueNone;
  size_t begin = 0;
  while (begin < length && isBlank(text[begin])) ++begin;
  while (length > begin && isBlank(text[length - 1])) --length;
  if (begin == length) return kValueNone;
  const std::string_view value(text + begin, length - begin);
  const char first = value[0];
  if (isDigit(first) || first == '+' || first == '-' || first == '.') {
    if (isDigit(first) && isDate(value)) return kValueDate;
    // isInteger goes before isDecimal, which accepts plain digits too. A text that fits neither
    // goes on to the later tests, as 12 USD does to isCurrency.
    if (isInteger(value)) return kValueNumber;
    if (isDecimal(value)) return kValueFloat;
  }
  if (isCurrency(value)) return kValueCurrency;
  if (isWebAddress(value)) return kValueUrl;
  if (isMailAddress(value)) return kValueEmail;
  return kValueNone;
}
