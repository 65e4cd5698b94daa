// The two flags through which the threads of one analysis end it early.
// Any thread may set either; each is read by the threads that must stop.
#pragma once

#include <atomic>

#include "base/error_codes.h"
#include "base/log.h"

struct CAnalysisFlags {
  // stop() was called: the read loop ends after the chunk in hand, and the
  // tree's replay at the end of the chunk it is in.
  std::atomic<int> m_bStop{0};
  // Memory ran out where nothing recovers: the tree's replay ends after the
  // event in hand, and the input fails as out of memory.
  std::atomic<int> m_bOutOfMemory{0};

  // Memory ran out in `where` where nothing recovers: the thread's last
  // error, the log and the flag say so.
  void outOfMemoryIn(const char* where) {
    g_nLastError = kErrorOutOfMemory;
    logError(0, where, "Out of memory");
    m_bOutOfMemory = 1;
  }

  void clear() {
    m_bStop = 0;
    m_bOutOfMemory = 0;
  }
};
