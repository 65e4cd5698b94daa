/*
 * Turns a JSON file into checked values in three steps: a parse with bounded nesting, a check of
 * the document's format and layout version, then typed reads of single fields. The first two
 * report failure as false with a reason; the field readers throw CJsonFieldError, so a caller can
 * read many fields in a row and catch once. The reader's shared state is the largest magnitude
 * read so far, raised by the count and byte readers.
 */
#include "report/json_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// Built by appending: GCC 12 warns wrongly about "literal" + std::string.
std::string quotedKey(std::string_view key) {
  std::string text = "\"";
  text += key;
  text += '"';
  return text;
}

[[noreturn]] void fail(const std::string& what, const Json& found, const char* wanted) {
  throw CJsonFieldError(what + " is " + shortJson(found) + ", not " + wanted);
}

// An integer written as an integer, from -(2^63-1) to 2^63-1 (so that its
// size is one too): 14.0, 1e3 and 2^63 are none.
std::optional<int64_t> integerOf(const Json& value) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  if (value.is_number_unsigned()) {
    // Asked before the signed case because is_number_integer() is true for unsigned numbers too.
    // 2^63 fits uint64_t but exceeds kMost, so it falls through to nullopt.
    const uint64_t number = value.get<uint64_t>();
    if (number <= static_cast<uint64_t>(kMost)) return static_cast<int64_t>(number);
  } else if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    // Refusing -2^63 is what lets savedBytes negate a value without overflow.
    if (number >= -kMost) return number;
  }
  return std::nullopt;
}

}  // namespace

bool parseJsonBounded(std::FILE* file, Json& into, std::string& reason) {
  // The depth is counted as values open, so that a deep document is never
  // built (copying or walking one would recurse as deep).
  bool tooDeep = false;
  // The outermost value opens at depth 0, so 32 nested levels pass and the 33rd, opening at depth
  // 32, sets the flag. From then on the callback refuses whatever follows.
  const Json::parser_callback_t bound = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      tooDeep = true;
    return !tooDeep;
  };
  // The last argument turns exceptions off: a syntax error comes back as a discarded value.
  into = Json::parse(file, bound, false);
  // Asked before the discarded test, since a document emptied by the callback can come back as a
  // plain null, which that test would let through.
  if (tooDeep) {
    into = nullptr;
    reason = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  if (into.is_discarded()) {
    reason = "not a JSON document";
    return false;
  }
  return true;
}

bool checkJsonLayout(const Json& document, std::string_view format, std::string& reason) {
  const auto found = document.is_object() ? document.find("format") : document.end();
  if (!document.is_object() || found == document.end() || !found->is_string() ||
      found->get_ref<const std::string&>() != format) {
    reason = format == "quarvel-stats" ? "not the JSON figures of an input" : "not a " + std::string(format) + " document";
    return false;
  }
  const auto version = document.find("version");
  // 2.0 is a float and so no version: it is reported as found, like 0 or 3, while 1 gets the
  // advice to run again.
  const bool integer = version != document.end() && version->is_number_integer();
  if (integer && *version == kJsonLayoutVersion) return true;
  if (integer && *version >= 1 && *version < kJsonLayoutVersion) {
    reason = "written by an older quarvel: run it again with --json";
    return false;
  }
  reason = "layout version " + (version == document.end() ? std::string("missing") : shortJson(*version)) +
           " (this quarvel reads version " + std::to_string(kJsonLayoutVersion) + " only)";
  return false;
}

std::string shortJson(const Json& value) {
  constexpr size_t kShown = 40;
  // Escaping to ASCII keeps the cut below from splitting a multi-byte character, and `replace`
  // keeps dump from throwing on invalid UTF-8 while an error is being reported.
  std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

const Json& CJsonFieldReader::field(const Json& object, std::string_view key) const {
  if (!object.is_object()) throw CJsonFieldError("an object wanted, not " + shortJson(object));
  const auto found = object.find(key);
  // Just a missing key throws; a key holding null is returned, and the caller decides whether null
  // is allowed.
  if (found == object.end()) throw CJsonFieldError(quotedKey(key) + " missing");
  return *found;
}

int64_t CJsonFieldReader::count(const Json& object, std::string_view key) {
  return countValue(field(object, key), quotedKey(key));
}

int64_t CJsonFieldReader::countValue(const Json& value, const std::string& what) {
  const std::optional<int64_t> number = integerOf(value);
  if (!number || *number < 0) fail(what, value, "a count (an integer from 0 to 2^63-1)");
  m_nLargestCount = std::max(m_nLargestCount, *number);
  return *number;
}

bool CJsonFieldReader::flag(const Json& object, std::string_view key) const {
  const Json& value = field(object, key);
  if (!value.is_boolean()) fail(quotedKey(key), value, "true or false");
  return value.get<bool>();
}

const std::string& CJsonFieldReader::text(const Json& object, std::string_view key) const {
  return textValue(field(object, key), quotedKey(key));
}

// The reference points into the document, so copy the text if it must outlive it.
const std::string& CJsonFieldReader::textValue(const Json& value, const std::string& what) const {
  if (!value.is_string()) fail(what, value, "a string");
  return value.get_ref<const std::string&>();
}

int64_t CJsonFieldReader::savedBytes(const Json& object, std::string_view key) {
  const Json& value = field(object, key);
  const std::optional<int64_t> number = integerOf(value);
  if (!number) fail(quotedKey(key), value, "a number of bytes (an integer from -(2^63-1) to 2^63-1)");
  // The magnitude counts: -500 raises the largest count to 500 just as 500 does.
  m_nLargestCount = std::max(m_nLargestCount, *number < 0 ? -*number : *number);
  return *number;
}

std::optional<double> CJsonFieldReader::gain(const Json& object, std::string_view key) const {
  const Json& value = field(object, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_number() || !std::isfinite(value.get<double>())) fail(quotedKey(key), value, "null or a number");
  return value.get<double>();
}

const Json& CJsonFieldReader::array(const Json& object, std::string_view key) const {
  const Json& value = field(object, key);
  if (!value.is_array()) fail(quotedKey(key), value, "an array");
  return value;
}
