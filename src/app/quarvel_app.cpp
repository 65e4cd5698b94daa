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
#include "app/log.h"
#include "app/progress_line.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/report_name.h"

namespace {
// The analysis leaveLastAnalysisToExit() keeps: still referenced when the
// process ends, so that leak checkers do not count it.
CAppLogic* g_pLeftToExit = nullptr;

const char kUsage[] =
    "Usage: quarvel [--json | --json=only] FILE | URL\n"
    "       quarvel [--json | --json=only] -d DIRECTORY\n"
    "Analyses an XML document (a local file, an http:// or ftp:// URL) or every\n"
    "*.xml file of a directory, and writes NAME.stats.html for each input; a\n"
    "directory run also writes quarvel-index.html in the working directory.\n"
    "  --json       also write NAME.stats.json beside each report (and quarvel-index.json)\n"
    "  --json=only  write the JSON files and no HTML\n";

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

bool QuarvelApp::analyseInput(CAppLogic& analyser, const std::string& name, const std::string& linkPrefix) {
  bool ok = true;
  std::string failure;
  bool processed = false;
  if (!guarded("QuarvelApp::analyseInput, process", failure, [&] {
        processed = analyser.process(name.c_str()) != 0;
        if (processed) return true;
        failure = analyser.getFailureReason();
        return false;
      })) {
    std::fprintf(stderr, "quarvel: %s: %s\n", name.c_str(), failure.c_str());
    ok = false;
  }
  CInputResult result;
  result.name = displayInputName(name);
  result.status = inputStatus(processed, g_nLastError, analyser.getStreamSize(), analyser.isFullStream() != 0,
                              failure);
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, writeStatisticalDump", failure, [&] {
        analyser.writeStatisticalDump();
        return true;
      })) {
    std::fprintf(stderr, "quarvel: %s: text dump: %s\n", name.c_str(), failure.c_str());
    ok = false;
  }
  const std::string reportPath = reportFileName(name);
  if (m_json != JsonOutput::kOnly) {
    failure.clear();
    if (guarded("QuarvelApp::analyseInput, writeHtmlReport", failure,
                [&] { return writeHtmlReport(analyser, name.c_str(), failure) != 0; })) {
      result.reportLink = linkPrefix + reportPath;
    } else {
      std::fprintf(stderr, "quarvel: %s: %s\n", name.c_str(), failure.c_str());
      ok = false;
    }
  }
  if (m_json != JsonOutput::kNone) {
    failure.clear();
    const std::string jsonPath = jsonPathBeside(reportPath);
    if (guarded("QuarvelApp::analyseInput, writeJsonReport", failure,
                [&] { return writeJsonReport(analyser, name, result.status, jsonPath, failure) != 0; })) {
      result.jsonLink = linkPrefix + jsonPath;
    } else {
      std::fprintf(stderr, "quarvel: %s: %s\n", name.c_str(), failure.c_str());
      ok = false;
    }
  }
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, collectInputFigures", failure, [&] {
        result.figures = collectInputFigures(analyser);
        return true;
      })) {
    std::fprintf(stderr, "quarvel: %s: index figures: %s\n", name.c_str(), failure.c_str());
    ok = false;
  }
  m_results.push_back(std::move(result));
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
      analyseInput(analyser, name, directory);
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
  if (!line.error.empty()) {
    std::fprintf(stderr, "quarvel: %s\n%s", line.error.c_str(), kUsage);
    return 2;
  }
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::printf("quarvel %s\n", QUARVEL_VERSION);
    return 0;
  }

  m_json = line.json;
  // Declared before the analyser, so that it outlives every process() call.
  std::unique_ptr<CProgressLine> progress = CProgressLine::forStandardError();
  auto analyser = std::make_unique<CAppLogic>();
  analyser->setProgressListener(progress.get());
  if (!line.fileArgument.empty())
    analyseInput(*analyser, line.fileArgument);
  else if (!line.directoryArgument.empty())
    runDirectory(*analyser, line.directoryArgument);
  analyser->setProgressListener(nullptr);
  // A batch of inputs gets its index in the working directory.
  if (!line.directoryArgument.empty() && line.fileArgument.empty() && !m_results.empty()) {
    std::string failure;
    if (!writeBatchIndex(m_results, "", m_json != JsonOutput::kOnly, m_json != JsonOutput::kNone, failure)) {
      std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
      m_bAnyFailed = true;
    }
  }
  if (m_bLeaveLastAnalysis) {
    delete g_pLeftToExit;
    g_pLeftToExit = analyser.release();
  }

  if (interruptRequested()) return 130;
  return m_bAnyFailed ? 1 : 0;
}
