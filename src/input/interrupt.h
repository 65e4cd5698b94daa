// Ctrl-C as the cancel key: the signal handler only records the request; the
// resource managers turn it into their cancel flag when they next read.
#pragma once

// Installs the SIGINT handler (the program's entry point does this once).
void installInterruptHandler();
// True once Ctrl-C was pressed.
bool interruptRequested();
// Tests only: raise or clear the request without a signal.
void setInterruptRequestedForTests(bool requested);
