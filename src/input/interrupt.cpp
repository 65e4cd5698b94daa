#include "input/interrupt.h"

#include <atomic>
#include <pthread.h>

namespace {
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, read by the main thread and the workers.
std::atomic<int> g_nInterruptSignal{0};
std::atomic<bool> g_bInstalled{false};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onInterrupt(int signal) {
  // The first signal decides the exit status.
  int none = 0;
  g_nInterruptSignal.compare_exchange_strong(none, signal);
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kHandledSignals) sigaddset(&set, signal);
  return set;
}
}  // namespace

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // While one handled signal is being recorded the others wait.
  action.sa_mask = handledSignals();
  // No SA_RESTART: a read blocked on a slow input (a pipe, a FIFO) returns,
  // so that the cancel takes effect at once.
  action.sa_flags = 0;
  for (int signal : kHandledSignals) sigaction(signal, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  g_bInstalled = true;
}

void wakeAfterInterrupt(pthread_t thread) {
  const int signal = g_nInterruptSignal.load();
  if (signal != 0 && g_bInstalled.load()) pthread_kill(thread, signal);
}

bool interruptRequested() { return g_nInterruptSignal.load() != 0; }

int interruptSignal() { return g_nInterruptSignal.load(); }

void setInterruptRequestedForTests(bool requested) { g_nInterruptSignal.store(requested ? SIGINT : 0); }

CHandledSignalsBlocked::CHandledSignalsBlocked() {
  const sigset_t blocked = handledSignals();
  m_bRestore = pthread_sigmask(SIG_BLOCK, &blocked, &m_saved) == 0;
}

CHandledSignalsBlocked::~CHandledSignalsBlocked() {
  if (m_bRestore) pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}
