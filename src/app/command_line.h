// The command-line grammar: an input path or URL, or the switch d (d, -d or
// /d) followed by a directory. Every argument loses one leading "-" (and one
// leading "/" when it is the exact switch "/d"; other arguments beginning
// with "/" are absolute paths and stay whole). The last plain argument wins,
// and a file argument wins over a directory. "--json" adds the JSON figures
// beside each report, "--json=only" writes them instead of any HTML.
#pragma once

#include <string>
#include <vector>

enum class JsonOutput { kNone, kBeside, kOnly };

struct CommandLine {
  std::string fileArgument;
  std::string directoryArgument;
  bool help = false;
  bool version = false;
  JsonOutput json = JsonOutput::kNone;
  // Set for an option the program does not know.
  std::string error;
};

// Reads the arguments (without the program's own name).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
