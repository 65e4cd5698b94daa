// The corpus tree as JSON: the corpus facts of one input (the "corpus" of
// its NAME.stats.json) and quarvel-corpus.json. Both hold the same node
// list, so that facts written by one run are read back by a later merge
// (quarvel --merge) and give the same corpus. The layout is described in
// docs/json.md.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "corpus/corpus_tree.h"
#include "report/json_writer.h"
#include "report/text_sink.h"

struct CCorpusSummary;
class CJsonFieldReader;

// The members "documents" (N) and "nodes" ([...]) into the object `out` has
// open: every node below the root in canonical order, each with the index
// of its parent element (null for a document element), written one node at
// a time.
void writeCorpusTreeJson(CJsonWriter& out, const CCorpusListing& listing);

// Reads what writeCorpusTreeJson wrote into an empty tree. Every figure, name
// and URI is checked to be one the analysis could have written; anything else
// throws CJsonFieldError with the node and the reason.
void readCorpusTree(const nlohmann::ordered_json& facts, CCorpusTree& into, CJsonFieldReader& fields);

// quarvel-corpus.json, as UTF-8 text ending in a line feed.
void writeCorpusJson(const CCorpusListing& listing, const CCorpusSummary& summary, const CTextSink& sink);
