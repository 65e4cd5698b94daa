// Reading back what earlier --json runs wrote (quarvel --merge): each
// NAME.stats.json gives its input's row of the batch index and, for an
// input analysed in full, its corpus facts; a run's quarvel-index.json
// gives its inputs and their order, those without a JSON file included.
// Every figure, name and URI read is checked to be one the analysis could
// have written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/corpus_tree.h"
#include "report/batch_index.h"

struct CMergedInput {
  CInputResult row;  // name, status and figures; the links are the caller's
  std::string relativePath;  // below its -d directory (or its list line); "" for none
  std::unique_ptr<CCorpusTree> corpus;  // null unless the input was analysed in full
  std::string notMergedReason;  // why an input analysed in full has no corpus facts; else ""
  // The largest count read: what the file adds at most to any sum.
  int64_t largestCount = 0;
};

// Every regular file named *.stats.json below `directory` (subdirectories
// included, links to directories not followed), in byte order of their
// paths. False with the reason when the directory cannot be read.
bool listJsonFigures(const std::string& directory, std::vector<std::string>& files, std::string& reason);

// Reads one file; false with the reason when it cannot be read, is not the
// figures of one input of this build's layout, or fails a check.
// Its corpus facts keep `enumerationLimit` + 1 values per node.
bool readJsonFigures(const std::string& path, int enumerationLimit, CMergedInput& into, std::string& reason);

// Reads a quarvel-corpus.json into an empty tree; false with the reason
// when it cannot be read, is not a corpus of this build's layout, or a node
// fails a check. `largestCount` is the largest count read.
bool readCorpusJson(const std::string& path, CCorpusTree& into, int64_t& largestCount, std::string& reason);

// One row of a run's index, as it was written: the links relative to the
// directory of the index, empty where the run wrote none.
struct CIndexedInput {
  CInputResult row;
  int64_t largestCount = 0;
};

// Reads a quarvel-index.json; false with the reason when it cannot be read,
// is not an index of this build's layout, or a row fails a check.
bool readRunIndex(const std::string& path, std::vector<CIndexedInput>& rows, std::string& reason);

// One input of a merged directory, in the order of its run.
struct CRunInput {
  std::string jsonPath;                    // the file to read; "" for a row without one
  const CIndexedInput* indexed = nullptr;  // its row of the index, null for a file the index does not list
};

// The inputs of `directory` in batch order: the rows of its index (`rows`,
// each with the file its JSON link names: one of `files`, else the path it
// resolves to), with the files of `files` (in path order) that no row names
// merged in by path: such a file goes before the first row whose file
// sorts after it (a row without a file stays after the row before it).
// Without an index (no rows), the files in path order.
std::vector<CRunInput> orderRunInputs(const std::string& directory, const std::vector<std::string>& files,
                                      const std::vector<CIndexedInput>& rows);
