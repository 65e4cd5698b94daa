#include "report/corpus_outputs.h"

#include <functional>

#include "report/corpus_json.h"
#include "report/report_target.h"

int writeCorpusOutputs(const CCorpusBuilder& corpus, const std::string& directory, bool page, bool json, bool index,
                       SchemaForm form, std::string& failure) {
  bool ok = true;
  std::string reasons;
  corpus.read([&](const CCorpusListing& listing, const CCorpusSummary& facts) {
    auto writeOne = [&](std::string_view name, const std::function<void(const CTextSink&)>& content) {
      std::string failed;
      if (writeFileFrom(pathInDirectory(directory, name), content, failed) != 0) return true;
      reasons += std::string(reasons.empty() ? "" : "; ") + failed;
      return false;
    };
    ok = writeOne(kCorpusSchemaName, [&](const CTextSink& sink) { writeCorpusSchema(listing, form, sink); });
    if (page)
      ok = writeOne(kCorpusPageName,
                    [&](const CTextSink& sink) { writeCorpusPage(listing, facts, json, index, sink); }) && ok;
    if (json)
      ok = writeOne(kCorpusJsonName, [&](const CTextSink& sink) { writeCorpusJson(listing, facts, sink); }) && ok;
  });
  failure = reasons;
  return ok ? 1 : 0;
}
