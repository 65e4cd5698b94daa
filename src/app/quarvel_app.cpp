#include "app/quarvel_app.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "analyser/app_logic.h"
#include "app/command_line.h"
#include "app/batch_progress.h"
#include "app/input_listing.h"
#include "app/ordered_output.h"
#include "app/progress_line.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "base/memory_reserve.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "model/value_classification.h"
#include "report/corpus_outputs.h"
#include "report/html_report.h"
#include "report/json_figures_reader.h"
#include "report/json_report.h"
#include "report/report_name.h"
#include "report/report_target.h"
#include "report/run_diff.h"
#include "report/statistical_dump.h"

namespace {
// The analysis and the corpus view leaveLastAnalysisToExit() keeps: still
// referenced when the process ends, so that leak checkers do not count them.
CAppLogic* g_pLeftToExit = nullptr;
CCorpusBuilder* g_pCorpusLeftToExit = nullptr;

constexpr int kUsageStatus = 2;

int usageError(const std::string& message) {
  std::fprintf(stderr, "quarvel: %s\nTry 'quarvel --help' for more information.\n", message.c_str());
  return kUsageStatus;
}

// Runs one step of an input's work. An allocation failure, or any other
// exception, ends that step only: the input is reported as failed (an
// allocation failure as `outOfMemoryPrefix` and "out of memory") and the
// batch goes on with the next step and the next input.
template <typename Step>
bool guarded(const char* where, std::string& failure, Step&& step, const std::string& outOfMemoryPrefix = "") {
  try {
    // The room the last allocation failure gave back, for the next one.
    restoreMemoryReserve();
    return step();
  } catch (const std::bad_alloc&) {
    g_nLastError = 4000;
    logError(0, where, "Out of memory");
    failure = outOfMemoryPrefix + "out of memory";
  } catch (const std::exception& error) {
    logError(0, where, error.what());
    failure = error.what();
  }
  return false;
}

// A file, by device and inode.
using FileIdentity = std::pair<dev_t, ino_t>;

bool holdsNul(const std::string& name) { return name.find('\0') != std::string::npos; }

// The file an input reads (links followed), when it is one.
std::optional<FileIdentity> inputFileIdentity(const std::string& input) {
  struct stat info {};
  if (isUrlInputName(input)) return std::nullopt;
  const int got = input == kStandardInputName ? ::fstat(STDIN_FILENO, &info) : ::stat(input.c_str(), &info);
  if (got != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> pathIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// True when the report path names the input's own file (links followed).
bool wouldOverwriteInput(const std::string& input, const std::string& report) {
  const std::optional<FileIdentity> reportFile = pathIdentity(report);
  return reportFile && inputFileIdentity(input) == reportFile;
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

// Creates the directories a report path needs (mode 0777 less the umask);
// false with the reason when one cannot be made.
bool makeParentDirectories(const std::string& path, std::string& failure) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (parent.empty() || std::filesystem::create_directories(parent, error) || !error) return true;
  failure = "cannot create directory " + escapeControlCharacters(parent.string()) + ": " + error.message();
  return false;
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
// (measured in bench/README.md).
constexpr int64_t kBatchThreadsFrom = 1 << 20;
// A single input gets its threads from this size on, where they start to
// pay for themselves with the cores free (bench/README.md, start-up); below
// it they would only add to the start-up of one-file runs.
constexpr int64_t kSingleThreadsFrom = 256 << 10;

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

void QuarvelApp::addInput(const std::string& name, std::string relativePath, bool fromOperand) {
  BatchInput input;
  input.index = m_inputs.size();
  input.name = name;
  input.shownName = displayInputName(name);
  input.relativePath = std::move(relativePath);
  input.fromOperand = fromOperand;
  m_inputs.push_back(std::move(input));
}

void QuarvelApp::addDirectoryInputs(const std::string& directory, bool recursive) {
  std::vector<ListedFile> files;
  std::vector<ListingProblem> problems;
  listDirectoryInputs(directory, recursive, files, problems);
  for (const ListingProblem& problem : problems) {
    std::fprintf(stderr, "quarvel: %s: %s\n", escapeControlCharacters(problem.path).c_str(), problem.reason.c_str());
    m_bAnyFailed = true;
  }
  if (files.empty() && problems.empty()) {
    std::fprintf(stderr, "quarvel: %s: %s\n", escapeControlCharacters(directory).c_str(), kNoXmlFilesMessage);
    m_bToldNoXmlFiles = true;
  }
  for (ListedFile& file : files) addInput(file.path, std::move(file.relativePath), false);
}

bool QuarvelApp::gatherInputs(const CommandLine& line) {
  bool standardInputListed = false;
  for (const InputSource& source : line.sources) {
    switch (source.kind) {
      case InputSource::kOperand:
        // With -r a directory operand is walked as -r -d would walk it.
        if (line.recursive && isDirectory(source.value))
          addDirectoryInputs(source.value, true);
        else
          addInput(source.value, "", true);
        break;
      case InputSource::kDirectory:
        addDirectoryInputs(source.value, line.recursive);
        break;
      case InputSource::kFileList: {
        std::vector<std::string> names;
        std::string reason;
        if (!readInputList(source.value, line.nullSeparated, names, reason)) {
          std::fprintf(stderr, "quarvel: %s: %s\n", displayInputName(source.value).c_str(), reason.c_str());
          m_bAnyFailed = true;
        }
        standardInputListed = standardInputListed || source.value == kStandardInputName;
        for (const std::string& name : names) addInput(name, mirroredListPath(name), true);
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
  // The files the inputs read, so that no report is written over another
  // input of the run (its own input fails instead, when it is analysed).
  std::multimap<FileIdentity, size_t> inputFiles;
  for (const BatchInput& input : m_inputs)
    if (const std::optional<FileIdentity> file = inputFileIdentity(input.name)) inputFiles.emplace(*file, input.index);
  auto anotherInputsFile = [&inputFiles](const std::string& path, size_t index) {
    const std::optional<FileIdentity> file = pathIdentity(path);
    if (!file) return false;
    const auto [first, last] = inputFiles.equal_range(*file);
    return std::any_of(first, last, [index](const auto& entry) { return entry.second != index; });
  };
  for (BatchInput& input : m_inputs) {
    if (holdsNul(input.name)) continue;  // fails unopened, writes nothing
    bool renamed = false;
    input.reportPath = assigner.assign(input.name, input.relativePath, renamed);
    while (anotherInputsFile(input.reportPath, input.index))
      input.reportPath = assigner.assign(input.name, input.relativePath, renamed);
    if (renamed) tell(input, "report renamed to " + escapeControlCharacters(input.reportPath));
  }
}

void QuarvelApp::analyseInput(CAppLogic& analyser, BatchInput& input, CorpusTurn& turn) {
  // A report depends on its document alone, not on the inputs before it.
  resetRandom();
  CInputResult row;
  row.name = input.shownName;
  // A name cut at a NUL byte would open another file.
  const char* refused = holdsNul(input.name) ? "cannot open file: the name holds a NUL byte"
                        : wouldOverwriteInput(input.name, input.reportPath) ? "report would overwrite the input"
                                                                            : nullptr;
  if (refused != nullptr) {
    tell(input, refused);
    input.status = BatchInput::kFailed;
    m_bAnyFailed = true;
    row.status = inputStatus(false, 0, 0, false, refused);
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
    if (input.fromOperand && isDirectory(input.name)) failure += " (use -d DIR, or -r for its subdirectories)";
    tell(input, failure);
    ok = false;
  }
  row.status = inputStatus(processed, g_nLastError, analyser.getStreamSize(), analyser.isFullStream() != 0, failure);
  if (m_pCorpus && turn.prepared.ready) addToCorpus(analyser, input, row.status, turn);
  // A failed input that gave not one byte has nothing to report; a report
  // of that name from an earlier run stays as it was.
  bool reported = processed || analyser.getBytesRead() > 0;
  // A report that keeps its place in the tree below -o may need its
  // directories first; without them there is nowhere to write it.
  if (reported && !input.relativePath.empty() && !m_szIndexDirectory.empty() &&
      !makeParentDirectories(input.reportPath, failure)) {
    tell(input, failure);
    ok = false;
    reported = false;
  }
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
        }, "cannot write report " + escapeControlCharacters(input.reportPath) + ": ")) {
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
          return writeJsonReport(analyser, input.name, row.status, jsonPath, failure, input.relativePath,
                                 m_nCorpusMaxPaths) != 0;
        }, "cannot write " + escapeControlCharacters(jsonPath) + ": ")) {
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
    CorpusTurn turn;
    const BatchInput* current = nullptr;
    // An input's corpus facts are gathered beside its post-passes; its
    // value sets can move into the corpus unless its JSON figures read
    // them after.
    if (m_pCorpus)
      analyser.setBesidePostPasses([&](const CAppLogic& analysis) {
        m_pCorpus->prepare(analysis, current->shownName, m_json == JsonOutput::kNone, m_inputs.size() == 1,
                           turn.prepared);
      });
    for (;;) {
      if (interruptRequested()) break;
      const size_t index = next++;
      if (index >= m_inputs.size() || interruptRequested()) break;
      m_started[index] = 1;
      ++started;
      output.begin(index);
      BatchInput& input = m_inputs[index];
      current = &input;
      turn.prepared.reset();
      turn.added = turn.failed = false;
      analyseInput(analyser, input, turn);
      if (m_pCorpus) {
        // Not prepared: added once its reports are written.
        if (!turn.added) addToCorpus(analyser, input, m_results[index].status, turn);
        if (turn.failed) {
          tell(input, "corpus view: " + turn.failure);
          m_bAnyFailed = true;
        }
      }
      output.end(index);
    }
    analyser.setBesidePostPasses(nullptr);
  };

  if (workers <= 1) {
    // One input at a time, on this thread: every input's output is at the
    // front, so nothing is held back.
    std::unique_ptr<CProgressLine> progress = CProgressLine::forStandardError();
    auto analyser = std::make_unique<CAppLogic>();
    analyser->setProgressListener(progress.get());
    analyser->setThreadsFrom(m_inputs.size() > 1 ? kBatchThreadsFrom : kSingleThreadsFrom);
    analyser->setRecordValueForms(recordForms, m_nEnumerationLimit);
    analyser->setReadSize(m_nReadSize);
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
          analyser.setReadSize(m_nReadSize);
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
  if (!guarded("QuarvelApp::writeIndex", failure, [&] {
        return writeBatchIndex(m_results, m_szIndexDirectory, page, m_json != JsonOutput::kNone,
                               page && m_pCorpus != nullptr, failure, m_interruption) != 0;
      }, "batch index: ")) {
    std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
    m_bAnyFailed = true;
  }
}

void QuarvelApp::addToCorpus(const CAppLogic& analyser, const BatchInput& input, const std::string& status,
                             CorpusTurn& turn) {
  turn.added = true;
  turn.failed = !guarded("QuarvelApp::addToCorpus", turn.failure, [&] {
    if (turn.prepared.ready)
      m_pCorpus->addPrepared(turn.prepared, input.shownName, status, analyser.getStreamSize());
    else
      m_pCorpus->addInput(analyser, input.shownName, status);
    return true;
  });
  if (!turn.failed && ++m_nInCorpus == m_inputs.size()) startCorpusOutputs();
}

bool QuarvelApp::writeCorpusFiles(bool linkIndex, std::string& failure) {
  return guarded("QuarvelApp::writeCorpus", failure, [&] {
    return writeCorpusOutputs(*m_pCorpus, m_szIndexDirectory, m_json != JsonOutput::kOnly,
                              m_json != JsonOutput::kNone, linkIndex, m_schemaForm, failure) != 0;
  }, "corpus view: ");
}

void QuarvelApp::writeCorpus(bool linkIndex) {
  std::string failure;
  if (!writeCorpusFiles(linkIndex, failure)) {
    std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
    m_bAnyFailed = true;
  }
}

void QuarvelApp::startCorpusOutputs() {
  try {
    // Its own thread state: a failure here is no failure of the input
    // whose worker started it.
    m_corpusWriter = std::thread([this] {
      m_bCorpusWriterFailed = !writeCorpusFiles(m_inputs.size() > 1, m_corpusWriterFailure);
    });
  } catch (const std::system_error&) {
    // No thread to be had: written at the run's end.
  }
}

void QuarvelApp::finishCorpusOutputs() {
  if (!m_corpusWriter.joinable()) return writeCorpus(m_inputs.size() > 1);
  m_corpusWriter.join();
  // An interrupt that came after every input was in: the page says so too.
  if (m_interruption) return writeCorpus(m_inputs.size() > 1);
  if (m_bCorpusWriterFailed) {
    std::fprintf(stderr, "quarvel: %s\n", m_corpusWriterFailure.c_str());
    m_bAnyFailed = true;
  }
}

QuarvelApp::~QuarvelApp() {
  if (m_corpusWriter.joinable()) m_corpusWriter.join();
}

int QuarvelApp::runMerge(const CommandLine& line) {
  m_pCorpus = std::make_unique<CCorpusBuilder>(m_nEnumerationLimit, m_nCorpusMaxPaths);
  bool damaged = false;
  auto tellDamaged = [&damaged](const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "quarvel: %s: %s\n", displayInputName(path).c_str(), reason.c_str());
    damaged = true;
  };
  // Every sum the outputs hold adds up figures of the files merged, each at
  // most its file's largest count: while the largest counts add up without
  // overflow, so does every sum.
  int64_t addedUp = 0;
  auto addsUp = [&addedUp](int64_t largest) { return !__builtin_add_overflow(addedUp, largest, &addedUp); };
  auto add = [this](CInputResult row, const CCorpusTree* corpus, const std::string& notMergedReason) {
    if (corpus != nullptr)
      m_pCorpus->addDocument(*corpus, row.figures.streamSize);
    else
      m_pCorpus->addUnmerged(row.name, notMergedReason.empty() ? row.status : notMergedReason);
    m_results.push_back(std::move(row));
  };
  auto linkIfThere = [this](const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0 ? linkFrom(m_szIndexDirectory, path) : std::string();
  };
  for (const InputSource& source : line.sources) {
    const std::string& directory = source.value;
    std::vector<std::string> files;
    std::string reason;
    if (!listJsonFigures(directory, files, reason)) {
      tellDamaged(directory, reason);
      continue;
    }
    // The run's own index gives its inputs and their order.
    const std::string indexPath = (std::filesystem::path(directory) / kIndexJsonName).string();
    const bool indexed = ::access(indexPath.c_str(), F_OK) == 0;
    std::vector<CIndexedInput> rows;
    if (indexed && !readRunIndex(indexPath, rows, reason)) tellDamaged(indexPath, reason);
    if (files.empty() && !indexed) {
      tellDamaged(directory, "no NAME.stats.json files found");
      continue;
    }
    // A file that fails is listed under its own name after the run's inputs.
    std::vector<CInputResult> failed;
    auto fail = [&](const std::string& path, const std::string& failure) {
      tellDamaged(path, failure);
      CInputResult row;
      row.name = displayInputName(path);
      row.status = inputStatus(false, 0, 0, false, failure);
      failed.push_back(std::move(row));
    };
    for (const CRunInput& input : orderRunInputs(directory, files, rows)) {
      if (input.jsonPath.empty()) {
        // An input the run wrote no JSON for: its row as the index has it.
        CInputResult row = input.indexed->row;
        if (!addsUp(input.indexed->largestCount)) {
          fail(indexPath, "the figures of " + row.name + " too large to add to the others'");
          continue;
        }
        if (!row.reportLink.empty())
          row.reportLink = linkIfThere((std::filesystem::path(directory) / row.reportLink).string());
        add(std::move(row), nullptr, "");
        continue;
      }
      CMergedInput merged;
      std::string failure;
      if (!guarded("QuarvelApp::runMerge", failure,
                   [&] { return readJsonFigures(input.jsonPath, m_nEnumerationLimit, merged, failure); })) {
        fail(input.jsonPath, failure);
        continue;
      }
      if (!addsUp(merged.largestCount)) {
        fail(input.jsonPath, "figures too large to add to the other files'");
        continue;
      }
      CInputResult row = std::move(merged.row);
      row.jsonLink = linkFrom(m_szIndexDirectory, input.jsonPath);
      row.reportLink = linkIfThere(reportPathBeside(input.jsonPath));
      add(std::move(row), merged.corpus.get(), merged.notMergedReason);
    }
    for (CInputResult& row : failed) add(std::move(row), nullptr, "");
  }
  // Without --keep-going a damaged file leaves every earlier output as it was.
  if (damaged && !line.keepGoing) return 1;
  m_json = JsonOutput::kBeside;
  writeIndex();
  writeCorpus(true);
  return m_bAnyFailed || damaged ? 1 : 0;
}

int QuarvelApp::runDiff(const CommandLine& line) {
  constexpr int kTrouble = 2;
  CRunFacts runs[2];
  for (size_t i = 0; i < 2; ++i) {
    std::string reason;
    if (!guarded("QuarvelApp::runDiff", reason, [&] { return readRunFacts(line.sources[i].value, runs[i], reason); })) {
      std::fprintf(stderr, "quarvel: %s\n", reason.c_str());
      return kTrouble;
    }
  }
  const CRunDiff diff = compareRuns(runs[0], runs[1]);
  std::string failure;
  const bool page = line.json != JsonOutput::kOnly;
  const bool written =
      guarded("QuarvelApp::runDiff", failure, [&] {
        if (page && writeWholeFile(pathInDirectory(line.outputDirectory, kDiffPageName),
                                   formatDiffPage(diff, runs[0], runs[1]), failure) == 0)
          return false;
        return line.json == JsonOutput::kNone ||
               writeWholeFile(pathInDirectory(line.outputDirectory, kDiffJsonName),
                              formatDiffJson(diff, runs[0], runs[1]), failure) != 0;
      });
  if (!written) {
    // The page without its JSON would pass for a whole diff.
    if (page && line.json != JsonOutput::kNone)
      ::unlink(pathInDirectory(line.outputDirectory, kDiffPageName).c_str());
    std::fprintf(stderr, "quarvel: %s\n", failure.c_str());
    return kTrouble;
  }
  std::fputs(diffSummary(diff).c_str(), stdout);
  return diff.differs() ? 1 : 0;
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
  m_nCorpusMaxPaths = line.corpusMaxPaths;
  setLogDirectory(line.outputDirectory);

  m_inputs.clear();
  m_results.clear();
  m_bAnyFailed = false;
  m_bToldNoXmlFiles = false;
  if (m_corpusWriter.joinable()) m_corpusWriter.join();  // a run before this one that threw
  m_pCorpus.reset();
  m_nInCorpus = 0;
  m_interruption.reset();
  if (line.diff) return runDiff(line);
  if (line.merge) return runMerge(line);
  if (!gatherInputs(line)) return kUsageStatus;
  if (m_inputs.empty()) {
    // Nothing found is no success; a run that already said why stays quiet.
    if (!m_bAnyFailed && !m_bToldNoXmlFiles) std::fputs("quarvel: no input found\n", stderr);
    m_bAnyFailed = true;
  }
  if (m_inputs.size() > 1 || line.corpus)
    m_pCorpus = std::make_unique<CCorpusBuilder>(m_nEnumerationLimit, m_nCorpusMaxPaths);
  assignReportPaths(line.outputDirectory);

  m_results.assign(m_inputs.size(), CInputResult());
  m_started.assign(m_inputs.size(), 0);
  const std::time_t start = std::time(nullptr);
  const long files = analyseAll(line.jobs > 0 ? line.jobs : usableCpus());
  // The inputs an interrupt kept from starting keep a row of their own.
  for (size_t i = 0; i < m_inputs.size(); ++i)
    if (!m_started[i]) {
      m_results[i].name = m_inputs[i].shownName;
      m_results[i].status = std::string(kNotStartedStatus);
    }
  if (interruptRequested()) {
    m_interruption = CInterruption{files, static_cast<int64_t>(m_inputs.size())};
    if (m_pCorpus) m_pCorpus->setInterruption(*m_interruption);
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
  if (m_inputs.size() > 1) writeIndex();
  if (m_pCorpus && !m_inputs.empty()) finishCorpusOutputs();
  // Freeing a corpus of many paths node by node takes longer than the
  // process's end takes to drop it whole.
  if (m_bLeaveLastAnalysis && m_pCorpus) {
    delete g_pCorpusLeftToExit;
    g_pCorpusLeftToExit = m_pCorpus.release();
  }

  if (interruptRequested()) return 128 + interruptSignal();
  return m_bAnyFailed ? 1 : 0;
}
