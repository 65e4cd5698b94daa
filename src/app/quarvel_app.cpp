#include "app/quarvel_app.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "analyser/app_logic.h"
#include "app/command_line.h"
#include "app/batch_progress.h"
#include "app/input_listing.h"
#include "app/ordered_output.h"
#include "app/progress_line.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "model/value_classification.h"
#include "report/corpus_outputs.h"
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

// The CPUs this process may run on (-j's default).
int usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// In a batch, inputs below this size run on their worker's thread alone: a
// small input spends more on starting its three threads than they save, and
// with several workers the cores are busy with other inputs already
// (measured in bench/README.md). A single input keeps its threads.
constexpr int64_t kBatchThreadsFrom = 1 << 20;

void writeToStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

void QuarvelApp::tell(const BatchInput& input, const std::string& text) const {
  const std::string line = "quarvel: " + input.shownName + ": " + text + "\n";
  if (m_pOutput != nullptr)
    m_pOutput->error(input.index, line);
  else
    writeToStandardError(line);
}

bool QuarvelApp::gatherInputs(const CommandLine& line) {
  auto add = [this](const std::string& name, bool fromOperand) {
    BatchInput input;
    input.index = m_inputs.size();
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
    m_results[input.index] = std::move(row);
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
  // A failed input that gave not one byte has nothing to report; a report
  // of that name from an earlier run stays as it was.
  const bool reported = processed || analyser.getBytesRead() > 0;
  failure.clear();
  if (!guarded("QuarvelApp::analyseInput, writeStatisticalDump", failure, [&] {
        writeStatisticalDump(analyser);
        return true;
      })) {
    tell(input, "text dump: " + failure);
    ok = false;
  }
  if (reported && m_json != JsonOutput::kOnly) {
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
  if (reported && m_json != JsonOutput::kNone) {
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
  m_results[input.index] = std::move(row);
  if (ok && m_bVerbose)
    tell(input, "wrote " + escapeControlCharacters(m_json == JsonOutput::kOnly ? jsonPathBeside(input.reportPath)
                                                                                : input.reportPath));
  input.status = ok ? BatchInput::kAnalysed : BatchInput::kFailed;
  if (!ok) m_bAnyFailed = true;
}

long QuarvelApp::analyseAll(int jobs) {
  const size_t workers = std::min(static_cast<size_t>(jobs), m_inputs.size());
  std::atomic<size_t> next{0};
  std::atomic<long> started{0};
  // The corpus facts of an input go to the corpus view and its JSON figures.
  const bool recordForms = m_pCorpus != nullptr || m_json != JsonOutput::kNone;
  // One worker's loop: takes the next input in batch order until none is
  // left or an interrupt came.
  auto work = [&](CAppLogic& analyser, COrderedOutput& output) {
    for (;;) {
      if (interruptRequested()) return;
      const size_t index = next++;
      if (index >= m_inputs.size() || interruptRequested()) return;
      m_started[index] = 1;
      ++started;
      output.begin(index);
      analyseInput(analyser, m_inputs[index]);
      if (m_pCorpus) addToCorpus(analyser, m_inputs[index], m_results[index]);
      output.end(index);
    }
  };

  if (workers <= 1) {
    // One input at a time, on this thread: every input's output is at the
    // front, so nothing is held back.
    std::unique_ptr<CProgressLine> progress = CProgressLine::forStandardError();
    auto analyser = std::make_unique<CAppLogic>();
    analyser->setProgressListener(progress.get());
    if (m_inputs.size() > 1) analyser->setThreadsFrom(kBatchThreadsFrom);
    analyser->setRecordValueForms(recordForms, m_nEnumerationLimit);
    COrderedOutput output(m_inputs.size(), writeToStandardError);
    m_pOutput = &output;
    work(*analyser, output);
    m_pOutput = nullptr;
    analyser->setProgressListener(nullptr);
    if (m_bLeaveLastAnalysis) {
      delete g_pLeftToExit;
      g_pLeftToExit = analyser.release();
    }
    return started;
  }

  std::unique_ptr<CBatchProgress> progress = CBatchProgress::forStandardError(m_inputs.size());
  CBatchProgress* shownProgress = progress.get();
  COrderedOutput output(m_inputs.size(), [shownProgress](const std::string& text) {
    if (shownProgress != nullptr)
      shownProgress->writeAbove(text);
    else
      writeToStandardError(text);
  });
  m_pOutput = &output;
  std::mutex mutex;
  std::condition_variable ended;
  size_t running = workers;
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    try {
      // Workers take the handled signals too, so that a read blocked on a
      // slow input (a pipe, a FIFO) can be interrupted (see below).
      threads.emplace_back([&] {
        std::unique_ptr<CProgressListener> listener = progress ? progress->listener() : nullptr;
        try {
          CAppLogic analyser;
          analyser.setThreadsFrom(kBatchThreadsFrom);
          analyser.setRecordValueForms(recordForms, m_nEnumerationLimit);
          analyser.setProgressListener(listener.get());
          work(analyser, output);
        } catch (const std::bad_alloc&) {
          // Not even an analyser: the other workers take the inputs left.
          m_bAnyFailed = true;
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_all();
      });
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex);
      running -= workers - w;
      break;
    }
  }
  if (threads.empty()) {
    // No thread could be started: this one does the work.
    CAppLogic analyser;
    analyser.setRecordValueForms(recordForms, m_nEnumerationLimit);
    work(analyser, output);
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The signal may have gone to any thread; a worker blocked in a read is
    // woken by the same signal sent to it, until every worker has ended.
    while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; }))
      for (std::thread& thread : threads) wakeAfterInterrupt(thread.native_handle());
  }
  for (std::thread& thread : threads) thread.join();
  output.flushAll();
  m_pOutput = nullptr;
  if (progress) progress->clear();
  return started;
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
        return writeCorpusOutputs(*m_pCorpus, m_szIndexDirectory, m_json != JsonOutput::kOnly,
                                  m_json != JsonOutput::kNone, linkIndex, m_schemaForm, failure) != 0;
      })) {
    std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
    m_bAnyFailed = true;
  }
}

int QuarvelApp::runMerge(const CommandLine& line) {
  m_pCorpus = std::make_unique<CCorpusBuilder>(m_nEnumerationLimit);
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
      if (!readJsonFigures(path, m_nEnumerationLimit, merged, reason)) {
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
      else if (!merged.corpusFault.empty())
        m_pCorpus->addUnmerged(row.name, std::string(kNotNamespaceWellFormed) + merged.corpusFault);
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
  m_nEnumerationLimit = line.enumerations;
  m_schemaForm = line.schemaByPath ? SchemaForm::kByPath : SchemaForm::kByElement;
  m_szIndexDirectory = line.outputDirectory;
  setLogDirectory(line.outputDirectory);

  m_inputs.clear();
  m_results.clear();
  m_bAnyFailed = false;
  m_pCorpus.reset();
  if (line.merge) return runMerge(line);
  if (!gatherInputs(line)) return kUsageStatus;
  if (m_inputs.size() > 1 || line.corpus) m_pCorpus = std::make_unique<CCorpusBuilder>(m_nEnumerationLimit);
  assignReportPaths(line.outputDirectory);

  m_results.assign(m_inputs.size(), CInputResult());
  m_started.assign(m_inputs.size(), 0);
  const std::time_t start = std::time(nullptr);
  const long files = analyseAll(line.jobs > 0 ? line.jobs : usableCpus());
  // The rows of the inputs an interrupt left out are not in the index.
  std::vector<CInputResult> rows;
  for (size_t i = 0; i < m_inputs.size(); ++i)
    if (m_started[i]) rows.push_back(std::move(m_results[i]));
  m_results = std::move(rows);
  // The summary closes a run that listed directories, as it always has.
  const bool listedDirectories = std::any_of(line.sources.begin(), line.sources.end(), [](const InputSource& s) {
    return s.kind == InputSource::kDirectory;
  });
  char summary[256];
  if (listedDirectories) std::snprintf(summary, sizeof summary,
                "\n\n\n*** Finished processing of %ld files. %ld seconds total process time. ***\n", files,
                static_cast<long>(std::time(nullptr) - start));
  if (listedDirectories) logText(2, summary);
  if (m_inputs.size() > 1 && !m_results.empty()) writeIndex();
  if (m_pCorpus && !m_results.empty()) writeCorpus(m_inputs.size() > 1);

  if (interruptRequested()) return 128 + interruptSignal();
  return m_bAnyFailed ? 1 : 0;
}
