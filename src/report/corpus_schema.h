// quarvel-corpus.rnc: the schema a corpus implies, in RELAX NG compact
// syntax.
#pragma once

#include <string>

#include "corpus/corpus_tree.h"
#include "report/schema_grammar.h"
#include "report/text_sink.h"

void writeCorpusSchema(const CCorpusListing& listing, SchemaForm form, const CTextSink& sink);
std::string formatCorpusSchema(const CCorpusTree& tree, SchemaForm form = SchemaForm::kByElement);
