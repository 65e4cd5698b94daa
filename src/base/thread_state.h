// What the threads of one analysis share of the per-thread state: the
// last-error code and where log messages go. A thread that starts a helper
// for its analysis takes currentThreadState() and the helper adopts it for
// its lifetime, so that its failures count for that analysis and its log
// messages join that analysis's.
#pragma once

#include <atomic>
#include <cstdint>

class CLogSink;

struct CThreadState {
  std::atomic<int64_t>* lastError = nullptr;
  CLogSink* log = nullptr;
};

// The calling thread's state, to hand to a helper; valid while the calling
// thread lives (and, for the log sink, while its redirection stands).
CThreadState currentThreadState();

// The calling thread uses `state` for the scope's lifetime, then its own again.
class CThreadStateAdopted {
 public:
  explicit CThreadStateAdopted(const CThreadState& state);
  ~CThreadStateAdopted();
  CThreadStateAdopted(const CThreadStateAdopted&) = delete;
  CThreadStateAdopted& operator=(const CThreadStateAdopted&) = delete;

 private:
  CThreadState m_saved;
};
