/*
 * Writes the requested corpus files from one listing, so that they all describe the same state of
 * the tree. Each output streams through a shared helper and has a success flag and a reason of its
 * own, so one failed file doesn't stop the others. The results are folded into one return code and
 * one message after the schema's thread is joined.
 */
#include "report/corpus_outputs.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "base/work_beside.h"
#include "report/corpus_json.h"
#include "report/report_target.h"

int writeCorpusOutputs(const CCorpusBuilder& corpus, const std::string& directory, bool page, bool json, bool index,
                       SchemaForm form, std::string& failure) {
  bool ok = true;
  std::string reasons;
  corpus.read([&](const CCorpusListing& listing, const CCorpusSummary& facts) {
    auto writeOne = [&](std::string_view name, const std::function<void(const CTextSink&)>& content,
                        std::string& failed) {
      return writeFileFrom(pathInDirectory(directory, name), content, failed) != 0;
    };
    // The writers only read the listing: the schema is written on a thread
    // of its own while this one writes the page and the JSON document.
    std::string schemaFailed;
    bool schemaOk = false;
    CWorkBeside schema([&] {
      schemaOk = writeOne(kCorpusSchemaName, [&](const CTextSink& sink) { writeCorpusSchema(listing, form, sink); },
                          schemaFailed);
    });
    std::string pageFailed, jsonFailed;
    // An output that was not asked for stays true and so counts as written.
    bool pageOk = true, jsonOk = true;
    std::exception_ptr threw;
    try {
      if (page)
        pageOk = writeOne(kCorpusPageName,
                          [&](const CTextSink& sink) { writeCorpusPage(listing, facts, json, index, sink); },
                          pageFailed);
      if (json)
        jsonOk = writeOne(kCorpusJsonName, [&](const CTextSink& sink) { writeCorpusJson(listing, facts, sink); },
                          jsonFailed);
    } catch (...) {
      // Held back until after the join, as the schema's thread still uses this callback's locals.
      threw = std::current_exception();
    }
    // schemaOk and schemaFailed belong to the other thread until this returns.
    schema.join();
    if (threw) std::rethrow_exception(threw);
    // Fixed order, whichever ended first: if schema and JSON fail, the schema's reason comes
    // first, then "; " and the JSON's.
    for (const auto& [written, failed] : {std::pair<bool, const std::string*>{schemaOk, &schemaFailed},
                                          {pageOk, &pageFailed}, {jsonOk, &jsonFailed}}) {
      if (written) continue;
      reasons += std::string(reasons.empty() ? "" : "; ") + *failed;
      ok = false;
    }
  });
  failure = reasons;
  return ok ? 1 : 0;
}
