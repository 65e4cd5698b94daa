/*
 * Reads the facts of one run from its JSON files and compares two such runs. readRunFacts takes
 * one figures file, a directory of them, or a directory with just an index and a corpus file; all
 * three routes end in flattenCorpus, which turns the corpus tree into a flat list of paths, and
 * use inputFactsOf for the inputs. compareRuns then fills one CRunDiff in three steps: paths,
 * inputs, byte totals with names. Path and input entries point into the two CRunFacts, so neither
 * may change or go away while the diff is in use.
 */
#include "report/run_diff.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "corpus/corpus_tree.h"
#include "report/corpus_outputs.h"
#include "report/json_figures_reader.h"
#include "report/utf8_text.h"

namespace {

namespace fs = std::filesystem;

// For messages only; files are opened by the path as it was given.
std::string fileNamed(const std::string& path) { return nameToUtf8(path); }

// stat follows symbolic links, so a link to a regular file counts as one. A path that cannot be
// examined gives false, just like a missing one.
bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The relative path comes separately because an index row brings none: callers pass "" there, and
// compareInputs then has just the name to match by.
CRunInputFacts inputFactsOf(const CInputResult& row, std::string relativePath) {
  CRunInputFacts facts;
  facts.name = row.name;
  facts.relativePath = std::move(relativePath);
  facts.status = row.status;
  facts.figures = row.figures;
  return facts;
}

// The paths of a corpus tree in canonical order, and the bytes of its names.
void flattenCorpus(const CCorpusTree& tree, CRunFacts& into) {
  into.documents = tree.root().documents;
  const CCorpusListing listing(tree);
  std::vector<std::string> stack;  // the path of each level's element
  // Summed over all paths that share a name, with "@" keeping an attribute id apart from an
  // element id. The map's order is the byte order nameBytes has to be in.
  std::map<std::string, int64_t> nameBytes;
  listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder* order) {
    // An attribute has its element's level, an element one more than its parent's.
    stack.resize(static_cast<size_t>(level) + (node.attribute ? 1 : 0));
    // The resize has dropped what belongs to earlier siblings and their descendants. With "/r" and
    // "/r/item" on the stack, an attribute id at level 1 keeps both and becomes "/r/item/@id"; a
    // next element b at level 1 keeps only "/r" and becomes "/r/b". This needs a parent to be
    // listed before its children.
    const std::string parentPath = stack.empty() ? std::string() : stack.back();
    CRunPath path;
    path.attribute = node.attribute;
    path.path = parentPath + (node.attribute ? "/@" : "/") + node.name;
    path.documents = node.documents;
    path.occurrences = node.occurrences;
    path.minPerParent = node.minPerParent();
    path.maxPerParent = node.maxPerParent;
    path.datatype = corpusDatatypeName(node);
    path.mixed = node.mixed;
    // A node that comes without a child order counts as a sequence, so it never shows up as an
    // interleave.
    path.sequence = order == nullptr || order->sequence;
    // Otherwise `values` stays without a value, meaning not known, which schemaChanges tells apart
    // from a list.
    if (node.hadText && node.children.empty() && node.distinctValues() >= 0) {
      std::vector<std::string> values;
      for (const CValueCount& value : node.values.values()) values.push_back(value.text);
      // schemaChanges runs std::set_difference over these lists, which needs them sorted.
      std::sort(values.begin(), values.end());
      path.values = std::move(values);
    }
    // The written names' bytes (prefixes and end tags included), not those
    // of the expanded name the node is keyed by.
    nameBytes[(node.attribute ? "@" : "") + node.name] += node.nameBytes;
    // Only elements can be parents, so an attribute is not pushed. The push copies the path and
    // must come before the move below empties it.
    if (!node.attribute) stack.push_back(path.path);
    into.paths.push_back(std::move(path));
  });
  into.nameBytes.assign(nameBytes.begin(), nameBytes.end());
  into.contentBytes = tree.documents().valueBytes;
}

// A directory's inputs from its NAME.stats.json files (in the order of its
// index, when it has one), their corpus facts merged.
bool readJsonRun(const std::string& directory, const std::vector<std::string>& files,
                 const std::vector<CIndexedInput>& rows, CRunFacts& into, std::string& reason) {
  const std::set<std::string> listed(files.begin(), files.end());
  // One tree takes in the corpus of every file read, so a path found in several inputs becomes a
  // single CRunPath with merged counts.
  CCorpusTree corpus;
  for (const CRunInput& input : orderRunInputs(directory, files, rows)) {
    // A row whose file is not one found below the directory is not opened.
    if (input.jsonPath.empty() || listed.count(input.jsonPath) == 0) {
      // The input keeps the figures of its index row but adds nothing to the merged corpus.
      into.inputs.push_back(inputFactsOf(input.indexed->row, ""));
      continue;
    }
    CMergedInput merged;
    std::string failure;
    // The first file that fails ends the read, with the inputs before it already in `into`; the
    // content of `into` means nothing when the result is false.
    if (!readJsonFigures(input.jsonPath, kDefaultEnumerationLimit, merged, failure)) {
      reason = fileNamed(input.jsonPath) + ": " + failure;
      return false;
    }
    // A file without corpus facts still counts as an input.
    if (merged.corpus) corpus.merge(*merged.corpus);
    into.inputs.push_back(inputFactsOf(merged.row, merged.relativePath));
  }
  flattenCorpus(corpus, into);
  return true;
}

}  // namespace

bool readRunFacts(const std::string& operand, CRunFacts& into, std::string& reason) {
  // Clears what an earlier read left, since everything below appends.
  into = CRunFacts();
  into.operand = operand;
  if (isRegularFile(operand)) {
    CMergedInput merged;
    std::string failure;
    if (!readJsonFigures(operand, kDefaultEnumerationLimit, merged, failure)) {
      reason = fileNamed(operand) + ": " + failure;
      return false;
    }
    into.inputs.push_back(inputFactsOf(merged.row, merged.relativePath));
    // Stands in when the file has no corpus facts: the run then has its one input and the paths of
    // an empty tree.
    CCorpusTree empty;
    flattenCorpus(merged.corpus ? *merged.corpus : empty, into);
    return true;
  }
  if (!isDirectory(operand)) {
    // Something that exists but is neither kind, such as a device or a socket, gets its own
    // message.
    reason = fileNamed(operand) + ": " + (::access(operand.c_str(), F_OK) == 0 ? "not a file or directory" : "not found");
    return false;
  }
  std::vector<std::string> files;
  std::string failure;
  if (!listJsonFigures(operand, files, failure)) {
    reason = fileNamed(operand) + ": " + failure;
    return false;
  }
  const std::string indexPath = (fs::path(operand) / kIndexJsonName).string();
  const std::string corpusPath = (fs::path(operand) / kCorpusJsonName).string();
  std::vector<CIndexedInput> rows;
  // Having no index is fine as long as there are figures files, but an index that exists and
  // cannot be read fails the whole run.
  const bool indexed = ::access(indexPath.c_str(), F_OK) == 0;
  if (indexed && !readRunIndex(indexPath, rows, failure)) {
    reason = fileNamed(indexPath) + ": " + failure;
    return false;
  }
  // Figures files win over a corpus file in the same directory, which is then not read.
  if (!files.empty()) return readJsonRun(operand, files, rows, into, reason);
  // A --merge output: its index and its corpus.
  if (!indexed || ::access(corpusPath.c_str(), F_OK) != 0) {
    reason = fileNamed(operand) + ": no NAME.stats.json files, nor " + std::string(kIndexJsonName) + " and " +
             std::string(kCorpusJsonName);
    return false;
  }
  CCorpusTree corpus;
  int64_t largest = 0;
  if (!readCorpusJson(corpusPath, corpus, largest, failure)) {
    reason = fileNamed(corpusPath) + ": " + failure;
    return false;
  }
  for (const CIndexedInput& row : rows) into.inputs.push_back(inputFactsOf(row.row, ""));
  flattenCorpus(corpus, into);
  return true;
}

namespace {

std::string joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) {
    if (!text.empty()) text += ", ";
    text += "\"" + value + "\"";
  }
  return text;
}

// What a schema would say differently of a path found in both runs.
std::vector<std::string> schemaChanges(const CRunPath& before, const CRunPath& after) {
  std::vector<std::string> changes;
  // Only the step between 0 and 1 matters: a minimum going from 1 to 3 is still required and gives
  // no phrase, while 0 to 1 gives "optional → required".
  const bool wasRequired = before.minPerParent >= 1, isRequired = after.minPerParent >= 1;
  if (wasRequired != isRequired) changes.push_back(wasRequired ? "required → optional" : "optional → required");
  // Repetition, mixed content and child order are compared for elements only.
  if (!before.attribute) {
    const bool wasRepeated = before.maxPerParent > 1, isRepeated = after.maxPerParent > 1;
    if (wasRepeated != isRepeated) changes.push_back(wasRepeated ? "repeated → single" : "single → repeated");
    if (before.mixed != after.mixed) changes.push_back(after.mixed ? "mixed content" : "no longer mixed content");
    if (before.sequence != after.sequence)
      changes.push_back(after.sequence ? "interleave → sequence" : "sequence → interleave");
  }
  if (before.datatype != after.datatype) {
    auto shown = [](const std::string& datatype) { return datatype.empty() ? std::string("elements only") : datatype; };
    changes.push_back("datatype " + shown(before.datatype) + " → " + shown(after.datatype));
  }
  // With a list on one side only, single values cannot be compared, so the phrase just says that
  // the list came or went. With none on either side nothing is said.
  if (before.values.has_value() != after.values.has_value()) {
    changes.push_back(after.values ? "a value list" : "no value list");
  } else if (before.values) {
    std::vector<std::string> added, removed;
    // Old values a, b, c against new b, c, d give d as added here and a as removed below.
    std::set_difference(after.values->begin(), after.values->end(), before.values->begin(), before.values->end(),
                        std::back_inserter(added));
    std::set_difference(before.values->begin(), before.values->end(), after.values->begin(), after.values->end(),
                        std::back_inserter(removed));
    if (!added.empty()) changes.push_back("values added: " + joined(added));
    if (!removed.empty()) changes.push_back("values removed: " + joined(removed));
  }
  return changes;
}

// Sort rank: added, removed and changed entries share rank 0, so they mix freely and only the
// later sort keys order them; unchanged ones follow.
int orderOf(DiffKind kind) { return kind == DiffKind::kSame ? 1 : 0; }

void comparePaths(const CRunFacts& oldRun, const CRunFacts& newRun, CRunDiff& diff) {
  std::unordered_map<std::string, const CRunPath*> oldByPath;
  // Holds pointers into oldRun.paths; of two equal paths the first is kept.
  for (const CRunPath& path : oldRun.paths) oldByPath.emplace(path.path, &path);
  std::set<std::string> seen;
  for (const CRunPath& path : newRun.paths) {
    CPathDiff entry;
    entry.newPath = &path;
    const auto found = oldByPath.find(path.path);
    if (found == oldByPath.end()) {
      entry.kind = DiffKind::kAdded;
    } else {
      entry.oldPath = found->second;
      entry.changes = schemaChanges(*entry.oldPath, path);
      entry.kind = entry.changes.empty() ? DiffKind::kSame : DiffKind::kChanged;
      // Marks the old path as matched; those left unmarked become the removed entries below.
      seen.insert(path.path);
    }
    diff.paths.push_back(std::move(entry));
  }
  for (const CRunPath& path : oldRun.paths)
    if (seen.count(path.path) == 0) {
      CPathDiff entry;
      entry.kind = DiffKind::kRemoved;
      entry.oldPath = &path;
      diff.paths.push_back(std::move(entry));
    }
  for (CPathDiff& entry : diff.paths) {
    // A missing side counts as 0: 40 occurrences before and 55 after give 55, a removed path with
    // 40 gives 40.
    entry.touched = std::max(entry.oldPath ? entry.oldPath->occurrences : 0, entry.newPath ? entry.newPath->occurrences : 0);
    switch (entry.kind) {
      case DiffKind::kAdded: ++diff.pathsAdded; break;
      case DiffKind::kRemoved: ++diff.pathsRemoved; break;
      case DiffKind::kChanged: ++diff.pathsChanged; break;
      case DiffKind::kSame: ++diff.pathsSame; break;
    }
  }
  // Stable: ties keep the new run's order, removed paths after.
  std::stable_sort(diff.paths.begin(), diff.paths.end(), [](const CPathDiff& a, const CPathDiff& b) {
    if (orderOf(a.kind) != orderOf(b.kind)) return orderOf(a.kind) < orderOf(b.kind);
    // Two unchanged entries compare as equal, so the stable sort leaves them in the order the new
    // run's loop added them.
    if (a.kind == DiffKind::kSame) return false;
    if (a.touched != b.touched) return a.touched > b.touched;
    return a.path() < b.path();
  });
}

// A double holds counts exactly up to 2^53; larger ones may be rounded.
std::optional<double> whole(int64_t value) { return static_cast<double>(value); }

std::vector<CFigureDiff> figuresOf(const CRunInputFacts* before, const CRunInputFacts* after) {
  std::vector<CFigureDiff> figures;
  auto add = [&](const char* label, auto get, bool isWhole) {
    CFigureDiff figure;
    figure.label = label;
    figure.whole = isWhole;
    // A null side leaves its value empty, so for an added or removed input each figure the other
    // side has counts as moved. A gain empty on both sides has not moved.
    if (before != nullptr) figure.oldValue = get(before->figures);
    if (after != nullptr) figure.newValue = get(after->figures);
    figures.push_back(std::move(figure));
  };
  add("Stream size", [](const CInputFigures& f) { return whole(f.streamSize); }, true);
  add("Elements", [](const CInputFigures& f) { return whole(f.elements); }, true);
  add("Attributes", [](const CInputFigures& f) { return whole(f.attributes); }, true);
  add("Depth", [](const CInputFigures& f) { return whole(f.depthMax); }, true);
  add("Patterns", [](const CInputFigures& f) { return whole(f.patterns); }, true);
  add("Naming gain %", [](const CInputFigures& f) { return f.namingGain; }, false);
  add("Indentation gain %", [](const CInputFigures& f) { return f.indentationGain; }, false);
  add("Cumulated gain %", [](const CInputFigures& f) { return f.cumulatedGain; }, false);
  return figures;
}

// The largest move of a figure relative to its old value (a figure that
// appears or goes counts as a whole one).
double changeOf(const CInputDiff& input) {
  double largest = 0;
  for (const CFigureDiff& figure : input.figures) {
    if (!figure.moved()) continue;
    // The stream size is there for every input, so an added or removed input always gets exactly
    // 1.0. One whose figure grew from 100 to 300 gets 2.0 and sorts before it.
    if (!figure.oldValue || !figure.newValue) {
      largest = std::max(largest, 1.0);
      continue;
    }
    // At least 1, which avoids a division by zero: 200 to 250 gives 0.25, 0 to 5 gives 5.
    const double base = std::max(std::fabs(*figure.oldValue), 1.0);
    largest = std::max(largest, std::fabs(*figure.newValue - *figure.oldValue) / base);
  }
  return largest;
}

void compareInputs(const CRunFacts& oldRun, const CRunFacts& newRun, CRunDiff& diff) {
  // By relative path where both sides have one; what is left, by name.
  std::vector<const CRunInputFacts*> partner(newRun.inputs.size(), nullptr);
  // Shared by both passes of `match`, so an old input is paired at most once.
  std::vector<bool> oldTaken(oldRun.inputs.size(), false);
  // One matching pass by the key `keyOf` gives. Inputs already paired and inputs with an empty key
  // are left out, so two inputs without a relative path do not match on that.
  auto match = [&](auto keyOf) {
    std::unordered_multimap<std::string, size_t> oldByKey;
    for (size_t i = 0; i < oldRun.inputs.size(); ++i)
      if (!oldTaken[i] && !keyOf(oldRun.inputs[i]).empty()) oldByKey.emplace(keyOf(oldRun.inputs[i]), i);
    for (size_t i = 0; i < newRun.inputs.size(); ++i) {
      if (partner[i] != nullptr || keyOf(newRun.inputs[i]).empty()) continue;
      auto [first, last] = oldByKey.equal_range(keyOf(newRun.inputs[i]));
      // Equal keys pair one to one: two old and three new inputs called a give two pairs, and the
      // third new one counts as added.
      for (; first != last; ++first)
        if (!oldTaken[first->second]) {
          oldTaken[first->second] = true;
          partner[i] = &oldRun.inputs[first->second];
          break;
        }
    }
  };
  // The path pass must run first; otherwise inputs of the same name in different directories could
  // be paired crosswise. The name pass then also joins inputs whose relative paths differ.
  match([](const CRunInputFacts& input) -> const std::string& { return input.relativePath; });
  match([](const CRunInputFacts& input) -> const std::string& { return input.name; });
  // At most one side may be null: the first loop below always has a new input, the second an old
  // one.
  auto add = [&](const CRunInputFacts* before, const CRunInputFacts* after) {
    CInputDiff entry;
    entry.oldInput = before;
    entry.newInput = after;
    entry.figures = figuresOf(before, after);
    if (before == nullptr) {
      entry.kind = DiffKind::kAdded;
      ++diff.inputsAdded;
    } else if (after == nullptr) {
      entry.kind = DiffKind::kRemoved;
      ++diff.inputsRemoved;
    } else {
      // A different status alone makes the input changed. Its `change` is then 0, which puts it
      // after the changes whose figures moved.
      const bool moved = before->status != after->status ||
                         std::any_of(entry.figures.begin(), entry.figures.end(),
                                     [](const CFigureDiff& figure) { return figure.moved(); });
      entry.kind = moved ? DiffKind::kChanged : DiffKind::kSame;
      ++(moved ? diff.inputsChanged : diff.inputsSame);
    }
    entry.change = changeOf(entry);
    diff.inputs.push_back(std::move(entry));
  };
  for (size_t i = 0; i < newRun.inputs.size(); ++i) add(partner[i], &newRun.inputs[i]);
  for (size_t i = 0; i < oldRun.inputs.size(); ++i)
    if (!oldTaken[i]) add(&oldRun.inputs[i], nullptr);
  std::stable_sort(diff.inputs.begin(), diff.inputs.end(), [](const CInputDiff& a, const CInputDiff& b) {
    if (orderOf(a.kind) != orderOf(b.kind)) return orderOf(a.kind) < orderOf(b.kind);
    if (a.kind == DiffKind::kSame) return false;
    return a.change > b.change;
  });
}

// The byte totals of a run: its inputs' figures summed, its names' bytes.
struct CByteTotals {
  int64_t stream = 0, names = 0, indentation = 0, content = 0, pattern = 0, naming = 0, cumulated = 0;
};

CByteTotals bytesOf(const CRunFacts& run) {
  CByteTotals totals;
  for (const CRunInputFacts& input : run.inputs) {
    const CInputFigures& f = input.figures;
    totals.stream += f.streamSize;
    totals.indentation += f.indentationSaved;
    totals.naming += f.namingSaved;
    // What is left after naming and indentation is the pattern gain: 100 cumulated, 60 naming and
    // 25 indentation leave 15.
    totals.cumulated += f.cumulatedSaved;
    // The cumulated gain is the naming, pattern and indentation gains together.
    totals.pattern += f.cumulatedSaved - f.namingSaved - f.indentationSaved;
  }
  // Name and content bytes come from the merged corpus, the other totals from the input rows. An
  // input known only by its index row therefore counts in the stream but not here.
  for (const auto& [name, bytes] : run.nameBytes) totals.names += bytes;
  totals.content = run.contentBytes;
  return totals;
}

void compareBytes(const CRunFacts& oldRun, const CRunFacts& newRun, CRunDiff& diff) {
  const CByteTotals before = bytesOf(oldRun), after = bytesOf(newRun);
  auto add = [&](const char* label, int64_t CByteTotals::*member) {
    // The braces fill CFigureDiff by position, so its fields must stay in the order label, old,
    // new, whole.
    diff.totals.push_back({label, whole(before.*member), whole(after.*member), true});
  };
  // Must stay the first total: diffSummary takes its corpus line from totals.front().
  add("Stream bytes", &CByteTotals::stream);
  add("Name bytes", &CByteTotals::names);
  add("Indentation bytes", &CByteTotals::indentation);
  add("Content bytes", &CByteTotals::content);
  add("Pattern gain, bytes", &CByteTotals::pattern);
  add("Naming gain, bytes", &CByteTotals::naming);
  add("Cumulated gain, bytes", &CByteTotals::cumulated);

  // Joins both lists by name. A name on one side only keeps 0 bytes on the other, so a new name of
  // 120 bytes goes from 0 to 120.
  std::map<std::string, CNameDiff> names;
  for (const auto& [name, bytes] : oldRun.nameBytes) names[name].oldBytes = bytes;
  for (const auto& [name, bytes] : newRun.nameBytes) names[name].newBytes = bytes;
  for (auto& [name, entry] : names) {
    entry.name = name;
    if (entry.oldBytes != entry.newBytes) diff.names.push_back(entry);
  }
  std::stable_sort(diff.names.begin(), diff.names.end(), [](const CNameDiff& a, const CNameDiff& b) {
    // By size of the move, whichever its direction: 500 to 200 comes before 0 to 120. Equal moves
    // stay in name order, as the map delivered them.
    return std::llabs(a.newBytes - a.oldBytes) > std::llabs(b.newBytes - b.oldBytes);
  });
}

}  // namespace

// Temporaries passed as arguments would leave the result with dangling pointers once the full
// expression ends.
CRunDiff compareRuns(const CRunFacts& oldRun, const CRunFacts& newRun) {
  CRunDiff diff;
  diff.oldDocuments = oldRun.documents;
  diff.newDocuments = newRun.documents;
  comparePaths(oldRun, newRun, diff);
  compareInputs(oldRun, newRun, diff);
  compareBytes(oldRun, newRun, diff);
  return diff;
}

std::string figureText(double value, bool whole, bool withSign) {
  char text[64];
  // llround rounds halves away from zero. With a sign, zero shows as "+0" or "+0.00".
  if (whole)
    std::snprintf(text, sizeof text, withSign ? "%+lld" : "%lld", static_cast<long long>(std::llround(value)));
  else
    std::snprintf(text, sizeof text, withSign ? "%+.2f" : "%.2f", value);
  return text;
}

std::string signedFigure(double value, bool whole) { return figureText(value, whole, true); }

const char* kindName(DiffKind kind) {
  switch (kind) {
    case DiffKind::kAdded: return "added";
    case DiffKind::kRemoved: return "removed";
    case DiffKind::kChanged: return "changed";
    // Falls through to the return below the switch, which also answers for a value outside the
    // enumeration.
    case DiffKind::kSame: break;
  }
  return "unchanged";
}

std::string diffSummary(const CRunDiff& diff) {
  char text[512];
  // Needs a diff filled by compareRuns; front() on empty totals is undefined.
  const CFigureDiff& stream = diff.totals.front();
  const double before = stream.oldValue.value_or(0), after = stream.newValue.value_or(0);
  // Left out when there were no bytes before, as there is nothing to divide by. 200 bytes before
  // and 250 after end the line with "(+50, +25.00%)".
  std::string percent = before > 0 ? ", " + signedFigure((after - before) * 100 / before, false) + "%" : "";
  std::snprintf(text, sizeof text,
                "paths: %lld added, %lld removed, %lld changed, %lld unchanged\n"
                "inputs: %lld added, %lld removed, %lld changed, %lld unchanged\n"
                "corpus: %lld bytes before, %lld after (%s%s)\n",
                static_cast<long long>(diff.pathsAdded), static_cast<long long>(diff.pathsRemoved),
                static_cast<long long>(diff.pathsChanged), static_cast<long long>(diff.pathsSame),
                static_cast<long long>(diff.inputsAdded), static_cast<long long>(diff.inputsRemoved),
                static_cast<long long>(diff.inputsChanged), static_cast<long long>(diff.inputsSame),
                static_cast<long long>(before), static_cast<long long>(after),
                signedFigure(after - before, true).c_str(), percent.c_str());
  return text;
}
