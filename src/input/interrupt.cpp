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
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return g_bInterruptRequested != 0; }

void setInterruptRequestedForTests(bool requested) { g_bInterruptRequested = requested ? 1 : 0; }
