#include "corpus/corpus_builder.h"

#include <algorithm>

#include "analyser/app_logic.h"
#include "corpus/document_facts.h"

namespace {

// Entries whose lists a thread keeps for its next input (some 7 MB).
constexpr size_t kKeptEntries = 50000;

}  // namespace

std::string tooManyPathsReason(int64_t maxPaths) {
  return "not merged: more than " + std::to_string(maxPaths) + " distinct paths";
}

void CCorpusBuilder::addInput(const CAppLogic& analyser, std::string_view shownName, std::string_view status) {
  if (status != "analysed") {
    addUnmerged(shownName, status);
    return;
  }
  // The input's facts are gathered outside the lock (they belong to its
  // analyser), so that only their lookups and sums in the corpus hold it.
  // Each thread keeps its lists from one input to the next, sparing their
  // allocation and growth per input, unless they grew large.
  thread_local CDocumentFacts document;
  documentFactsOf(analyser, shownName, document);
  if (!document.fault.empty()) {
    addUnmerged(shownName, std::string(kNotNamespaceWellFormed) + document.fault);
    document.clear();
    return;
  }
  if (static_cast<int64_t>(document.entries.size()) > m_nMaxPaths) {
    document = CDocumentFacts();
    addUnmerged(shownName, tooManyPathsReason(m_nMaxPaths));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tree.add(document);
    m_nBytes += analyser.getStreamSize();
  }
  if (document.entries.size() > kKeptEntries)
    document = CDocumentFacts();
  else
    document.clear();  // nothing left pointing into the input's tree
}

void CCorpusBuilder::addDocument(const CCorpusTree& document, int64_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tree.merge(document);
  m_nBytes += bytes;
}

void CCorpusBuilder::addUnmerged(std::string_view shownName, std::string_view status) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_unmerged.push_back({std::string(shownName), std::string(status)});
}

void CCorpusBuilder::setInterruption(const CInterruption& interruption) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_interruption = interruption;
}

CCorpusSummary CCorpusBuilder::summary() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return summaryOf(CCorpusListing(m_tree));
}

CCorpusSummary CCorpusBuilder::summaryOf(const CCorpusListing& listing) const {
  CCorpusSummary summary;
  summary.merged = m_tree.root().documents;
  summary.bytes = m_nBytes;
  listing.forEach([&](const CCorpusNode& node, int32_t, const CChildOrder*) {
    ++summary.paths;
    if (node.documents == summary.merged) ++summary.inEveryDocument;
    if (node.documents == 1) ++summary.inOneDocument;
  });
  summary.unmerged = m_unmerged;
  summary.interruption = m_interruption;
  std::sort(summary.unmerged.begin(), summary.unmerged.end());
  return summary;
}

void CCorpusBuilder::read(const std::function<void(const CCorpusListing&, const CCorpusSummary&)>& read) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const CCorpusListing listing(m_tree);
  read(listing, summaryOf(listing));
}
