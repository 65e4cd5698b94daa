// A heap object owning one copy of a text. An empty source gives an object
// that holds no text, which compares and measures as the empty text.
#pragma once

#include <cstring>
#include <string>

class COwnedString {
 public:
  explicit COwnedString(const char* source = nullptr) { assign(source); }
  COwnedString(const char* source, size_t length) : m_text(source != nullptr ? source : "", source != nullptr ? length : 0) {}

  // Frees the old copy and keeps a copy of source (none when empty).
  void assign(const char* source) { m_text.assign(source != nullptr ? source : ""); }

  // The text, or null when the object holds none.
  const char* text() const { return m_text.empty() ? nullptr : m_text.c_str(); }
  // The text, "" when none: for comparisons and lengths.
  const std::string& str() const { return m_text; }
  size_t length() const { return m_text.size(); }

 private:
  std::string m_text;
};
