#include "app/quarvel_app.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <exception>
#include <memory>
#include <new>
#include <strings.h>
#include <unistd.h>

#include "analyser/app_logic.h"
#include "app/command_line.h"
#include "app/progress_line.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "report/html_report.h"
#include "report/statistical_dump.h"

namespace {
// The analysis leaveLastAnalysisToExit() keeps: still referenced when the
// process ends, so that leak checkers do not count it.
CAppLogic* g_pLeftToExit = nullptr;

const char kUsage[] =
    "Usage: quarvel FILE | URL\n"
    "       quarvel -d DIRECTORY\n"
    "Analyses an XML document (a local file, an http:// or ftp:// URL) or every\n"
    "*.xml file of a directory, and writes NAME.stats.html for each input.\n";

bool hasXmlExtension(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".xml") == 0;
}

// The *.xml entries of the working directory, in byte order of their names.
std::vector<std::string> listXmlEntries() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (directory == nullptr) return names;
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && hasXmlExtension(name)) names.push_back(name);
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

std::string currentDirectory() {
  std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
  return path ? std::string(path.get()) : std::string();
}
}  // namespace

namespace {
// Runs one step of an input's work. An allocation failure, or any other
// exception, ends that step only: the input is reported as failed and the
// batch goes on with the next step and the next input.
template <typename Step>
bool guarded(const char* where, std::string& failure, Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    g_nLastError = 4000;
    logError(0, where, "Out of memory");
    failure = "out of memory";
  } catch (const std::exception& error) {
    logError(0, where, error.what());
    failure = error.what();
  }
  return false;
}
}  // namespace

bool QuarvelApp::analyseInput(CAppLogic& analyser, const std::string& name) {
  bool ok = true;
  std::string failure;
  if (!guarded("QuarvelApp::analyseInput, process", failure, [&] {
        if (analyser.process(name.c_str())) return true;
        failure = analyser.getFailureReason();
        return false;
      })) {
    std::fprintf(stderr, "quarvel: %s: %s\n", name.c_str(), failure.c_str());
    ok = false;
  }
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, writeStatisticalDump", failure, [&] {
        writeStatisticalDump(analyser);
        return true;
      })) {
    std::fprintf(stderr, "quarvel: %s: text dump: %s\n", name.c_str(), failure.c_str());
    ok = false;
  }
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, writeHtmlReport", failure,
               [&] { return writeHtmlReport(analyser, name.c_str(), failure) != 0; })) {
    std::fprintf(stderr, "quarvel: %s: %s\n", name.c_str(), failure.c_str());
    ok = false;
  }
  if (!ok) m_bAnyFailed = true;
  return ok;
}

void QuarvelApp::runDirectory(CAppLogic& analyser, std::string directory) {
  std::string saved = currentDirectory();
  if (directory.back() != '/') directory += '/';
  bool entered = chdir(directory.c_str()) == 0;

  long files = 0;
  std::time_t start = std::time(nullptr);
  if (entered) {
    for (const std::string& name : listXmlEntries()) {
      if (interruptRequested()) break;
      analyseInput(analyser, name);
      ++files;
    }
  } else {
    std::fprintf(stderr, "quarvel: %s: cannot enter directory\n", directory.c_str());
    m_bAnyFailed = true;
  }
  std::time_t end = std::time(nullptr);

  char summary[256];
  std::snprintf(summary, sizeof summary,
                "\n\n\n*** Finished processing of %ld files. %ld seconds total process time. ***\n", files,
                static_cast<long>(end - start));
  logText(2, summary);
  if (entered && !saved.empty() && chdir(saved.c_str()) != 0)
    std::fprintf(stderr, "quarvel: cannot return to %s\n", saved.c_str());
}

int QuarvelApp::run(const std::vector<std::string>& arguments) {
  CommandLine line = parseCommandLine(arguments);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::printf("quarvel %s\n", QUARVEL_VERSION);
    return 0;
  }

  // Declared before the analyser, so that it outlives every process() call.
  std::unique_ptr<CProgressLine> progress = CProgressLine::forStandardError();
  auto analyser = std::make_unique<CAppLogic>();
  analyser->setProgressListener(progress.get());
  if (!line.fileArgument.empty())
    analyseInput(*analyser, line.fileArgument);
  else if (!line.directoryArgument.empty())
    runDirectory(*analyser, line.directoryArgument);
  analyser->setProgressListener(nullptr);
  if (m_bLeaveLastAnalysis) {
    delete g_pLeftToExit;
    g_pLeftToExit = analyser.release();
  }

  if (interruptRequested()) return 130;
  return m_bAnyFailed ? 1 : 0;
}
