// The threads of one analysis and what passes between them.
//
// The thread that calls process() (the reading thread) reads the input and
// feeds the parser, whose events are recorded into the event queue. The
// event queue's consumer (the tree thread) replays them into the tree
// builder, which grows the structure tree and raises the counters; every
// value a node receives, and the raw bytes of every chunk, go on into the
// value queue, whose consumer (the value thread) records the values into
// their nodes and counts the chunks. With the corpus view on, what the view
// keeps of each value (its forms, the smallest values) goes on once more,
// into the view queue, whose consumer (the view thread) gathers it apart
// from the nodes and hands it to them at finish(). When a queue cannot start its thread,
// its consumer runs inline on its producer's thread; nothing else changes.
// An input started without threads has no queues at all: the parser's
// callbacks apply each event to the tree builder at once, and the builder
// hands each value straight to the value replay, all on the reading thread,
// with the same calls in the same order.
//
// Who owns what while an input runs (between start() and finish()):
// - the parser driver and the read loop: the reading thread;
// - the tree builder, the structure tree's shape and occurrence counts, and
//   the statistics objects it raises (stream counters, attributes, content
//   sizes, spacing, prefixes): the tree thread;
// - the nodes' values (CNodeValues, the repeat counts), the repeated-value
//   table of the content statistics, and the chunk counts of the value
//   replay: the value thread;
// - the view replay's table (the forms and kept values of every node): the
//   view thread; the nodes' own forms and kept values stay untouched;
// - m_flags: any thread, atomically;
// - m_pValueQueue: written by the reading thread only while the tree thread
//   does not run (before it starts, after it ended); read by the tree thread.
// After finish() everything is the reading thread's again.
//
// What two threads write sits on separate cache lines: a node keeps its
// values on a line of their own (see CNode), the repeated-value table is
// aligned apart from the content counters (see ContentStats), the parser
// driver is aligned on lines of its own, and so is the value replay here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "analyser/analysis_flags.h"
#include "analyser/event_queue.h"
#include "analyser/parse_events.h"
#include "analyser/parser_driver.h"
#include "analyser/value_records.h"
#include "analyser/view_values.h"
#include "model/value_sink.h"

class AttributeStats;
class CElement;
class CExpandedNames;
class ContentStats;
class SpacingStats;
class StreamCounters;

class CAnalysisPipeline final : public CValueSink {
 public:
  // The statistics the analysis writes; all must outlive the pipeline.
  CAnalysisPipeline(StreamCounters& stream, AttributeStats& attributes, ContentStats& content,
                    SpacingStats& spacing);
  // Finishes an input still running.
  ~CAnalysisPipeline();
  CAnalysisPipeline(const CAnalysisPipeline&) = delete;
  CAnalysisPipeline& operator=(const CAnalysisPipeline&) = delete;

  // ---- The reading thread ----

  // Starts one input whose tree grows below root: clears the flags, creates
  // the parser and starts the threads (without `threads`, every event and
  // value is applied at once on the reading thread: same calls, same
  // results). false when the parser could not be created (no memory);
  // nothing runs then. `names` (when not null) records the names by
  // namespace on the tree thread (see CTreeBuilder::begin).
  bool start(CElement* root, bool threads = true, CExpandedNames* names = nullptr);
  // Room for the next chunk inside the parser's buffer (see CParserDriver).
  char* chunkBuffer(int capacity) { return m_parser.chunkBuffer(capacity); }
  // Parses the chunk buffer's first `length` bytes (chunk, with chunk[length]
  // 0: the pointer chunkBuffer gave); their bytes go to the counts of the
  // raw stream. false when the parser rejects them: the stream's figures
  // then end at the error's offset (parseErrorOffset).
  bool parse(const char* chunk, int length);
  // After a rejected parse: the offset of the error in the stream (-1 when
  // the parser gave none).
  int64_t parseErrorOffset() const { return m_nStreamEnd; }
  // At the end of the input: the parser's final call (see
  // CParserDriver::finish); false when the document ended too early.
  bool finishParse() { return m_parser.finish(); }
  // True when nothing more read would be used: stop() came, or the tree's
  // replay stopped.
  bool shouldStop() const { return m_flags.m_bStop || replayStopped(); }
  // Hands everything recorded over, waits until the threads have replayed
  // it and ends them, and adds the chunk counts to the statistics. Further
  // calls do nothing.
  void finish();

  // After finish(): the tree's replay stopped early (out of memory, or at
  // the end of the chunk in which stop() was called).
  bool replayStopped() const { return m_bDirect ? m_eventReplay.stopped() : m_events && m_events->stopped(); }
  // Any thread ran out of memory where nothing recovers.
  bool ranOutOfMemory() const { return m_flags.m_bOutOfMemory != 0; }
  void noteOutOfMemory() { m_flags.m_bOutOfMemory = 1; }
  // The parser of the input, until releaseParser().
  const CParserDriver& parser() const { return m_parser; }
  void releaseParser() { m_parser.release(); }

  // ---- Any thread ----

  // Ends the read loop after the chunk in hand, and the tree's replay at
  // that chunk's end.
  void stop() { m_flags.m_bStop = 1; }

  // ---- CValueSink: the tree thread while an input runs, else any ----

  // Queued for the value thread while an input runs with threads, recorded
  // at once otherwise.
  void takeValue(CNode& node, const char* text, size_t length) override;
  void countRepeatedValue(const char* text) override;

 private:
  StreamCounters& m_stream;
  ContentStats& m_content;
  SpacingStats& m_spacing;
  CAnalysisFlags m_flags;

  // Reading thread.
  CParserDriver m_parser;
  // Tree thread (the builder and its replay).
  CEventReplay m_eventReplay;
  // Value thread.
  alignas(64) CValueReplay m_valueReplay;
  // View thread.
  alignas(64) CViewValueReplay m_viewReplay;

  // Created by start(), each queue with the replay that consumes it; the
  // value queue outlives the event queue's thread, which feeds it.
  alignas(64) std::optional<CEventQueue> m_values;
  std::optional<CEventQueue> m_events;
  // With the corpus view: fed by the value thread, it outlives that queue.
  std::optional<CEventQueue> m_view;
  CEventQueue* m_pValueQueue = nullptr;
  // The input runs without queues (reading thread).
  bool m_bDirect = false;
  // Where the raw stream's figures end: -1 after its last byte (reading
  // thread).
  int64_t m_nStreamEnd = -1;
  bool m_bRunning = false;
};
