// The parser's events as records in a CEventQueue. The parser's callbacks
// (registered by registerEventRecorders) copy each event with its strings
// into the queue, and the read loop adds the start and the end of every
// chunk; CEventReplay hands the records to the handlers, in the same order,
// on the consumer's side. The handlers thus see exactly the calls the parser
// made, chunk by chunk, wherever they run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expat.h>
#include <vector>

#include "analyser/event_queue.h"

class CAppLogic;
class CParserDriver;

// Registers the recording callbacks on parser, whose user data must be the
// CParserDriver that feeds it (see CParserDriver::events()).
void registerEventRecorders(XML_Parser parser);

// A chunk of `length` bytes read from the input, before the parser gets it;
// chunk[length] must be 0.
void recordChunkStart(CEventQueue& queue, const char* chunk, int32_t length);
// The parser accepted the chunk of `length` bytes.
void recordChunkEnd(CEventQueue& queue, int32_t length);

// Replays records into an analyser, for one input.
class CEventReplay {
 public:
  // logic must outlive the replay.
  explicit CEventReplay(CAppLogic& logic) : m_logic(logic) {}
  // Replays a block of whole records. false once the analysis stopped: it
  // ran out of memory (nothing after that event is replayed), or stop() was
  // called (nothing after that chunk is).
  bool replay(const char* data, size_t size);

 private:
  CAppLogic& m_logic;
  std::vector<const char*> m_attributes;  // reused for every start tag
};
