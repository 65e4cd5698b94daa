// The analyser's dealings with expat: creating the parser, which writes its
// events into an event queue, feeding chunks, the final call at the end of
// the input, the reparse-deferral policy, and the error of a rejected chunk
// or of an input that ended too early.
#pragma once

#include <cstdint>
#include <expat.h>
#include <string>

class CEventQueue;
class CEventReplay;

// Alone on its cache lines: the reading thread writes it for every event,
// while the tree thread writes what sits around it (see CAnalysisPipeline).
class alignas(64) CParserDriver {
 public:
  CParserDriver() = default;
  ~CParserDriver() { release(); }
  CParserDriver(const CParserDriver&) = delete;
  CParserDriver& operator=(const CParserDriver&) = delete;

  // Creates a parser (no encoding name, no namespace processing) that records
  // its events into events, or without events applies them at once to
  // direct; whichever is given must outlive the parser. false without
  // memory.
  bool create(CEventQueue* events, CEventReplay* direct = nullptr);
  // Room for the next chunk, `capacity` bytes inside the parser's own buffer,
  // valid until feed(); null when the parser has no memory for it (or has
  // stopped).
  char* chunkBuffer(int capacity) { return static_cast<char*>(XML_GetBuffer(m_handle, capacity)); }
  // Parses the first `length` bytes (at least one) of the chunk buffer. false
  // when the parser rejects them.
  bool feed(int length);
  // After an accepted feed: the offset in the stream up to which the parser
  // has consumed the bytes (just past its last parse event), which no later
  // error lies before; -1 when it does not say (while deferring).
  int64_t safeEnd() const { return m_nSafeEnd; }
  // After a rejected feed: the offset in the stream of the error.
  int64_t errorOffset() const;
  // At the end of the input: the final call, with deferral off, which parses
  // whatever the parser still holds back and checks that the document is
  // complete. false when it is not (no document element, an element or a
  // token left open, a character cut short), or when that parse fails.
  bool finish();
  // Frees the parser; the handle becomes null.
  void release();

  // The parser's message for its error, the line it stopped at (from 1) and
  // the column on that line (from 0, as expat and xmlwf count it).
  const char* errorText() const;
  int64_t errorLine() const;
  int64_t errorColumn() const;
  // True when the parser stopped because it, or the recording of an event,
  // could not allocate memory.
  bool ranOutOfMemory() const {
    return m_bRecordFailed || (m_handle != nullptr && XML_GetErrorCode(m_handle) == XML_ERROR_NO_MEMORY);
  }

  // For the recording callbacks: the queue, each event, and an event that
  // could not be recorded (the parse stops).
  CEventQueue* events() const { return m_pEvents; }
  CEventReplay* direct() const { return m_pDirect; }
  void noteEvent() { ++m_nEvents; }
  void noteDoctype() { m_bDoctype = true; }
  // The document declared a document type (<!DOCTYPE ...>); kept after
  // release().
  bool declaredDoctype() const { return m_bDoctype; }
  void stopOutOfMemory();

 private:
  void setDeferral(bool enabled);

  XML_Parser m_handle = nullptr;
  CEventQueue* m_pEvents = nullptr;
  CEventReplay* m_pDirect = nullptr;
  bool m_bRecordFailed = false;
  uint64_t m_nEvents = 0;
  int64_t m_nQuietBytes = 0;
  int64_t m_nSafeEnd = -1;
  bool m_bDeferring = false;
  bool m_bDoctype = false;
};
