// The command-line grammar: an input path or URL, or the switch d (d, -d or
// /d) followed by a directory. Every argument loses one leading "-" (and one
// leading "/" when it is the exact switch "/d"; other arguments beginning
// with "/" are absolute paths and stay whole). The last plain argument wins,
// and a file argument wins over a directory.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  std::string fileArgument;
  std::string directoryArgument;
  bool help = false;
  bool version = false;
};

// Reads the arguments (without the program's own name).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
