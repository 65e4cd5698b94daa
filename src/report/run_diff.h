// Two earlier runs side by side (quarvel --diff OLD NEW): what each run's
// JSON says of its corpus and its inputs, read through the checked readers
// of --merge, and the comparison of the two: paths added, removed and
// changed (in what a schema would say of them), the byte totals and the
// names whose bytes moved, and the inputs matched by their relative path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/batch_index.h"

// What a schema would say of one path of a run's corpus, with its counts.
struct CRunPath {
  std::string path;  // "/r/item/@id": the names from the document element down
  bool attribute = false;
  int64_t documents = 0;
  int64_t occurrences = 0;
  int64_t minPerParent = 0;
  int64_t maxPerParent = 0;
  std::string datatype;  // the schema's type of its values: "integer", "text", "empty", or ""
  bool mixed = false;
  bool sequence = true;  // its children always in one order (else an interleave)
  // Its distinct values when the run listed them all; else not known.
  std::optional<std::vector<std::string>> values;
};

// One input of a run, as its JSON figures or its index row give it.
struct CRunInputFacts {
  std::string name;          // as shown to people
  std::string relativePath;  // below its -d directory; "" for none
  std::string status;
  CInputFigures figures;
};

// Everything the comparison reads of one run.
struct CRunFacts {
  std::string operand;  // as given on the command line
  int64_t documents = 0;  // documents merged into the corpus
  std::vector<CRunPath> paths;  // in the corpus's canonical order
  // Bytes per name, as written in the stream (prefixes, and end tags as the
  // naming figures count them), by expanded name, an attribute's with "@"
  // before it, in name-byte order.
  std::vector<std::pair<std::string, int64_t>> nameBytes;
  int64_t contentBytes = 0;  // of the documents merged: texts and attribute values
  std::vector<CRunInputFacts> inputs;  // in the run's order
};

// Reads OLD or NEW: a directory written by a --json run or a --merge (its
// NAME.stats.json files and quarvel-index.json, or else its
// quarvel-index.json and quarvel-corpus.json), or one NAME.stats.json.
// Only files inside the operand are opened: an index row whose JSON link
// leads elsewhere counts as its row alone. False with the reason, which
// names the file, when anything cannot be read or fails a check.
bool readRunFacts(const std::string& operand, CRunFacts& into, std::string& reason);

enum class DiffKind { kSame, kAdded, kRemoved, kChanged };

struct CPathDiff {
  DiffKind kind = DiffKind::kSame;
  const CRunPath* oldPath = nullptr;  // null when added
  const CRunPath* newPath = nullptr;  // null when removed
  std::vector<std::string> changes;   // what changed, one phrase each ("optional → required")
  int64_t touched = 0;                // occurrences on the larger side
  const std::string& path() const { return oldPath != nullptr ? oldPath->path : newPath->path; }
};

// One figure of an input or a byte total, old and new; a side without it
// (an input on one side only, a gain shown as N/A) holds nothing.
struct CFigureDiff {
  std::string label;
  std::optional<double> oldValue;
  std::optional<double> newValue;
  bool whole = true;  // a count (else a percent)
  bool moved() const { return oldValue != newValue; }
};

struct CInputDiff {
  DiffKind kind = DiffKind::kSame;
  const CRunInputFacts* oldInput = nullptr;
  const CRunInputFacts* newInput = nullptr;
  std::vector<CFigureDiff> figures;  // every figure of the index row
  double change = 0;                 // the largest relative move of a figure, for the order
  const std::string& name() const { return newInput != nullptr ? newInput->name : oldInput->name; }
};

struct CNameDiff {
  std::string name;
  int64_t oldBytes = 0;
  int64_t newBytes = 0;
};

struct CRunDiff {
  // Changes first (added, removed, changed), the most occurrences touched
  // first, then the unchanged paths in the new run's order.
  std::vector<CPathDiff> paths;
  int64_t pathsAdded = 0, pathsRemoved = 0, pathsChanged = 0, pathsSame = 0;
  // Added, removed and changed first, the largest change first; then the
  // unchanged inputs in the new run's order.
  std::vector<CInputDiff> inputs;
  int64_t inputsAdded = 0, inputsRemoved = 0, inputsChanged = 0, inputsSame = 0;
  std::vector<CFigureDiff> totals;  // the corpus byte totals
  std::vector<CNameDiff> names;     // every name whose bytes moved, the largest move first
  int64_t oldDocuments = 0, newDocuments = 0;

  bool differs() const {
    return pathsAdded + pathsRemoved + pathsChanged + inputsAdded + inputsRemoved + inputsChanged > 0;
  }
};

// Compares two runs; the result points into both, which must outlive it.
// Inputs match by relative path where both sides have one, else by name.
CRunDiff compareRuns(const CRunFacts& oldRun, const CRunFacts& newRun);

// The lines printed on standard output: paths, inputs, corpus size.
std::string diffSummary(const CRunDiff& diff);

// A figure as shown: a count whole, else two decimals ("12", "3.50"); with
// its sign when `withSign` ("+12", "-3.50").
std::string figureText(double value, bool whole, bool withSign);
// A figure's difference as shown: figureText with its sign.
std::string signedFigure(double value, bool whole);

// "added", "removed", "changed" or "unchanged", as the page and the JSON say.
const char* kindName(DiffKind kind);

inline constexpr std::string_view kDiffPageName = "quarvel-diff.html";
inline constexpr std::string_view kDiffJsonName = "quarvel-diff.json";

// quarvel-diff.html and quarvel-diff.json as UTF-8 text.
std::string formatDiffPage(const CRunDiff& diff, const CRunFacts& oldRun, const CRunFacts& newRun);
std::string formatDiffJson(const CRunDiff& diff, const CRunFacts& oldRun, const CRunFacts& newRun);
