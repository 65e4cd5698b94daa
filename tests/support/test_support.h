// Helpers shared by the tests: temporary directories, files, running the
// program, and analysing a document from memory.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CAppLogic;

namespace testing_support {

// A fresh directory under /tmp, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return m_path; }
  // Writes a file below the directory and returns its full path.
  std::string write(const std::string& name, const std::string& content) const;

 private:
  std::string m_path;
};

std::string readFile(const std::string& path);
// prefix followed by the number, built by appending (GCC 12 at -O2 warns
// wrongly about "literal" + std::string).
std::string numbered(const char* prefix, int number);
bool fileExists(const std::string& path);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the quarvel binary with the arguments, in the working directory.
RunResult runQuarvel(const std::vector<std::string>& arguments, const std::string& workingDirectory);

// What else a run may be given: the bytes of its standard input (otherwise
// /dev/null), variables set ("NAME=VALUE") or removed ("NAME") in its
// environment, and another binary.
struct RunSetup {
  std::string standardInput;
  std::vector<std::string> environment;
  std::string binary = QUARVEL_BINARY;
};
RunResult runQuarvel(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                     const RunSetup& setup);

// Which sanitizer the build has, if any. Both reserve far more address space
// for their shadow memory than any sensible RLIMIT_AS allows.
#if defined(__has_feature)
#define QUARVEL_HAS_FEATURE(feature) __has_feature(feature)
#else
#define QUARVEL_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_THREAD__) || QUARVEL_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kSanitizerBuild = true;
inline constexpr const char* kSanitizerOptions = "TSAN_OPTIONS";
#elif defined(__SANITIZE_ADDRESS__) || QUARVEL_HAS_FEATURE(address_sanitizer)
inline constexpr bool kSanitizerBuild = true;
inline constexpr const char* kSanitizerOptions = "ASAN_OPTIONS";
#else
inline constexpr bool kSanitizerBuild = false;
inline constexpr const char* kSanitizerOptions = "";
#endif

// Bounds applied in the child before exec; 0 leaves a bound off.
struct ChildLimits {
  // RLIMIT_AS. Not applied under a sanitizer; there the child's resident
  // memory is bounded instead, by the sanitizer's hard_rss_limit_mb.
  unsigned long addressSpaceMiB = 0;
  unsigned long cpuSeconds = 0;  // RLIMIT_CPU: SIGXCPU beyond it
  unsigned long fileSizeBytes = 0;  // RLIMIT_FSIZE: SIGXFSZ, or EFBIG, beyond it
};
struct LimitedRunResult : RunResult {
  int signal = 0;           // the signal that ended the child, 0 when it exited
  long maxResidentKiB = 0;  // the child's peak resident memory
  double cpuSeconds = 0;    // user and system time of the child
};
// runQuarvel with the limits set in the child. When `during` is given, it is
// called with the child's pid while the child runs (the child may already
// have ended by then).
LimitedRunResult runQuarvelLimited(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                                   const ChildLimits& limits, const std::function<void(int pid)>& during = {});

// The bytes `tool` (gzip, bzip2, xz or zstd, with options if need be, run
// as `tool -c`) makes of
// data; empty, with why in `failure`, when it cannot be run (the Debian
// packages are in scripts/packages-test).
std::string compressWith(const std::string& tool, const std::string& data, std::string& failure);

// Analyses the document text as a local file named name; returns process().
int analyseDocument(CAppLogic& analyser, const std::string& xml, const std::string& name = "doc.xml");

// Tests that need a tool or a server fail when it is missing. The one way
// to skip such a group of tests is to name it in QUARVEL_TEST_SKIP, a list
// separated by commas ("browser,network,package").
bool skippedGroup(const std::string& group);
// The message of a test skipped that way.
std::string skipNote(const std::string& group);

// Runs a body with the working directory changed, restoring it afterwards.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path);
  ~ScopedWorkingDirectory();

 private:
  std::string m_saved;
};

}  // namespace testing_support
