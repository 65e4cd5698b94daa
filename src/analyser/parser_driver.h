// The analyser's dealings with expat: creating the parser with the event
// handlers, feeding chunks (never with the final flag), the reparse-deferral
// policy, and the error of a rejected chunk.
#pragma once

#include <cstdint>
#include <expat.h>
#include <string>

class CParserDriver {
 public:
  CParserDriver() = default;
  ~CParserDriver() { release(); }
  CParserDriver(const CParserDriver&) = delete;
  CParserDriver& operator=(const CParserDriver&) = delete;

  // Creates a parser (no encoding name, no namespace processing) with the
  // handlers registered and userData as its user data. false without memory.
  bool create(void* userData);
  // Parses one chunk of at least one byte. false when the parser rejects it.
  bool feed(const char* data, int length);
  // At the end of the input: parses whatever the parser still holds back
  // (without a final call, so defects seen only at the end go unreported).
  // false when that rejects the input.
  bool finish();
  // Frees the parser; the handle becomes null.
  void release();

  // The parser's message for its error, and the line it stopped at (from 1).
  const char* errorText() const;
  int32_t errorLine() const;
  // True when the parser stopped because it could not allocate memory.
  bool ranOutOfMemory() const { return m_handle != nullptr && XML_GetErrorCode(m_handle) == XML_ERROR_NO_MEMORY; }

  XML_Parser* handlePtr() { return &m_handle; }
  bool isActive() const { return m_handle != nullptr; }
  // Called by the handlers for each event they receive.
  void noteEvent() { ++m_nEvents; }

 private:
  void setDeferral(bool enabled);

  XML_Parser m_handle = nullptr;
  uint64_t m_nEvents = 0;
  int64_t m_nQuietBytes = 0;
  bool m_bDeferring = false;
  bool m_bLastFeedDeferred = false;
};
