// Ctrl-C, SIGTERM and SIGHUP as the cancel request: the signal handler only
// records which signal came; the resource managers turn the request into
// their cancel flag when they next read, and the driver ends the batch and
// exits with 128 + that signal's number.
//
// Only the main thread and the batch's workers (which read the inputs) take
// these signals: every other thread the program starts is created inside a
// CHandledSignalsBlocked scope, so that a blocking read is the one the signal
// interrupts. A signal that went to another thread reaches a worker blocked
// in a read through wakeAfterInterrupt().
#pragma once

#include <cstdint>

#include <pthread.h>
#include <signal.h>

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE
// and SIGXFSZ: a closed standard error or a file-size limit must not end the
// batch (the writes just fail, with EPIPE or EFBIG).
// The program's entry point does this once, before anything else.
void installInterruptHandler();
// True once one of the handled signals arrived.
bool interruptRequested();
// The first handled signal that arrived; 0 when none did.
int interruptSignal();
// After a handled signal (and only when the handlers are installed): sends
// it to `thread` too, so that a read blocked there returns and sees the
// request.
void wakeAfterInterrupt(pthread_t thread);
// Tests only: raise (as SIGINT) or clear the request without a signal.
void setInterruptRequestedForTests(bool requested);

// Blocks the handled signals on the calling thread for the scope's lifetime,
// then restores the thread's earlier mask (a signal that came meanwhile is
// delivered then). Threads created inside the scope inherit the blocked
// mask and keep it.
class CHandledSignalsBlocked {
 public:
  CHandledSignalsBlocked();
  ~CHandledSignalsBlocked();
  CHandledSignalsBlocked(const CHandledSignalsBlocked&) = delete;
  CHandledSignalsBlocked& operator=(const CHandledSignalsBlocked&) = delete;

 private:
  sigset_t m_saved;
  bool m_bRestore = false;
};

// A run an interrupt cut short: the inputs it started of all it had.
struct CInterruption {
  int64_t analysed = 0;
  int64_t inputs = 0;
};
