// Fuzz target: the --merge reader, from bytes written to a file read both as
// an input's JSON figures and as a run's index. Every outcome is a clean
// result, whose outputs are then drawn, or a failure with its reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_directory.h"
#include "report/batch_index.h"
#include "corpus/corpus_builder.h"
#include "report/corpus_outputs.h"
#include "report/json_figures_reader.h"

namespace {
void requireReason(const std::string& reason) {
  if (reason.empty()) std::abort();  // a failure must say why
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeFuzzScratchDirectory("input.stats.json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writeFuzzInput(data, size)) return 0;
  const std::string& path = fuzzInputPath();

  std::vector<CInputResult> results;
  CCorpusBuilder corpus;
  std::string reason;
  CMergedInput merged;
  if (readJsonFigures(path, kDefaultEnumerationLimit, merged, reason)) {
    if (merged.corpus)
      corpus.addDocument(*merged.corpus, merged.row.figures.streamSize);
    else
      corpus.addUnmerged(merged.row.name, merged.row.status);
    results.push_back(std::move(merged.row));
  } else {
    requireReason(reason);
  }
  reason.clear();
  std::vector<CIndexedInput> rows;
  if (readRunIndex(path, rows, reason)) {
    for (const CRunInput& run : orderRunInputs(fuzzScratchDirectory(), {path}, rows))
      if (run.indexed != nullptr) results.push_back(run.indexed->row);
  } else {
    requireReason(reason);
  }

  volatile size_t written = formatIndexPage(results, true).size() + formatIndexJson(results).size() +
                            formatCorpusSchema(corpus.tree()).size() +
                            formatCorpusPage(corpus.tree(), corpus.summary(), true, true).size();
  (void)written;
  return 0;
}
