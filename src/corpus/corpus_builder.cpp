/*
 * Merges the facts of analysed inputs into one corpus tree and records the name and status of
 * those it does not merge. An input comes in whole through addInput, or in two steps: prepare
 * builds a tree of its own without the lock, then addPrepared installs or merges it. The cached
 * listing points at nodes of the tree, so a change to the tree drops or replaces it under m_mutex,
 * and listing() builds it again when summary() or read() asks.
 */
#include "corpus/corpus_builder.h"

#include <algorithm>
#include <utility>

#include "analyser/app_logic.h"
#include "corpus/document_facts.h"

namespace {

// Entries whose lists a thread keeps for its next input (some 7 MB).
constexpr size_t kKeptEntries = 50000;

// Lists kept from one input to the next unless they grew large: their
// allocation and growth are spared for every input.
void keepRoom(CDocumentFacts& document) {
  if (document.entries.size() > kKeptEntries)
    document = CDocumentFacts();
  else
    document.clear();  // nothing left pointing into the input's tree
}

}  // namespace

std::string tooManyPathsReason(int64_t maxPaths) {
  return "not merged: more than " + std::to_string(maxPaths) + " distinct paths";
}

void CPreparedInput::reset() {
  ready = false;
  threw = nullptr;
  notMerged.clear();
  // The listing's steps point at nodes of the tree, so it goes first.
  listing.reset();
  tree.reset();
}

std::string CCorpusBuilder::notMergedReason(const CDocumentFacts& document) const {
  if (!document.fault.empty()) return std::string(kNotNamespaceWellFormed) + document.fault;
  // The limit itself still merges: with 100000 allowed, 100000 entries pass and 100001 are
  // refused.
  if (static_cast<int64_t>(document.entries.size()) > m_nMaxPaths) return tooManyPathsReason(m_nMaxPaths);
  return {};
}

void CCorpusBuilder::addInput(const CAppLogic& analyser, std::string_view shownName, std::string_view status) {
  if (status != "analysed") {
    addUnmerged(shownName, status);
    return;
  }
  // The input's facts are gathered outside the lock (they belong to its
  // analyser), so that only their lookups and sums in the corpus hold it.
  thread_local CDocumentFacts document;
  documentFactsOf(analyser, shownName, document);
  const std::string notMerged = notMergedReason(document);
  if (notMerged.empty()) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The input's reports are written: its value sets move into the corpus.
    document.takeValues = true;
    // Dropped before the tree changes, so that a throw from add() cannot leave a listing of the
    // earlier state.
    m_pListing.reset();
    m_tree->add(document);
    m_nBytes += analyser.getStreamSize();
  }
  keepRoom(document);
  // Waits until the lock above is released: addUnmerged takes m_mutex itself, and a std::mutex
  // cannot be locked twice by one thread.
  if (!notMerged.empty()) addUnmerged(shownName, notMerged);
}

void CCorpusBuilder::prepare(const CAppLogic& analyser, std::string_view shownName, bool takeValues, bool soleInput,
                             CPreparedInput& into) const {
  into.reset();
  into.ready = true;
  try {
    documentFactsOf(analyser, shownName, into.facts);
    into.notMerged = notMergedReason(into.facts);
    if (into.notMerged.empty()) {
      into.facts.takeValues = takeValues;
      into.tree = std::make_unique<CCorpusTree>(m_nEnumerationLimit);
      into.tree->add(into.facts);
      // The listing stays valid when addPrepared moves both pointers, since the tree object itself
      // keeps its address.
      if (soleInput) into.listing = std::make_unique<CCorpusListing>(*into.tree);
    }
  } catch (...) {
    into.threw = std::current_exception();
    into.listing.reset();
    into.tree.reset();
  }
  keepRoom(into.facts);
}

void CCorpusBuilder::addPrepared(CPreparedInput& prepared, std::string_view shownName, std::string_view status,
                                 int64_t bytes) {
  prepared.ready = false;
  // Freed once the lock is let go.
  std::unique_ptr<CCorpusTree> tree = std::move(prepared.tree);
  std::unique_ptr<CCorpusListing> listing = std::move(prepared.listing);
  // Tested before `threw`, so an input with another status is listed even when gathering its facts
  // failed.
  if (status != "analysed") return addUnmerged(shownName, status);
  if (prepared.threw) std::rethrow_exception(std::exchange(prepared.threw, nullptr));
  if (!prepared.notMerged.empty()) return addUnmerged(shownName, prepared.notMerged);
  // Declared before the lock, so that the empty tree it receives is destroyed after the mutex is
  // released.
  std::unique_ptr<CCorpusTree> replaced;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_tree->root().documents == 0 && m_tree->root().children.empty()) {
    replaced = std::exchange(m_tree, std::move(tree));
    m_pListing = std::move(listing);  // of the tree it now holds
  } else {
    m_pListing.reset();
    m_tree->merge(*tree);
  }
  m_nBytes += bytes;
}

void CCorpusBuilder::addDocument(const CCorpusTree& document, int64_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pListing.reset();
  m_tree->merge(document);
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

const CCorpusListing& CCorpusBuilder::listing() const {
  if (!m_pListing) m_pListing = std::make_unique<CCorpusListing>(*m_tree);
  return *m_pListing;
}

CCorpusSummary CCorpusBuilder::summary() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return summaryOf(listing());
}

CCorpusSummary CCorpusBuilder::summaryOf(const CCorpusListing& listing) const {
  CCorpusSummary summary;
  summary.merged = m_tree->root().documents;
  summary.bytes = m_nBytes;
  summary.paths = listing.paths();
  summary.inEveryDocument = listing.inEveryDocument();
  summary.inOneDocument = listing.inOneDocument();
  summary.unmerged = m_unmerged;
  summary.interruption = m_interruption;
  // Inputs arrive in whatever order the threads finish; sorting the copy by name, then status,
  // hides that order.
  std::sort(summary.unmerged.begin(), summary.unmerged.end());
  return summary;
}

void CCorpusBuilder::read(const std::function<void(const CCorpusListing&, const CCorpusSummary&)>& read) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The second listing() call returns the one the first made or found. The callback runs with
  // m_mutex held, so it must not call summary(), read() or a method that adds.
  read(listing(), summaryOf(listing()));
}
