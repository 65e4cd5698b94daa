// Reading back the NAME.stats.json files of earlier runs (quarvel --merge):
// each gives its input's row of the batch index and, for an input analysed
// in full, its corpus facts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corpus/corpus_tree.h"
#include "report/batch_index.h"

struct CMergedInput {
  CInputResult row;  // name, status and figures; the links are the caller's
  std::unique_ptr<CCorpusTree> corpus;  // null unless the input was analysed in full
};

// Every regular file named *.stats.json below `directory` (subdirectories
// included, links to directories not followed), in byte order of their
// paths. False with the reason when the directory cannot be read.
bool listJsonFigures(const std::string& directory, std::vector<std::string>& files, std::string& reason);

// Reads one file; false with the reason when it cannot be read or is not
// the figures of one input.
bool readJsonFigures(const std::string& path, CMergedInput& into, std::string& reason);
