// The corpus tree as JSON: the corpus facts of one input (the "corpus" of
// its NAME.stats.json) and quarvel-corpus.json. Both hold the same node
// list, so that facts written by one run are read back by a later merge
// (quarvel --merge) and give the same corpus. The layout is described in
// docs/json.md.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "corpus/corpus_tree.h"
#include "report/text_sink.h"

struct CCorpusSummary;

// {"documents": N, "nodes": [...]}: every node below the root in canonical
// order, each with the index of its parent element (null for a document
// element).
nlohmann::ordered_json corpusTreeJson(const CCorpusListing& listing);

// Reads what corpusTreeJson wrote into an empty tree; false (with the
// reason) when the document does not have that layout.
bool readCorpusTree(const nlohmann::ordered_json& facts, CCorpusTree& into, std::string& reason);

// quarvel-corpus.json, as UTF-8 text ending in a line feed.
void writeCorpusJson(const CCorpusListing& listing, const CCorpusSummary& summary, const CTextSink& sink);
