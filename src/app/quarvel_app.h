// The batch driver: reads the command line, gathers the inputs in
// command-line order, gives each its report path, then analyses them, up to
// -j at once, each worker with an analyser of its own, writing for each
// input the text dump, the HTML report and (on request) its JSON figures; a
// run of more than one input ends with the batch index. Whatever the number
// of jobs, the user sees the same: the reports, and the log and standard
// error in batch order (COrderedOutput).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "report/batch_index.h"
#include "corpus/corpus_builder.h"
#include "report/schema_grammar.h"

class CAppLogic;
class COrderedOutput;

// What the batch knows of one input; the run fills it in as it goes.
struct BatchInput {
  enum Status {
    kNotStarted,  // not reached (an interrupted run) or not yet run
    kAnalysed,    // analysed and reported without a failure
    kFailed,      // something failed; the reason went to standard error
  };
  size_t index = 0;        // place in the batch
  std::string name;        // as given to the analyser ("-" for standard input)
  std::string shownName;   // displayInputName(name): the only form shown
  std::string reportPath;  // assigned before the first input is analysed
  // Its path below its -d directory, or its list line when that is a
  // relative path (mirroredListPath); "" otherwise. With -o the report keeps
  // this place below the output directory.
  std::string relativePath;
  bool fromOperand = false;  // an operand or list line, not a -d entry
  Status status = kNotStarted;
  bool reportWritten = false;
};

class QuarvelApp {
 public:
  QuarvelApp() = default;
  QuarvelApp(const QuarvelApp&) = delete;
  QuarvelApp& operator=(const QuarvelApp&) = delete;
  ~QuarvelApp();

  // Runs the whole batch and returns the exit status: 0 when every input was
  // analysed and reported, 1 when any failed, 2 for a usage error (nothing
  // is analysed then), 130 after Ctrl-C.
  int run(const std::vector<std::string>& arguments);
  // For a process that ends right after run(): the last analysis and the
  // corpus view are left for the process's end to free (freeing a large
  // tree node by node takes about as long as writing its report).
  void leaveLastAnalysisToExit() { m_bLeaveLastAnalysis = true; }
  // Every analyser of the run reads its input in pieces of this many bytes
  // (see CAppLogic::setReadSize); for the tests that show that no output
  // depends on it. 0: the default.
  void setReadSize(int bytes) { m_nReadSize = bytes; }

  // The inputs of the last run, in batch order.
  const std::vector<BatchInput>& inputs() const { return m_inputs; }

 private:
  // Expands the command line's sources into m_inputs; false after a usage
  // error (already reported).
  bool gatherInputs(const CommandLine& line);
  // Adds the files a directory lists (-d, or an operand with -r); says so
  // on standard error when it has none, or cannot be read.
  void addDirectoryInputs(const std::string& directory, bool recursive);
  void addInput(const std::string& name, std::string relativePath, bool fromOperand);
  void assignReportPaths(const std::string& outputDirectory);
  // What a worker keeps of the corpus view for the input it runs.
  struct CorpusTurn {
    CPreparedInput prepared;  // filled beside the analysis's post-passes
    bool added = false;       // addToCorpus ran for the input
    bool failed = false;      // and failed, for this reason:
    std::string failure;
  };
  // Process, text dump, report and JSON figures of one input; records the
  // outcome and the input's row of the index. Runs on any worker, for
  // different inputs at once: it touches only its input, its row, `turn`
  // and the atomics. An input prepared for the corpus view goes into it as
  // soon as its status is known, before its reports.
  void analyseInput(CAppLogic& analyser, BatchInput& input, CorpusTurn& turn);
  // Analyses m_inputs on `jobs` workers (jobs 1: on this thread, in order);
  // returns the number of inputs started.
  long analyseAll(int jobs);
  // Writes the index of the inputs run so far into m_szIndexDirectory.
  void writeIndex();
  // Merges the input just run into the corpus view, or lists it there (from
  // what `turn` prepared, else from the analysis); once every input of the
  // run is in, starts writing the corpus outputs.
  void addToCorpus(const CAppLogic& analyser, const BatchInput& input, const std::string& status, CorpusTurn& turn);
  // Writes the corpus view into m_szIndexDirectory (its page links the index
  // when `linkIndex`); false, and why in `failure`, when it failed.
  bool writeCorpusFiles(bool linkIndex, std::string& failure);
  // writeCorpusFiles, saying on standard error why it failed.
  void writeCorpus(bool linkIndex);
  // The corpus outputs of a run, once all its inputs are in: started by
  // addToCorpus on a thread of its own, so that they are written beside the
  // last inputs' reports, and finished (or written when they could not be
  // started, or again after an interrupt) at the run's end.
  void startCorpusOutputs();
  void finishCorpusOutputs();
  // --merge: the index and the corpus view of earlier runs' JSON figures.
  int runMerge(const CommandLine& line);
  // --diff OLD NEW: 0 when nothing differs, 1 when something does, 2 on
  // trouble (then nothing is written).
  int runDiff(const CommandLine& line);
  // "quarvel: NAME: TEXT" on standard error, in batch order once the run
  // has started.
  void tell(const BatchInput& input, const std::string& text) const;

  std::vector<BatchInput> m_inputs;
  std::vector<CInputResult> m_results;  // the index rows, one per input, in batch order
  std::vector<char> m_started;          // per input: analysed, m_results holds its row
  std::optional<CInterruption> m_interruption;  // set when an interrupt cut the run short
  std::string m_szIndexDirectory;       // where the index goes: -o, else "" (the working directory)
  std::unique_ptr<CCorpusBuilder> m_pCorpus;  // the corpus view of the run; null when it has none
  std::atomic<size_t> m_nInCorpus{0};        // inputs of the run added to it
  std::thread m_corpusWriter;                // writes its outputs early (startCorpusOutputs)
  bool m_bCorpusWriterFailed = false;        // the writer's, read once it is joined
  std::string m_corpusWriterFailure;         // likewise
  JsonOutput m_json = JsonOutput::kNone;
  int64_t m_nCorpusMaxPaths = kDefaultCorpusMaxPaths;  // --corpus-max-paths
  int m_nEnumerationLimit = kDefaultEnumerationLimit;  // --enumerations
  SchemaForm m_schemaForm = SchemaForm::kByElement;
  std::atomic<bool> m_bAnyFailed{false};
  COrderedOutput* m_pOutput = nullptr;  // while the inputs run
  bool m_bToldNoXmlFiles = false;  // a directory of the run said it has no XML files
  bool m_bVerbose = false;
  bool m_bLeaveLastAnalysis = false;
  int m_nReadSize = 0;
};
