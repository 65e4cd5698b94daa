/*
 * Gathers the inputs of a batch under one mutex and writes the corpus outputs from them. addInput
 * sends an analysed input's tree to addDocument, which merges it, and any other input to
 * addUnmerged, which lists it. Once every input is in, write takes a summary and hands it with the
 * tree to the page and JSON writers; the schema is drawn from the tree alone.
 */
#include "report/corpus_builder.h"

#include <algorithm>

#include "analyser/app_logic.h"
#include "report/corpus_json.h"
#include "report/report_target.h"

void CCorpusBuilder::addInput(const CAppLogic& analyser, std::string_view shownName, std::string_view status) {
  if (status != "analysed") {
    addUnmerged(shownName, status);
    return;
  }
  // The input's facts are taken outside the lock: they belong to its analyser.
  CCorpusTree document;
  corpusTreeOf(analyser.getRoot(), document);
  addDocument(document, analyser.getStreamSize());
}

void CCorpusBuilder::addDocument(CCorpusTree& document, int64_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tree.merge(document);
  m_nBytes += bytes;
}

void CCorpusBuilder::addUnmerged(std::string_view shownName, std::string_view status) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_unmerged.push_back({std::string(shownName), std::string(status)});
}

// Takes the mutex itself, so a caller must not hold it: a std::mutex cannot be locked twice by one
// thread.
CCorpusSummary CCorpusBuilder::summary() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  CCorpusSummary summary;
  summary.merged = m_tree.root().documents;
  summary.bytes = m_nBytes;
  m_tree.walk([&](const CCorpusNode& node, int32_t, const CChildOrder*) {
    ++summary.paths;
    // With a single document merged, a path counts both here and as being in one document.
    if (node.documents == summary.merged) ++summary.inEveryDocument;
    if (node.documents == 1) ++summary.inOneDocument;
  });
  summary.unmerged = m_unmerged;
  std::sort(summary.unmerged.begin(), summary.unmerged.end());
  return summary;
}

int CCorpusBuilder::write(const std::string& directory, bool page, bool json, bool index,
                          std::string& failure) const {
  const CCorpusSummary facts = summary();
  std::string reasons;
  auto writeOne = [&](std::string_view name, const std::function<void(const CTextSink&)>& content) {
    CReportTarget target(pathInDirectory(directory, name));
    if (target.isOpen()) {
      const CTextSink sink = [&target](std::string_view piece) { target.file().writeString(piece); };
      content(sink);
      if (target.commit()) return true;
    }
    reasons += std::string(reasons.empty() ? "" : "; ") + "cannot write " + target.path() + ": " +
               writeErrorText(target.error());
    return false;
  };
  bool ok = writeOne(kCorpusSchemaName, [&](const CTextSink& sink) { writeCorpusSchema(m_tree, sink); });
  // writeOne stands before "&& ok" so that it runs even after an earlier failure: every output
  // asked for is tried and every reason is gathered.
  if (page)
    ok = writeOne(kCorpusPageName,
                  [&](const CTextSink& sink) { writeCorpusPage(m_tree, facts, json, index, sink); }) && ok;
  if (json) ok = writeOne(kCorpusJsonName, [&](const CTextSink& sink) { sink(formatCorpusJson(m_tree, facts)); }) && ok;
  failure = reasons;
  return ok ? 1 : 0;
}
