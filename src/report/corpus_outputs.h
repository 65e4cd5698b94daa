// The outputs of the corpus view: quarvel-corpus.html, quarvel-corpus.rnc
// and, on request, quarvel-corpus.json, each drawn from one canonical
// listing of the corpus tree.
#pragma once

#include <string>
#include <string_view>

#include "corpus/corpus_builder.h"
#include "report/corpus_schema.h"
#include "report/text_sink.h"

inline constexpr std::string_view kCorpusPageName = "quarvel-corpus.html";
inline constexpr std::string_view kCorpusSchemaName = "quarvel-corpus.rnc";
inline constexpr std::string_view kCorpusJsonName = "quarvel-corpus.json";

// Writes the page (when `page`), the schema, and the JSON document (when
// `json`) of `corpus` into `directory` ("" for the working directory), each
// through a temporary file renamed into place; the page links the batch
// index when `index` says one is written beside it; the schema is of
// `form`. 1 when all were
// written; else 0 with the reasons in `failure`. Holds the builder's lock
// while it writes.
int writeCorpusOutputs(const CCorpusBuilder& corpus, const std::string& directory, bool page, bool json, bool index,
                       SchemaForm form, std::string& failure);

// The type the corpus page gives a node's values: a datatype's name where
// every value is in its form, else "text" for values, "empty" for an
// element with neither values nor children, "" for one with children.
const char* corpusDatatypeName(const CCorpusNode& node);

// The outputs, as the files hold them (UTF-8), piece by piece or whole.
// The page links the schema, and the JSON document and the batch index when
// they are written beside it.
void writeCorpusPage(const CCorpusListing& listing, const CCorpusSummary& summary, bool linkJson, bool linkIndex,
                     const CTextSink& sink);
std::string formatCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex);
