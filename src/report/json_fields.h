// Reading back the JSON documents this program writes (quarvel --merge):
// the one layout version every writer puts in, a parse whose nesting is
// bounded before any value is built, and field readers that take only what
// a writer could have written: counts as integers from 0 to 2^63-1, gains
// as null or a finite number, texts as strings.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The version of the layout of NAME.stats.json, quarvel-index.json and
// quarvel-corpus.json that this build writes, and the only one it reads.
inline constexpr int kJsonLayoutVersion = 2;

// No document of this program nests deeper than a few levels; a parse stops
// past this depth.
inline constexpr int kMaxJsonDepth = 32;

// Parses a whole file; false with the reason (not JSON, nested too deep)
// when it does not give one document. `into` then holds nothing of use.
bool parseJsonBounded(std::FILE* file, nlohmann::ordered_json& into, std::string& reason);

// True when `document` is an object of that format and of this build's
// layout version; else false with the reason: a version older than this
// build's is "written by an older quarvel: run it again with --json", any
// other (newer, not a number, missing) is named as found.
bool checkJsonLayout(const nlohmann::ordered_json& document, std::string_view format, std::string& reason);

// A value as a short text for a message (JSON, ASCII, at most some 40
// characters).
std::string shortJson(const nlohmann::ordered_json& value);

// What a field reader throws: the reason names the field and what it found.
class CJsonFieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the fields of the objects of one document, remembering the largest
// count read, so that a caller adding the counts of many documents can tell
// in advance that no sum overflows.
class CJsonFieldReader {
 public:
  const nlohmann::ordered_json& field(const nlohmann::ordered_json& object, std::string_view key) const;
  int64_t count(const nlohmann::ordered_json& object, std::string_view key);
  // The same of a value that is no field; `what` names it in the reason.
  int64_t countValue(const nlohmann::ordered_json& value, const std::string& what);
  bool flag(const nlohmann::ordered_json& object, std::string_view key) const;
  const std::string& text(const nlohmann::ordered_json& object, std::string_view key) const;
  const std::string& textValue(const nlohmann::ordered_json& value, const std::string& what) const;
  // Bytes saved, which a longer name can make negative: an integer from
  // -(2^63-1) to 2^63-1 (its size counts as a count).
  int64_t savedBytes(const nlohmann::ordered_json& object, std::string_view key);
  // A gain in percent (negative where it costs); absent for null.
  std::optional<double> gain(const nlohmann::ordered_json& object, std::string_view key) const;
  const nlohmann::ordered_json& array(const nlohmann::ordered_json& object, std::string_view key) const;

  int64_t largestCount() const { return m_nLargestCount; }

 private:
  int64_t m_nLargestCount = 0;
};
