// The parser's events as records in a CEventQueue. The parser's callbacks
// (registered by registerEventRecorders) copy each event with its strings
// into the queue, and the read loop adds the start and the end of every
// chunk; CEventReplay hands the records to its tree builder, in the same
// order, on the consumer's side. The builder thus sees exactly the calls the
// parser made, chunk by chunk, wherever it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expat.h>
#include <vector>

#include "analyser/analysis_flags.h"
#include "analyser/event_queue.h"
#include "analyser/tree_builder.h"

class CElement;
class CParserDriver;

// Registers the recording callbacks on parser, whose user data must be the
// CParserDriver that feeds it (see CParserDriver::events()).
void registerEventRecorders(XML_Parser parser);

// A chunk of `length` bytes read from the input, before the parser gets it;
// chunk[length] must be 0.
void recordChunkStart(CEventQueue& queue, const char* chunk, int32_t length);
// The parser accepted the chunk of `length` bytes.
void recordChunkEnd(CEventQueue& queue, int32_t length);

// Replays records into a tree builder, for one input at a time. Runs on the
// consumer's side of the event queue: the builder, and all it writes, are
// that thread's until the queue finished.
class CEventReplay {
 public:
  // What the builder writes, and the flags of the analysis; all must
  // outlive the replay.
  CEventReplay(StreamCounters& stream, AttributeStats& attributes, ContentStats& content, SpacingStats& spacing,
               CAnalysisFlags& flags)
      : m_builder(stream, attributes, content, spacing, flags), m_stream(stream), m_flags(flags) {}

  // A new input whose tree grows below root; the bytes of every chunk are
  // handed on to rawChunks (see recordRawChunk), which must outlive the
  // input's replay.
  void begin(CElement* root, CEventQueue& rawChunks);
  // Replays a block of whole records. false once the analysis stopped: it
  // ran out of memory (nothing after that event is replayed), or stop() was
  // called (nothing after that chunk is).
  bool replay(const char* data, size_t size);

 private:
  CTreeBuilder m_builder;
  StreamCounters& m_stream;
  CAnalysisFlags& m_flags;
  CEventQueue* m_pRawChunks = nullptr;
  std::vector<const char*> m_attributes;  // reused for every start tag
};
