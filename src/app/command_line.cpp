/*
 * Turns the argument list into a CommandLine: the settings, an ordered list of sources, or the
 * first usage error met. getopt_long hands over the words as typed, so operands, -d directories
 * and --files-from lists enter the sources in the order they stood. The checks that need the whole
 * line run after the scan: help and version, the output directory, --diff, --merge, then a plain
 * analysis. getopt keeps its state in global variables, so two threads must not parse at the same
 * time.
 */
#include "app/command_line.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "input/input_name.h"

// The option names, defaults and limits in this text are plain literals, tied to kOptions and the
// parser by nothing but care: a change to one needs the same change here.
const char kUsageText[] =
    "Usage: quarvel [OPTION]... [INPUT]...\n"
    "  or:  quarvel --diff OLD NEW [-o DIR] [--json]\n"
    "Analyses XML documents and writes one HTML report, NAME.stats.html, for each.\n"
    "An INPUT is a local file, an http://, https://, ftp:// or ftps:// URL, or -\n"
    "for standard input (its report is stdin.stats.html). Inputs compressed with\n"
    "gzip, bzip2, xz or zstd are decoded as they are read (a.xml.gz: a.stats.html).\n"
    "\n"
    "  -d, --directory=DIR    analyse every *.xml file of DIR, and *.xml.gz,\n"
    "                           *.xml.bz2, *.xml.xz, *.xml.zst (any letter case);\n"
    "                           may be given several times\n"
    "  -r, --recursive        with -d, also the *.xml files of its subdirectories;\n"
    "                           a directory operand is walked as -r -d walks it\n"
    "      --files-from=FILE  the inputs are the lines of FILE (- for standard input)\n"
    "  -0, --null             --files-from reads names ended by NUL, not lines\n"
    "  -o, --output-dir=DIR   write every report into DIR instead of beside its\n"
    "                           input; a file of -d (or a relative list line)\n"
    "                           keeps its path below that directory in DIR\n"
    "  -j, --jobs=N           analyse up to N inputs at once (default: the number of\n"
    "                           CPUs this process may use); same output as -j 1\n"
    "  -v, --verbose          one line per input on standard error\n"
    "      --json[=only]      also write NAME.stats.json beside each report (and\n"
    "                           quarvel-index.json); =only: the JSON and no HTML\n"
    "      --corpus           the corpus view even for a single input\n"
    "      --corpus-max-paths=N an input with more distinct paths is listed in the\n"
    "                           corpus view, not merged (default 100000)\n"
    "      --merge            the operands are directories of NAME.stats.json files\n"
    "                           of earlier --json runs: write their index and\n"
    "                           corpus view (into -o, else here), analyse nothing\n"
    "      --enumerations=N   in the corpus view, list the values of a node with\n"
    "                           at most N distinct ones (default 12; 0: none)\n"
    "      --schema=FORM      the corpus schema's form: elements (the default), one\n"
    "                           pattern per element name, or paths, one per\n"
    "                           element path (rejects an element where it never was)\n"
    "      --keep-going       with --merge, write them even when a file is damaged\n"
    "                           (its input listed as failed)\n"
    "      --diff OLD NEW     compare two earlier runs (each a directory that a\n"
    "                           --json run or a --merge wrote, or one\n"
    "                           NAME.stats.json): write quarvel-diff.html (with\n"
    "                           --json also quarvel-diff.json) into -o, else here,\n"
    "                           and a summary on standard output; analyse nothing\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Inputs are analysed in command-line order, the files of each -d and the lines\n"
    "of each --files-from at the place of that option. Two inputs never write the\n"
    "same report: a later one gets NAME-2.stats.html, with a warning. A run with\n"
    "more than one input also writes quarvel-index.html (into -o, else here), and\n"
    "the corpus view of the inputs analysed in full: quarvel-corpus.html, the\n"
    "schema they imply quarvel-corpus.rnc (RELAX NG) and with --json\n"
    "quarvel-corpus.json.\n"
    "A -d directory without XML files says so. A document that is not well-formed\n"
    "fails with expat's message, line and column (as xmlwf counts them). On a\n"
    "terminal, an input over 16 MiB shows its progress and, its size known, the\n"
    "time left.\n"
    "Proxies come from http_proxy, https_proxy, ftp_proxy, all_proxy and no_proxy;\n"
    "QUARVEL_CA_BUNDLE names a file of CA certificates to trust instead of the\n"
    "system's.\n"
    "\n"
    "Exit status: 0 all inputs analysed, 1 at least one failed or none found,\n"
    "2 usage error, 128 + the signal's number when interrupted (130 Ctrl-C,\n"
    "143 SIGTERM, 129 SIGHUP). With --diff, as diff's: 0 nothing differs,\n"
    "1 something does, 2 trouble (a file missing, unreadable or of another\n"
    "layout: nothing is written).\n";

namespace {

// The codes start at 1000, above the range of a character, so they cannot collide with the letters
// that getopt_long returns for short options.
enum LongOnly { kFilesFrom = 1000, kJson, kCorpus, kCorpusMaxPaths, kMerge, kKeepGoing, kEnumerations, kSchema, kDiff };

// A long option with a short twin returns the twin's letter, so both reach the same case of the
// parser. The entry with a null name ends the table, for getopt_long as well as for
// longOptionsStartingWith().
const option kOptions[] = {
    {"directory", required_argument, nullptr, 'd'},
    {"recursive", no_argument, nullptr, 'r'},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"verbose", no_argument, nullptr, 'v'},
    {"json", optional_argument, nullptr, kJson},
    {"corpus", no_argument, nullptr, kCorpus},
    {"corpus-max-paths", required_argument, nullptr, kCorpusMaxPaths},
    {"merge", no_argument, nullptr, kMerge},
    {"keep-going", no_argument, nullptr, kKeepGoing},
    {"enumerations", required_argument, nullptr, kEnumerations},
    {"schema", required_argument, nullptr, kSchema},
    {"diff", no_argument, nullptr, kDiff},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// "-": operands come back in order as option 1; ":": a missing argument is
// told from an unknown option.
const char kShortOptions[] = "-:d:r0o:j:vhV";

// Built by appending: GCC 12 warns wrongly about "literal" + std::string at -O2.
std::string quoted(const std::string& text) {
  std::string shown = "'";
  shown += escapeControlCharacters(text);
  shown += "'";
  return shown;
}

// The option word of a long option as typed ("--verb" of "--verb=x").
std::string longOptionWord(const char* argument) {
  std::string word = argument;
  // Without a '=' find() gives npos, and substr() then returns the whole word.
  return word.substr(0, word.find('='));
}

// Counts the long options that a typed abbreviation could mean: "--ver" gives 2, for verbose and
// version. The word must hold at least its two dashes, as substr(2) throws on a shorter one.
int longOptionsStartingWith(const std::string& word) {
  const std::string name = word.substr(2);
  int found = 0;
  for (const option* o = kOptions; o->name != nullptr; ++o)
    if (std::strncmp(o->name, name.c_str(), name.size()) == 0) ++found;
  return found;
}

// Returns an empty string when the directory can be used as far as stat() tells. stat() follows
// symbolic links, so a link to a directory passes. Nothing is created here: a missing directory is
// a usage error.
std::string outputDirectoryProblem(const std::string& directory) {
  struct stat info {};
  if (directory.empty()) return "output directory '' does not exist";
  if (::stat(directory.c_str(), &info) != 0)
    return "output directory " + quoted(directory) + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "output directory " + quoted(directory) + " is not a directory";
  return "";
}

}  // namespace

// getopt_long wants what main() gets: the program's name first, writable strings and a null
// pointer at the end. The arguments are therefore copied, and optarg points into these copies,
// which end with this call.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> copies;
  copies.reserve(arguments.size() + 1);
  copies.push_back("quarvel");
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken once the vector is complete, since adding a string later could move the
  // others and leave the pointers dangling.
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // Returns a copy of the line as parsed so far, with the message set. Callers return it at once,
  // so the first error ends the parsing.
  auto fail = [&line](const std::string& message) {
    line.usageError = message;
    return line;
  };
  // An operand "d" or "/d" waits for the next operand to become its
  // directory; when none follows, it was an input's name after all.
  std::string pendingSwitch;
  // Keeps the typed order: a waiting word enters the sources before whatever is added next.
  auto settlePending = [&] {
    if (!pendingSwitch.empty()) line.sources.push_back({InputSource::kOperand, pendingSwitch});
    pendingSwitch.clear();
  };
  // Tells an empty argument of -o from no -o at all, so that the empty one still reaches the
  // directory check.
  bool outputGiven = false;

  optind = 0;  // a fresh scan, however often this runs
  // getopt prints nothing itself; the ':' and default cases word the errors, which go back in
  // usageError.
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr);
    if (code == -1) break;
    // An option between the two words breaks the pair: "d logs" is the directory logs, but "d -v
    // logs" is two operands, d and logs.
    if (code != 1) settlePending();
    switch (code) {
      case 1:
        if (!pendingSwitch.empty()) {
          line.sources.push_back({InputSource::kDirectory, optarg});
          pendingSwitch.clear();
        } else if (std::strcmp(optarg, "d") == 0 || std::strcmp(optarg, "/d") == 0) {
          pendingSwitch = optarg;
        } else {
          line.sources.push_back({InputSource::kOperand, optarg});
        }
        break;
      case 'd':
        line.sources.push_back({InputSource::kDirectory, optarg});
        break;
      case 'r':
        line.recursive = true;
        break;
      case '0':
        line.nullSeparated = true;
        break;
      case kFilesFrom:
        line.sources.push_back({InputSource::kFileList, optarg});
        break;
      case 'o':
        line.outputDirectory = optarg;
        outputGiven = true;
        break;
      case 'j': {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old value would
        // look like a failure.
        errno = 0;
        const long jobs = std::strtol(optarg, &end, 10);
        // Covers an argument without digits (end has not moved), trailing characters ("4x" stops
        // at the x), a number too large for long, and one out of range, such as 0.
        if (end == optarg || *end != '\0' || errno != 0 || jobs < 1 || jobs > kMaxJobs)
          return fail("invalid number of jobs " + quoted(optarg) + " (1 to " + std::to_string(kMaxJobs) + ")");
        line.jobs = static_cast<int>(jobs);
        break;
      }
      case 'v':
        line.verbose = true;
        break;
      case kJson:
        // An optional argument counts only when joined by '=': in "--json only" optarg is null and
        // "only" becomes an operand.
        if (optarg == nullptr)
          line.json = JsonOutput::kBeside;
        else if (std::strcmp(optarg, "only") == 0)
          line.json = JsonOutput::kOnly;
        else
          return fail("invalid argument " + quoted(optarg) + " for '--json' (only --json=only)");
        break;
      case kCorpus:
        line.corpus = true;
        break;
      case kCorpusMaxPaths: {
        char* end = nullptr;
        errno = 0;
        const long long paths = std::strtoll(optarg, &end, 10);
        // There is no upper limit but that of long long, whose overflow shows in errno; 0 is
        // refused.
        if (end == optarg || *end != '\0' || errno != 0 || paths < 1)
          return fail("invalid number of paths " + quoted(optarg) + " for '--corpus-max-paths'");
        line.corpusMaxPaths = paths;
        break;
      }
      case kMerge:
        line.merge = true;
        break;
      case kKeepGoing:
        line.keepGoing = true;
        break;
      case kDiff:
        line.diff = true;
        break;
      case kEnumerations: {
        char* end = nullptr;
        errno = 0;
        const long limit = std::strtol(optarg, &end, 10);
        // Unlike the number of jobs, 0 is accepted here: it asks for no value lists.
        if (end == optarg || *end != '\0' || errno != 0 || limit < 0 || limit > kMaxEnumerations)
          return fail("invalid number of values " + quoted(optarg) + " for '--enumerations' (0 to " +
                      std::to_string(kMaxEnumerations) + ")");
        line.enumerations = static_cast<int>(limit);
        break;
      }
      case kSchema:
        // Only the two full words pass, so the first letter is enough to tell them apart. A later
        // --schema=elements undoes an earlier paths.
        if (std::strcmp(optarg, "paths") == 0 || std::strcmp(optarg, "elements") == 0)
          line.schemaByPath = optarg[0] == 'p';
        else
          return fail("invalid argument " + quoted(optarg) + " for '--schema' (elements or paths)");
        break;
      case 'h':
        line.help = true;
        break;
      case 'V':
        line.version = true;
        break;
      // The argument is missing because the line ended, so the word before optind is the option
      // itself. A long option is quoted as typed, since its code may be no letter: --files-from
      // has 1000. For a short one optopt holds the letter, which for "-vo" is o.
      case ':': {
        const char* typed = argv[optind - 1];
        if (std::strncmp(typed, "--", 2) == 0)
          return fail("option " + quoted(longOptionWord(typed)) + " requires an argument");
        return fail(std::string("option requires an argument -- ") + quoted(std::string(1, char(optopt))));
      }
      // getopt_long returns '?' for several errors, which optopt and the typed word tell apart.
      // For "--verbose=x" optopt is v, a known letter, and the word starts with two dashes: an
      // argument too many. For an unknown letter, optopt is that letter. For a long option that is
      // unknown or ambiguous, optopt is 0.
      default: {  // '?'
        const char* typed = argv[optind - 1];
        // The offset skips the two leading mode characters, which are no option letters. The test
        // for 0 is needed because strchr() would find the string's terminator.
        const bool known = optopt != 0 && std::strchr(kShortOptions + 2, optopt) != nullptr;
        if (known && std::strncmp(typed, "--", 2) == 0)
          return fail("option " + quoted(longOptionWord(typed)) + " doesn't allow an argument");
        if (optopt != 0) return fail("invalid option -- " + quoted(std::string(1, char(optopt))));
        const std::string word = longOptionWord(typed);
        // getopt_long reports an ambiguous abbreviation and an unknown name alike, so the matches
        // are counted: "--ver" fits two options, "--foo" none.
        if (longOptionsStartingWith(word) > 1) return fail("option " + quoted(word) + " is ambiguous");
        return fail("unrecognized option " + quoted(word));
      }
    }
  }
  // A switch word at the end of the scan has found no directory and becomes an operand. This must
  // come before the words after "--" are added, so that "d -- x" keeps its order.
  settlePending();
  // After "--": operands only, and no old-style switch.
  for (int i = optind; i < argc; ++i) line.sources.push_back({InputSource::kOperand, argv[i]});

  // Help and version need no input, so they return before the checks below. An invalid option has
  // already failed in the loop, even beside --help.
  if (line.help || line.version) return line;
  // Checked after the scan, so when -o is repeated only the last directory counts.
  if (outputGiven) {
    const std::string problem = outputDirectoryProblem(line.outputDirectory);
    if (!problem.empty()) return fail(problem);
  }
  // --diff takes no argument of its own: OLD and NEW arrive as ordinary operands, the first source
  // being OLD. Returning here skips the checks meant for an analysis.
  if (line.diff) {
    if (line.merge) return fail("--diff and --merge exclude each other");
    if (line.keepGoing) return fail("--keep-going goes with --merge only");
    for (const InputSource& source : line.sources)
      if (source.kind != InputSource::kOperand) return fail("--diff takes two runs as operands only");
    if (line.sources.size() != 2) return fail("--diff takes two operands, OLD and NEW");
    return line;
  }
  // --keep-going is accepted in this branch alone, which is why the test for it follows the
  // return.
  if (line.merge) {
    for (const InputSource& source : line.sources)
      if (source.kind != InputSource::kOperand) return fail("--merge takes directories as operands only");
    if (line.sources.empty()) return fail("no directory given to --merge");
    return line;
  }
  if (line.keepGoing) return fail("--keep-going goes with --merge only");
  // Counts sources, not files: a directory or list that turns out empty is not noticed here.
  if (line.sources.empty()) return fail("no input given");
  auto readsStandardInput = [&line](InputSource::Kind kind) {
    return std::any_of(line.sources.begin(), line.sources.end(),
                       [kind](const InputSource& s) { return s.kind == kind && s.value == "-"; });
  };
  // Both would read the same stream, and what one took would be lost to the other. The test
  // compares the exact value "-", so it also finds one given after "--".
  if (readsStandardInput(InputSource::kFileList) && readsStandardInput(InputSource::kOperand))
    return fail("standard input cannot be both the list of inputs and an input");
  return line;
}
