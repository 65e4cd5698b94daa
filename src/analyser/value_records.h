// The values of the tree's nodes, and the raw bytes of each chunk, handed
// from the thread that builds the tree to a thread that records them: the
// repeat test, the kinds and the 40 newest texts of every node, and the
// markup scanner's counts. One thread records them all, in the order they
// were handed over, so each node gets its values in arrival order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analyser/analysis_flags.h"
#include "analyser/event_queue.h"
#include "stats/raw_stream.h"

class CNode;

// A value for node: `length` bytes of text, text[length] being 0. node must
// stay alive until the queue finished.
void recordValue(CEventQueue& queue, CNode* node, const char* text, size_t length);
// The bytes of one chunk parsed (chunk[length] is 0), with the offset in the
// stream before which no parse error can lie (-1: none known).
void recordRawChunk(CEventQueue& queue, const char* chunk, int32_t length, int64_t safeEnd);

// Records the values of one input into their nodes, and counts the line
// feeds and the attribute spacing of its stream (see CRawStreamCounts). Runs
// on the consumer's side of the value queue: the nodes' values and the
// counts below are that thread's until the queue finished.
class CValueReplay {
 public:
  // flags must outlive the replay.
  explicit CValueReplay(CAnalysisFlags& flags) : m_flags(flags) {}
  // Records a block of whole records. false once memory ran out: the value
  // that did not fit was lost, the analysis is marked out of memory, and
  // nothing more is recorded.
  bool replay(const char* data, size_t size);

  // The same, one record at a time, for an analysis whose stages run on one
  // thread without a queue between them: a value for node (text[length] is
  // 0), and the bytes of one chunk read. record() returns false, and drops
  // every value after it, once memory ran out.
  bool record(CNode* node, const char* text, size_t length);
  void countChunk(const char* chunk, int32_t length, int64_t safeEnd);
  // Values are recorded again (a new input). With `view`, what the corpus
  // view keeps of a value goes there (recordViewValue) instead of into its
  // node; the queue must outlive the input's replay.
  void begin(CEventQueue* view = nullptr) {
    m_bStopped = false;
    m_pView = view;
    m_raw.reset();
  }
  // After the last chunk (once the queue finished): the stream ends for its
  // figures at offset `end` (-1: after its last byte).
  void endStream(int64_t end) { m_raw.end(end); }
  bool stopped() const { return m_bStopped; }

  // The raw counts of the stream, once it ended; they start again from 0.
  struct ChunkCounts {
    int64_t lineFeeds = 0;
    int64_t attributeSpacing = 0;
  };
  ChunkCounts takeCounts();

 private:
  CAnalysisFlags& m_flags;
  CRawStreamCounts m_raw;
  bool m_bStopped = false;  // record() ran out of memory
  CEventQueue* m_pView = nullptr;
};
