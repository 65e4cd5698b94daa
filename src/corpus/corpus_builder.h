// The corpus view of a batch: the structure trees of its inputs analysed in
// full merged into one corpus tree, beside the list of the inputs that were
// not merged. The outputs drawn from it (page, schema, JSON) are written by
// src/report/corpus_outputs.h. The merge is order-independent, so inputs
// may be added in any order, from any thread: m_mutex guards everything the
// builder holds.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/corpus_tree.h"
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

class CCorpusBuilder {
 public:
  // Its nodes keep `enumerationLimit` + 1 values each (see CValueSet); inputs
  // with more than `maxPaths` distinct paths are listed, not merged.
  explicit CCorpusBuilder(int enumerationLimit = kDefaultEnumerationLimit,
                          int64_t maxPaths = kDefaultCorpusMaxPaths)
      : m_nMaxPaths(maxPaths), m_tree(enumerationLimit) {}

  // The analyser's last input, with its status as the index shows it:
  // merged when "analysed" (and within the paths allowed), else listed.
  void addInput(const CAppLogic& analyser, std::string_view shownName, std::string_view status);
  // One document's corpus facts (read back from its JSON figures), or an
  // input that is only listed.
  void addDocument(const CCorpusTree& document, int64_t bytes);
  void addUnmerged(std::string_view shownName, std::string_view status);
  // The run was cut short: the page says so.
  void setInterruption(const CInterruption& interruption);

  // Call once every input is in (no other thread adding then).
  const CCorpusTree& tree() const { return m_tree; }
  CCorpusSummary summary() const;

  // Calls `read` with one canonical listing of the tree and the summary
  // drawn from it, under the lock (so that every output reads one state).
  void read(const std::function<void(const CCorpusListing&, const CCorpusSummary&)>& read) const;

 private:
  // Requires m_mutex held; `listing` is of m_tree.
  CCorpusSummary summaryOf(const CCorpusListing& listing) const;

  const int64_t m_nMaxPaths;
  mutable std::mutex m_mutex;
  CCorpusTree m_tree;
  int64_t m_nBytes = 0;
  std::vector<CUnmergedInput> m_unmerged;
  std::optional<CInterruption> m_interruption;
};
