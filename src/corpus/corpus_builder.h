// The corpus view of a batch: the structure trees of its inputs analysed in
// full merged into one corpus tree, beside the list of the inputs that were
// not merged. The outputs drawn from it (page, schema, JSON) are written by
// src/report/corpus_outputs.h. The merge is order-independent, so inputs
// may be added in any order, from any thread: m_mutex guards everything the
// builder holds.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/corpus_tree.h"
#include "corpus/document_facts.h"
#include "input/interrupt.h"

class CAppLogic;

// The status of an input listed, not merged, because its names break the
// namespace rules; the reason follows.
inline constexpr std::string_view kNotNamespaceWellFormed = "not namespace-well-formed: ";

// The most distinct paths (element paths and attribute names on them) of
// an input whose corpus facts go into its JSON and into the corpus view.
inline constexpr int64_t kDefaultCorpusMaxPaths = 100000;

// Why an input with more distinct paths than that is listed, not merged.
std::string tooManyPathsReason(int64_t maxPaths);

// An input that was not merged (its status was not "analysed").
struct CUnmergedInput {
  std::string name;  // as shown to people
  std::string status;
  bool operator<(const CUnmergedInput& other) const {
    return name != other.name ? name < other.name : status < other.status;
  }
};

// What the summary of the corpus says.
struct CCorpusSummary {
  int64_t merged = 0;
  int64_t bytes = 0;           // stream bytes of the documents merged
  int64_t paths = 0;           // element paths and attribute names on them
  int64_t inEveryDocument = 0;
  int64_t inOneDocument = 0;
  std::vector<CUnmergedInput> unmerged;  // by name bytes
  std::optional<CInterruption> interruption;  // of a run an interrupt cut short
};

// One input's corpus facts gathered ahead, while its analysis ends (see
// CAppLogic::setBesidePostPasses), to be added once its status is known.
// Each worker keeps one for the input it runs; CCorpusBuilder::prepare
// fills it, addPrepared empties it.
struct CPreparedInput {
  bool ready = false;          // prepared for the input in hand
  std::exception_ptr threw;    // what gathering threw, rethrown when it is added
  std::string notMerged;       // the status it is listed with instead; "" when it merges
  std::unique_ptr<CCorpusTree> tree;  // the input's facts, when it merges
  // The canonical listing of `tree`, made ahead for a run of one input
  // (whose corpus that tree becomes); null otherwise.
  std::unique_ptr<CCorpusListing> listing;
  CDocumentFacts facts;        // kept from one input to the next for their room

  // Forgets whatever an earlier input left.
  void reset();
};

class CCorpusBuilder {
 public:
  // Its nodes keep `enumerationLimit` + 1 values each (see CValueSet); inputs
  // with more than `maxPaths` distinct paths are listed, not merged.
  explicit CCorpusBuilder(int enumerationLimit = kDefaultEnumerationLimit,
                          int64_t maxPaths = kDefaultCorpusMaxPaths)
      : m_nEnumerationLimit(enumerationLimit),
        m_nMaxPaths(maxPaths),
        m_tree(std::make_unique<CCorpusTree>(enumerationLimit)) {}

  // The analyser's last input, with its status as the index shows it:
  // merged when "analysed" (and within the paths allowed), else listed.
  void addInput(const CAppLogic& analyser, std::string_view shownName, std::string_view status);
  // The first half of addInput, for any thread and without the lock (it
  // reads only the analysis and the builder's settings): gathers the
  // analysis's facts into a tree of the input's own in `into`, whatever
  // its status will be. The nodes' value sets move into that tree when
  // `takeValues` (nothing else may read them after), else are copied;
  // with `soleInput` (the run has no other) the tree's listing is made
  // too. Catches what it throws into `into`.
  void prepare(const CAppLogic& analyser, std::string_view shownName, bool takeValues, bool soleInput,
               CPreparedInput& into) const;
  // The second half: merges the prepared input when its status is
  // "analysed" (the first merged becomes the corpus as it is), else lists
  // it; throws what prepare caught. Leaves `prepared` not ready.
  void addPrepared(CPreparedInput& prepared, std::string_view shownName, std::string_view status, int64_t bytes);
  // One document's corpus facts (read back from its JSON figures), or an
  // input that is only listed.
  void addDocument(const CCorpusTree& document, int64_t bytes);
  void addUnmerged(std::string_view shownName, std::string_view status);
  // The run was cut short: the page says so.
  void setInterruption(const CInterruption& interruption);

  // Call once every input is in (no other thread adding then).
  const CCorpusTree& tree() const { return *m_tree; }
  CCorpusSummary summary() const;

  // Calls `read` with one canonical listing of the tree and the summary
  // drawn from it, under the lock (so that every output reads one state).
  void read(const std::function<void(const CCorpusListing&, const CCorpusSummary&)>& read) const;

 private:
  // Requires m_mutex held; `listing` is of m_tree.
  CCorpusSummary summaryOf(const CCorpusListing& listing) const;
  // The listing of m_tree, made when there is none (m_mutex held).
  const CCorpusListing& listing() const;
  // Why a document of these facts is listed, not merged; "" when it merges.
  std::string notMergedReason(const CDocumentFacts& document) const;

  const int m_nEnumerationLimit;
  const int64_t m_nMaxPaths;
  mutable std::mutex m_mutex;
  std::unique_ptr<CCorpusTree> m_tree;  // never null
  // The listing of m_tree: made with the tree it came with, or by read();
  // dropped whenever the tree changes. Under m_mutex, like the tree.
  mutable std::unique_ptr<CCorpusListing> m_pListing;
  int64_t m_nBytes = 0;
  std::vector<CUnmergedInput> m_unmerged;
  std::optional<CInterruption> m_interruption;
};
