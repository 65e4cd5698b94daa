// The raw markup scanner: surplus spaces inside the tags of the stream.
//
// A lexical heuristic over the raw bytes: it knows only "<", ">", "!", "?",
// "=", the two quotes and the space 0x20 (tabs and line ends are ordinary
// name characters). A run of k >= 2 spaces inside a tag counts k - 1. The
// scan goes tag by tag: from a "<", the tokens of the tag (a name, then
// optionally "=" and a value, each after its leading spaces), then up to the
// next ">" after the last token read; "<!" and "<?" are passed over without
// counting. Its quirks: the spaces after a name without a value are counted
// twice (once behind the name, once as the next token's leading spaces); a
// token without a name ("=value") ends the tokens of its tag; the ">" right
// after "<" does not end the tag.
//
// The scanner keeps its state from one piece of the stream to the next, so
// a tag and a run of spaces cut by a chunk boundary count as the whole tag
// and the whole run would. A zero byte ends the text as the end of the
// stream does: it ends the tag it is in, and the scan goes on at the next
// "<".
#pragma once

#include <cstddef>
#include <cstdint>

class CMarkupScanner {
 public:
  // Scans the next `length` bytes of the stream.
  void scan(const char* bytes, size_t length);
  // The stream ends here: the tag in hand ends with it. The scanner is then
  // ready for a new stream (its count is kept).
  void end();
  // Surplus spaces counted so far.
  int64_t count() const { return m_nCount; }
  // A new stream, count 0.
  void reset() { *this = CMarkupScanner(); }

 private:
  enum State : uint8_t {
    kOutside,            // looking for "<"
    kAfterOpen,          // "<" was the last byte; the next decides
    kSkipToClose,        // looking for the ">" that ends the tag
    kLeadingSpaces,      // a token's leading spaces
    kName,               // a token's name
    kSpacesAfterName,    // spaces behind a name: "=" may follow
    kSpacesAfterEquals,  // spaces behind "="
    kQuoted,             // a quoted value, up to m_quote
    kUnquoted,           // an unquoted value, up to a space or ">"
  };
  // Scans bytes that hold no zero byte.
  void scanText(const char* p, const char* end);
  // A run of spaces ended: its surplus counts.
  void endRun() {
    if (m_nRun >= 2) m_nCount += m_nRun - 1;
    m_nRun = 0;
  }

  State m_state = kOutside;
  char m_quote = 0;
  bool m_bNameFound = false;  // the current token has a name
  int64_t m_nRun = 0;         // spaces of the run in hand
  int64_t m_nCount = 0;
};

// The surplus spaces of one zero-terminated text scanned as a whole stream.
int64_t countAttributeSpacing(const char* text);
