#include "app/quarvel_app.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "analyser/app_logic.h"
#include "app/command_line.h"
#include "app/input_listing.h"
#include "app/progress_line.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "model/value_classification.h"
#include "report/html_report.h"
#include "report/json_figures_reader.h"
#include "report/json_report.h"
#include "report/report_name.h"
#include "report/statistical_dump.h"

namespace {
// The analysis leaveLastAnalysisToExit() keeps: still referenced when the
// process ends, so that leak checkers do not count it.
CAppLogic* g_pLeftToExit = nullptr;

constexpr int kUsageStatus = 2;

int usageError(const std::string& message) {
  std::fprintf(stderr, "quarvel: %s\nTry 'quarvel --help' for more information.\n", message.c_str());
  return kUsageStatus;
}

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

// True when the report path names the input's own file (links followed).
bool wouldOverwriteInput(const std::string& input, const std::string& report) {
  struct stat reportInfo {};
  struct stat inputInfo {};
  if (isUrlInputName(input) || ::stat(report.c_str(), &reportInfo) != 0) return false;
  const int got = input == kStandardInputName ? ::fstat(STDIN_FILENO, &inputInfo) : ::stat(input.c_str(), &inputInfo);
  return got == 0 && inputInfo.st_dev == reportInfo.st_dev && inputInfo.st_ino == reportInfo.st_ino;
}

// path as a link from a page in directory ("" for the working directory).
std::string linkFrom(const std::string& directory, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path from = fs::absolute(directory.empty() ? "." : directory, error).lexically_normal();
  const fs::path to = fs::absolute(path, error).lexically_normal();
  const fs::path relative = to.lexically_relative(from);
  return relative.empty() ? to.string() : relative.string();
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

void QuarvelApp::tell(const BatchInput& input, const std::string& text) const {
  std::fprintf(stderr, "quarvel: %s: %s\n", input.shownName.c_str(), text.c_str());
}

bool QuarvelApp::gatherInputs(const CommandLine& line) {
  auto add = [this](const std::string& name, bool fromOperand) {
    BatchInput input;
    input.name = name;
    input.shownName = displayInputName(name);
    input.fromOperand = fromOperand;
    m_inputs.push_back(std::move(input));
  };
  bool standardInputListed = false;
  for (const InputSource& source : line.sources) {
    std::vector<std::string> names;
    switch (source.kind) {
      case InputSource::kOperand:
        add(source.value, true);
        break;
      case InputSource::kDirectory: {
        std::vector<ListingProblem> problems;
        listDirectoryInputs(source.value, line.recursive, names, problems);
        for (const ListingProblem& problem : problems) {
          std::fprintf(stderr, "quarvel: %s: %s\n", escapeControlCharacters(problem.path).c_str(),
                       problem.reason.c_str());
          m_bAnyFailed = true;
        }
        for (const std::string& name : names) add(name, false);
        break;
      }
      case InputSource::kFileList: {
        std::string reason;
        if (!readInputList(source.value, names, reason)) {
          std::fprintf(stderr, "quarvel: %s: %s\n", displayInputName(source.value).c_str(), reason.c_str());
          m_bAnyFailed = true;
        }
        standardInputListed = standardInputListed || source.value == kStandardInputName;
        for (const std::string& name : names) add(name, true);
        break;
      }
    }
  }
  if (standardInputListed) {
    for (const BatchInput& input : m_inputs)
      if (input.name == kStandardInputName) {
        usageError("standard input cannot be both the list of inputs and an input");
        return false;
      }
  }
  return true;
}

void QuarvelApp::assignReportPaths(const std::string& outputDirectory) {
  CReportPathAssigner assigner(outputDirectory);
  for (BatchInput& input : m_inputs) {
    bool renamed = false;
    input.reportPath = assigner.assign(input.name, renamed);
    if (renamed) tell(input, "report renamed to " + escapeControlCharacters(input.reportPath));
  }
}

void QuarvelApp::analyseInput(CAppLogic& analyser, BatchInput& input) {
  // A report depends on its document alone, not on the inputs before it.
  resetRandom();
  CInputResult row;
  row.name = input.shownName;
  if (wouldOverwriteInput(input.name, input.reportPath)) {
    tell(input, "report would overwrite the input");
    input.status = BatchInput::kFailed;
    m_bAnyFailed = true;
    row.status = inputStatus(false, 0, 0, false, "report would overwrite the input");
    m_results.push_back(std::move(row));
    return;
  }

  bool ok = true;
  bool processed = false;
  std::string failure;
  if (!guarded("QuarvelApp::analyseInput, process", failure, [&] {
        processed = analyser.process(input.name.c_str()) != 0;
        if (processed) return true;
        failure = analyser.getFailureReason();
        return false;
      })) {
    if (input.fromOperand && isDirectory(input.name)) failure += " (use -d to analyse a directory)";
    tell(input, failure);
    ok = false;
  }
  row.status = inputStatus(processed, g_nLastError, analyser.getStreamSize(), analyser.isFullStream() != 0, failure);
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, writeStatisticalDump", failure, [&] {
        writeStatisticalDump(analyser);
        return true;
      })) {
    tell(input, "text dump: " + failure);
    ok = false;
  }
  if (m_json != JsonOutput::kOnly) {
    failure.clear();
    if (guarded("QuarvelApp::analyseInput, writeHtmlReport", failure, [&] {
          return writeHtmlReportTo(analyser, input.name.c_str(), input.reportPath, findEmbeddedTemplate, failure) != 0;
        })) {
      input.reportWritten = true;
    } else {
      // A report cut short by a missing template still stands.
      input.reportWritten = failure.rfind("report ", 0) == 0;
      tell(input, failure);
      ok = false;
    }
    if (input.reportWritten) row.reportLink = linkFrom(m_szIndexDirectory, input.reportPath);
  }
  if (m_json != JsonOutput::kNone) {
    failure.clear();
    const std::string jsonPath = jsonPathBeside(input.reportPath);
    if (guarded("QuarvelApp::analyseInput, writeJsonReport", failure, [&] {
          return writeJsonReport(analyser, input.name, row.status, jsonPath, failure) != 0;
        })) {
      row.jsonLink = linkFrom(m_szIndexDirectory, jsonPath);
    } else {
      tell(input, failure);
      ok = false;
    }
  }
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, collectInputFigures", failure, [&] {
        row.figures = collectInputFigures(analyser);
        return true;
      })) {
    tell(input, "index figures: " + failure);
    ok = false;
  }
  m_results.push_back(std::move(row));
  if (ok && m_bVerbose)
    tell(input, "wrote " + escapeControlCharacters(m_json == JsonOutput::kOnly ? jsonPathBeside(input.reportPath)
                                                                                : input.reportPath));
  input.status = ok ? BatchInput::kAnalysed : BatchInput::kFailed;
  if (!ok) m_bAnyFailed = true;
}

void QuarvelApp::writeIndex() {
  std::string failure;
  const bool page = m_json != JsonOutput::kOnly;
  if (!writeBatchIndex(m_results, m_szIndexDirectory, page, m_json != JsonOutput::kNone, page && m_pCorpus != nullptr,
                       failure)) {
    std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
    m_bAnyFailed = true;
  }
}

void QuarvelApp::addToCorpus(const CAppLogic& analyser, const BatchInput& input, const CInputResult& row) {
  std::string failure;
  if (!guarded("QuarvelApp::addToCorpus", failure, [&] {
        m_pCorpus->addInput(analyser, input.shownName, row.status);
        return true;
      })) {
    tell(input, "corpus view: " + failure);
    m_bAnyFailed = true;
  }
}

void QuarvelApp::writeCorpus(bool linkIndex) {
  std::string failure;
  if (!guarded("QuarvelApp::writeCorpus", failure, [&] {
        return m_pCorpus->write(m_szIndexDirectory, m_json != JsonOutput::kOnly, m_json != JsonOutput::kNone,
                                linkIndex, failure) != 0;
      })) {
    std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
    m_bAnyFailed = true;
  }
}

int QuarvelApp::runMerge(const CommandLine& line) {
  m_pCorpus = std::make_unique<CCorpusBuilder>();
  for (const InputSource& source : line.sources) {
    std::vector<std::string> files;
    std::string reason;
    if (!listJsonFigures(source.value, files, reason) || files.empty()) {
      if (files.empty() && reason.empty()) reason = "no NAME.stats.json files found";
      std::fprintf(stderr, "quarvel: %s: %s\n", escapeControlCharacters(source.value).c_str(), reason.c_str());
      m_bAnyFailed = true;
      continue;
    }
    for (const std::string& path : files) {
      CMergedInput merged;
      if (!readJsonFigures(path, merged, reason)) {
        std::fprintf(stderr, "quarvel: %s: %s\n", escapeControlCharacters(path).c_str(), reason.c_str());
        m_bAnyFailed = true;
        continue;
      }
      CInputResult row = std::move(merged.row);
      row.jsonLink = linkFrom(m_szIndexDirectory, path);
      const std::string report = reportPathBeside(path);
      if (::access(report.c_str(), F_OK) == 0) row.reportLink = linkFrom(m_szIndexDirectory, report);
      if (merged.corpus)
        m_pCorpus->addDocument(*merged.corpus, row.figures.streamSize);
      else
        m_pCorpus->addUnmerged(row.name, row.status);
      m_results.push_back(std::move(row));
    }
  }
  m_json = JsonOutput::kBeside;
  writeIndex();
  writeCorpus(true);
  return m_bAnyFailed ? 1 : 0;
}

int QuarvelApp::run(const std::vector<std::string>& arguments) {
  CommandLine line = parseCommandLine(arguments);
  if (line.help) {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  if (line.version) {
    std::printf("quarvel %s\n"
                "Copyright (c) 2026 The Quarvel developers\n"
                "License MIT <https://opensource.org/licenses/MIT>: free to use, change and share; NO WARRANTY.\n",
                QUARVEL_VERSION);
    return 0;
  }
  if (!line.usageError.empty()) return usageError(line.usageError);
  m_bVerbose = line.verbose;
  m_json = line.json;
  m_szIndexDirectory = line.outputDirectory;
  setLogDirectory(line.outputDirectory);

  m_inputs.clear();
  m_results.clear();
  m_pCorpus.reset();
  if (line.merge) return runMerge(line);
  if (!gatherInputs(line)) return kUsageStatus;
  if (m_inputs.size() > 1 || line.corpus) m_pCorpus = std::make_unique<CCorpusBuilder>();
  assignReportPaths(line.outputDirectory);

  // Declared before the analyser, so that it outlives every process() call.
  std::unique_ptr<CProgressLine> progress = CProgressLine::forStandardError();
  auto analyser = std::make_unique<CAppLogic>();
  analyser->setProgressListener(progress.get());
  // The corpus facts of an input go to the corpus view and its JSON figures.
  analyser->setRecordValueForms(m_pCorpus != nullptr || m_json != JsonOutput::kNone);
  const std::time_t start = std::time(nullptr);
  long files = 0;
  for (BatchInput& input : m_inputs) {
    if (interruptRequested()) break;
    analyseInput(*analyser, input);
    if (m_pCorpus) addToCorpus(*analyser, input, m_results.back());
    ++files;
  }
  // The summary closes a run that listed directories, as it always has.
  const bool listedDirectories = std::any_of(line.sources.begin(), line.sources.end(), [](const InputSource& s) {
    return s.kind == InputSource::kDirectory;
  });
  char summary[256];
  if (listedDirectories) std::snprintf(summary, sizeof summary,
                "\n\n\n*** Finished processing of %ld files. %ld seconds total process time. ***\n", files,
                static_cast<long>(std::time(nullptr) - start));
  if (listedDirectories) logText(2, summary);
  analyser->setProgressListener(nullptr);
  if (m_inputs.size() > 1 && !m_results.empty()) writeIndex();
  if (m_pCorpus && !m_results.empty()) writeCorpus(m_inputs.size() > 1);
  if (m_bLeaveLastAnalysis) {
    delete g_pLeftToExit;
    g_pLeftToExit = analyser.release();
  }

  if (interruptRequested()) return 128 + interruptSignal();
  return m_bAnyFailed ? 1 : 0;
}
