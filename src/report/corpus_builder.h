// The corpus view of a batch: the structure trees of its inputs analysed in
// full merged into one corpus tree, beside the list of the inputs that were
// not merged, and the outputs drawn from it (quarvel-corpus.html,
// quarvel-corpus.rnc and, on request, quarvel-corpus.json). The merge
// is order-independent, so inputs may be added in any order, from any
// thread: m_mutex guards everything the builder holds.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/corpus_tree.h"
#include "report/batch_index.h"
#include "report/text_sink.h"

class CAppLogic;

inline constexpr std::string_view kCorpusPageName = "quarvel-corpus.html";
inline constexpr std::string_view kCorpusSchemaName = "quarvel-corpus.rnc";
inline constexpr std::string_view kCorpusJsonName = "quarvel-corpus.json";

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
  // Inputs with more than `maxPaths` distinct paths are listed, not merged.
  explicit CCorpusBuilder(int64_t maxPaths = kDefaultCorpusMaxPaths) : m_nMaxPaths(maxPaths) {}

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

  // Writes the page (when `page`), the schema, and the JSON document (when
  // `json`) into `directory` ("" for the working directory), each through a
  // temporary file renamed into place; the page links the batch index when
  // `index` says one is written beside it. 1 when all were written; else 0
  // with the reasons in `failure`.
  int write(const std::string& directory, bool page, bool json, bool index, std::string& failure) const;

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

// The outputs, as the files hold them (UTF-8), piece by piece or whole.
void writeCorpusSchema(const CCorpusListing& listing, const CTextSink& sink);
std::string formatCorpusSchema(const CCorpusTree& tree);
// The page links the schema, and the JSON document and the batch index when
// they are written beside it.
// The type the corpus page gives a node's values: a datatype's name where
// every value is in its form, else "text" for values, "empty" for an
// element with neither values nor children, "" for one with children.
const char* corpusDatatypeName(const CCorpusNode& node);

void writeCorpusPage(const CCorpusListing& listing, const CCorpusSummary& summary, bool linkJson, bool linkIndex,
                     const CTextSink& sink);
std::string formatCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex);
