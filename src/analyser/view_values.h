// The corpus view's facts of an input's values (the forms and the kept
// smallest values of each node, see CViewValueFacts), gathered on a thread
// of their own: the value thread records each value of a node that records
// forms into a queue (recordViewValue) and goes on, and the consumer of
// that queue (the view thread) gathers the facts per node in a table of its
// own. It touches no node while the input runs, so that the lines the value
// thread writes stay with it; once the queue finished, handBack() gives each
// node its facts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analyser/analysis_flags.h"
#include "analyser/event_queue.h"
#include "model/view_value_facts.h"

class CNode;

// A value of `node`: `length` bytes of text whose CNodeValues::hashText is
// `hash`. node must stay alive until handBack().
void recordViewValue(CEventQueue& queue, CNode* node, const char* text, size_t length, uint32_t hash);

class CViewValueReplay {
 public:
  // flags must outlive the replay.
  explicit CViewValueReplay(CAnalysisFlags& flags) : m_flags(flags) {}

  // A new input, whose nodes keep `keep` values each (0: none); forgets
  // anything not handed back.
  void begin(uint32_t keep);
  // The consumer of the queue: gathers a block of whole records. false once
  // memory ran out: the analysis is marked out of memory, and nothing more
  // is gathered.
  bool replay(const char* data, size_t size);
  // Once the queue finished: each node gets the facts of its values
  // (CNode::takeViewFacts), and the table is emptied.
  void handBack();

 private:
  struct Slot {
    CNode* node = nullptr;  // null: free
    CViewValueFacts facts;
  };
  // The slot of `node`, taken when it has none.
  Slot& slotOf(CNode* node);
  void grow();

  CAnalysisFlags& m_flags;
  uint32_t m_nKeep = 0;
  bool m_bStopped = false;
  // Open addressing by node address, a power of two long, at most half full.
  std::vector<Slot> m_slots;
  size_t m_nUsed = 0;
};
