// The command-line grammar (GNU style, read with getopt_long):
//
//   quarvel [OPTION]... [INPUT]...
//   quarvel --diff OLD NEW [-o OUT] [--json]
//
// Every operand is an input: a file, a URL, or "-" for standard input.
// -d/--directory and --files-from add inputs at their place, so the inputs
// of a run keep command-line order. For older scripts, an operand exactly
// "d" or "/d" followed by another operand is the directory switch too (not
// after "--").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/value_set.h"

// Where inputs come from, in command-line order.
struct InputSource {
  enum Kind { kOperand, kDirectory, kFileList };
  Kind kind = kOperand;
  std::string value;  // the input, the directory, or the list file ("-": standard input)
};

// --json: the JSON figures beside each report; --json=only: instead of any HTML.
enum class JsonOutput { kNone, kBeside, kOnly };

struct CommandLine {
  std::vector<InputSource> sources;
  bool recursive = false;       // -r: -d directories with their subdirectories
  bool nullSeparated = false;   // -0: --files-from lists are NUL-separated
  std::string outputDirectory;  // -o: empty when reports go beside their inputs
  bool verbose = false;
  int jobs = 0;  // -j: inputs analysed at once; 0 when not given (the CPUs' number)
  JsonOutput json = JsonOutput::kNone;
  bool corpus = false;  // --corpus: the corpus view even for one input
  // --corpus-max-paths: an input with more distinct paths is listed in the
  // corpus view, and its JSON has no corpus facts.
  int64_t corpusMaxPaths = 100000;
  bool merge = false;   // --merge: the operands are directories of earlier JSON figures
  bool keepGoing = false;  // --keep-going: a merge writes its outputs despite damaged files
  bool diff = false;  // --diff: the two operands are earlier runs (OLD, NEW) to compare
  // --enumerations: the corpus view lists the values of a node with at most
  // this many distinct ones (0: no lists).
  int enumerations = kDefaultEnumerationLimit;
  bool schemaByPath = false;  // --schema=paths: one schema pattern per element path
  bool help = false;
  bool version = false;
  // Set when the line is not usable: the message for "quarvel: MESSAGE",
  // already safe to print. Nothing else is meaningful then.
  std::string usageError;
};

// The most -j takes.
constexpr int kMaxJobs = 1024;
// The most --enumerations takes.
constexpr int kMaxEnumerations = 1000;

// Reads the arguments (without the program's own name). -o is checked to be
// an existing directory here, so that a bad one stops the run before any
// input is touched.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
extern const char kUsageText[];
