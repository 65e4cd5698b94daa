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
#include <new>
#include <vector>

#include "analyser/analysis_flags.h"
#include "analyser/event_queue.h"
#include "analyser/tree_builder.h"
#include "stats/stream_counters.h"

class CElement;
class CParserDriver;

// Registers the recording callbacks on parser, whose user data must be the
// CParserDriver that feeds it (see CParserDriver::events()).
void registerEventRecorders(XML_Parser parser);
// Registers callbacks that apply every event at once to the driver's replay
// (CParserDriver::direct()), for an analysis whose stages share one thread:
// the builder sees the same calls as through the queue.
void registerDirectHandlers(XML_Parser parser);

// A chunk of `length` bytes the parser was given (chunk[length] must be 0),
// after its events: whether the parser accepted it, and the offset in the
// stream before which no error can lie (see CParserDriver::safeEnd; -1:
// none known). An accepted chunk adds to the stream size.
void recordChunk(CEventQueue& queue, const char* chunk, int32_t length, int64_t safeEnd, bool accepted);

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
  // input's replay; null when no record is replayed (see apply). `names`:
  // see CTreeBuilder::begin.
  void begin(CElement* root, CEventQueue* rawChunks, CExpandedNames* names = nullptr);
  // Replays a block of whole records. false once the analysis stopped: it
  // ran out of memory (nothing after that event is replayed), or stop() was
  // called (nothing after that chunk is).
  bool replay(const char* data, size_t size);

  // Without a queue: one event applied at once, and the end of a chunk,
  // with the same stops as replay(); false, and nothing more applied, once
  // the analysis stopped.
  template <typename Event>
  bool apply(Event&& event) {
    if (m_bStopped) return false;
    try {
      event(m_builder);
    } catch (const std::bad_alloc&) {
      m_flags.m_bOutOfMemory = 1;
    }
    if (m_flags.m_bOutOfMemory) m_bStopped = true;
    return !m_bStopped;
  }
  bool applyChunkEnd(int32_t length) {
    if (m_bStopped) return false;
    m_stream.addStreamSize(length);
    if (m_flags.m_bStop) m_bStopped = true;
    return !m_bStopped;
  }
  // apply() or applyChunkEnd() stopped the analysis.
  bool stopped() const { return m_bStopped; }

 private:
  CTreeBuilder m_builder;
  StreamCounters& m_stream;
  CAnalysisFlags& m_flags;
  CEventQueue* m_pRawChunks = nullptr;
  std::vector<const char*> m_attributes;  // reused for every start tag
  bool m_bStopped = false;
};
