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
