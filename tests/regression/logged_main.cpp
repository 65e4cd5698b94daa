// The program with its log switched on, so that logfile.log holds the error
// reports and the statistical dumps; only the regression guard runs it.
// QUARVEL_TEST_READ_SIZE, when set, is the size of the pieces every input is
// read in (the program itself has no such setting).
#include <cstdlib>
#include <string>
#include <vector>

#include "app/quarvel_app.h"
#include "base/log.h"
#include "base/memory_reserve.h"
#include "input/interrupt.h"

int main(int argc, char** argv) {
  g_bLogEnabled = 1;
  installInterruptHandler();
  installMemoryReserve();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  QuarvelApp app;
  if (const char* size = std::getenv("QUARVEL_TEST_READ_SIZE")) app.setReadSize(std::atoi(size));
  return app.run(arguments);
}
