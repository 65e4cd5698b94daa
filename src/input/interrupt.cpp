#include "input/interrupt.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t g_bInterruptRequested = 0;

extern "C" void onInterrupt(int) { g_bInterruptRequested = 1; }
}  // namespace

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read blocked on a slow input (a pipe, a FIFO) returns,
  // so that the cancel takes effect at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return g_bInterruptRequested != 0; }

void setInterruptRequestedForTests(bool requested) { g_bInterruptRequested = requested ? 1 : 0; }
