#include "app/command_line.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool directoryExpected = false;
  for (const std::string& argument : arguments) {
    if (argument == "--help") {
      line.help = true;
      continue;
    }
    if (argument == "--version") {
      line.version = true;
      continue;
    }
    if (argument == "--json" || argument == "--json=only") {
      line.json = argument == "--json" ? JsonOutput::kBeside : JsonOutput::kOnly;
      continue;
    }
    if (argument.rfind("--json=", 0) == 0) {
      line.error = "unknown value of --json: " + argument.substr(7) + " (only --json=only)";
      continue;
    }
    std::string rest = argument;
    if (rest == "/d" || (!rest.empty() && rest[0] == '-')) rest.erase(0, 1);
    if (rest == "d") {
      line.directoryArgument.clear();
      directoryExpected = true;
    } else if (directoryExpected) {
      line.directoryArgument = rest;
      directoryExpected = false;
    } else {
      line.fileArgument = rest;
    }
  }
  return line;
}
