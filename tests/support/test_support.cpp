/*
 * Implements the helpers the tests share: temporary directories, file access, child runs of the
 * program and analysis of in-memory documents. Both runners follow one path: they fork, redirect
 * the child's streams to files in a TempDir, exec the binary, wait for it and read the files back
 * before the TempDir goes out of scope. In the child, each failure before or at exec ends in
 * _exit, so it never returns into the test code or runs the parent's exit handlers.
 */
#include "support/test_support.h"

#include "analyser/app_logic.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quarvel-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the string's writable buffer. On
  // failure it returns null and m_path stays empty, which the destructor takes as nothing to
  // remove.
  char* made = mkdtemp(pattern.data());
  m_path = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty()) {
    // Tests may leave read-only directories behind.
    for (auto& entry : fs::recursive_directory_iterator(m_path, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
  }
}

// The name may contain slashes, as missing parent directories are created. The stream is a
// temporary that closes at the end of its statement, so the content is in the file before the path
// is returned.
std::string TempDir::write(const std::string& name, const std::string& content) const {
  fs::path full = fs::path(m_path) / name;
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
  return full.string();
}

std::string numbered(const char* prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

RunResult runQuarvel(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  return runQuarvel(arguments, workingDirectory, RunSetup{});
}

RunResult runQuarvel(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                     const RunSetup& setup) {
  TempDir capture;
  std::string inPath = capture.path() + "/in";
  std::string outPath = capture.path() + "/out";
  std::string errPath = capture.path() + "/err";
  // The input file is written even when there is no input, so the child then meets end of file at
  // once instead of waiting on the terminal.
  std::ofstream(inPath, std::ios::binary) << setup.standardInput;
  RunResult result;
  pid_t child = fork();
  if (child == 0) {
    // This comes before execv, which does no PATH search, so a relative binary path is resolved in
    // workingDirectory.
    if (chdir(workingDirectory.c_str()) != 0) _exit(127);
    if (!freopen(inPath.c_str(), "r", stdin) || !freopen(outPath.c_str(), "w", stdout) ||
        !freopen(errPath.c_str(), "w", stderr))
      _exit(127);
    for (const std::string& variable : setup.environment) {
      // The split is at the first equals sign, so "A=b=c" sets A to "b=c". An entry without one
      // removes the variable.
      const size_t equals = variable.find('=');
      if (equals == std::string::npos)
        unsetenv(variable.c_str());
      else
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(setup.binary.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(setup.binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports 128 plus its number, as shells do: SIGKILL, 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

LimitedRunResult runQuarvelLimited(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                                   const ChildLimits& limits, const std::function<void(int pid)>& during) {
  TempDir capture;
  std::string outPath = capture.path() + "/out";
  std::string errPath = capture.path() + "/err";
  // Everything the child needs is prepared before the fork.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QUARVEL_BINARY));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::string sanitizerOptions;
  // The bound is appended to the inherited options so that those stay in force: "a=1" with a bound
  // of 512 becomes "a=1:hard_rss_limit_mb=512".
  if (kSanitizerBuild && limits.addressSpaceMiB != 0) {
    const char* inherited = std::getenv(kSanitizerOptions);
    sanitizerOptions = std::string(inherited != nullptr ? inherited : "") + (inherited != nullptr && *inherited ? ":" : "") +
                  "hard_rss_limit_mb=" + std::to_string(limits.addressSpaceMiB);
  }
  LimitedRunResult result;
  pid_t child = fork();
  if (child == 0) {
    if (chdir(workingDirectory.c_str()) != 0) _exit(127);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(127);
    if (limits.addressSpaceMiB != 0 && !kSanitizerBuild) {
      // The shift turns MiB into bytes: 256 becomes 268435456. Exit status 126 tells a limit that
      // could not be set from 127, which stands for a failed chdir, redirection or exec.
      rlimit bound{limits.addressSpaceMiB << 20, limits.addressSpaceMiB << 20};
      if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(126);
    }
    if (limits.cpuSeconds != 0) {
      // The hard limit a little above: SIGXCPU first, SIGKILL if it is ignored.
      rlimit bound{limits.cpuSeconds, limits.cpuSeconds + 5};
      if (setrlimit(RLIMIT_CPU, &bound) != 0) _exit(126);
    }
    // This bound also covers the files that capture stdout and stderr.
    if (limits.fileSizeBytes != 0) {
      rlimit bound{limits.fileSizeBytes, limits.fileSizeBytes};
      if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(126);
    }
    if (!sanitizerOptions.empty()) setenv(kSanitizerOptions, sanitizerOptions.c_str(), 1);
    execv(QUARVEL_BINARY, argv.data());
    _exit(127);
  }
  // The callback runs before the child is waited for, so the pid cannot pass to another process
  // meanwhile, even if the child has already ended. A slow callback delays the return.
  if (child > 0 && during) during(child);
  int status = 0;
  rusage usage{};
  // wait4 gives the resource usage of this one child, where getrusage would add up all children
  // waited for so far.
  if (child > 0) wait4(child, &status, 0, &usage);
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.status = 128 + result.signal;
  }
  result.maxResidentKiB = usage.ru_maxrss;
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

std::string compressWith(const std::string& tool, const std::string& data, std::string& failure) {
  TempDir work;
  const std::string in = work.write("in", data);
  const std::string out = work.path() + "/out";
  // -q: zstd says nothing about what it did.
  const std::string command = tool + (tool == "zstd" ? " -q" : "") + " -c " + in + " > " + out + " 2>/dev/null";
  // system() returns a wait status, not the plain exit code: a tool that exits with 1 shows as 256
  // in the message, and one the shell cannot find, exit code 127, as 32512.
  const int status = std::system(command.c_str());
  if (status != 0) {
    failure = tool + " failed (status " + std::to_string(status) + "); scripts/packages-test lists its package";
    return "";
  }
  return readFile(out);
}

// The file is deleted on return, so later checks can rely only on what the analyser keeps in
// memory.
int analyseDocument(CAppLogic& analyser, const std::string& xml, const std::string& name) {
  TempDir dir;
  std::string path = dir.write(name, xml);
  return analyser.process(path.c_str());
}

bool skippedGroup(const std::string& group) {
  const char* listed = std::getenv("QUARVEL_TEST_SKIP");
  std::stringstream names(listed != nullptr ? listed : "");
  // Blanks around a name are dropped, so "browser, network" matches network; the rest must match
  // exactly. An unset variable gives no names and skips nothing.
  for (std::string name; std::getline(names, name, ',');) {
    name.erase(0, name.find_first_not_of(' '));
    // For an entry of blanks alone npos + 1 wraps to 0, which leaves an empty name.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == group) return true;
  }
  return false;
}

std::string skipNote(const std::string& group) { return "skipped: QUARVEL_TEST_SKIP names " + group; }

// The old directory is saved before the change. If the change throws, the destructor does not run
// and the directory is still the old one.
ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& path) : m_saved(fs::current_path().string()) {
  fs::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw.
  fs::current_path(m_saved, ignored);
}

}  // namespace testing_support
