// A JSON document written to a sink as it is made, so that it is never held
// whole in memory: the caller opens objects and arrays, and hands over one
// member or element at a time; only that value is built in memory.
//
// Layout: two spaces per level of nesting; an array of scalars on one line;
// an array's element that is an object of scalars and arrays of scalars (a
// row) on one line when it fits in 100 columns; every other member and
// element on a line of its own.
// The text is UTF-8 and ends in a line feed; strings must be valid UTF-8.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/text_sink.h"

class CJsonWriter {
 public:
  using Json = nlohmann::ordered_json;

  // Writes into `sink`, which must outlive the writer, in blocks.
  explicit CJsonWriter(const CTextSink& sink) : m_out(sink) {}
  CJsonWriter(const CJsonWriter&) = delete;
  CJsonWriter& operator=(const CJsonWriter&) = delete;

  // Opens the document, an element of the array being written, or (with
  // `key`) a member of the object being written.
  void beginObject();
  void beginObject(std::string_view key);
  void beginArray();
  void beginArray(std::string_view key);
  // Closes the innermost open object or array; after the outermost, the
  // document's final line feed goes out and everything is handed to the sink.
  void end();

  // A member of the object being written, or an element of the array.
  void member(std::string_view key, const Json& value);
  void element(const Json& value);

 private:
  struct Level {
    bool object;
    bool empty;
  };
  // The separator before a new member or element, and its indentation.
  void next();
  void open(char bracket, bool object);
  void indent(size_t depth);
  // `value` laid out from the current position, its lines at `depth`; a row
  // when it is an array's element.
  void write(const Json& value, size_t depth, bool row);

  CChunkedText m_out;
  std::vector<Level> m_levels;
};

// The whole document a writer gives, as one string.
std::string collectJson(const std::function<void(CJsonWriter&)>& write);
