/*
 * Installs the interrupt handler and the memory reserve before any work, then exits with the
 * application's status.
 */
#include <string>
#include <vector>

#include "app/quarvel_app.h"
#include "base/memory_reserve.h"
#include "input/interrupt.h"

int main(int argc, char** argv) {
  installInterruptHandler();
  installMemoryReserve();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  QuarvelApp app;
  app.leaveLastAnalysisToExit();
  return app.run(arguments);
}
