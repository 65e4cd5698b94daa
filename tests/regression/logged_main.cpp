// The program with its log switched on, so that logfile.log holds the error
// reports and the statistical dumps; only the regression guard runs it.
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
  return app.run(arguments);
}
