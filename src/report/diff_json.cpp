// quarvel-diff.json: the comparison of two runs as data, in the order the
// page lists it.
#include <nlohmann/json.hpp>

#include "report/json_fields.h"
#include "report/run_diff.h"
#include "report/utf8_text.h"

using Json = nlohmann::ordered_json;

namespace {

// A figure without a value becomes JSON null, so a reader can tell it from a real 0.
Json optionalNumber(const std::optional<double>& value, bool whole) {
  if (!value) return nullptr;
  // The cast picks the JSON integer type: 12.0 is written as 12 here, while the plain double below
  // would come out as 12.0.
  if (whole) return static_cast<int64_t>(*value);
  return *value;
}

Json figureJson(const CFigureDiff& figure) {
  return Json{{"figure", figure.label},
              {"old", optionalNumber(figure.oldValue, figure.whole)},
              {"new", optionalNumber(figure.newValue, figure.whole)}};
}

Json pathJson(const CRunPath* path) {
  if (path == nullptr) return nullptr;
  return Json{{"documents", path->documents},       {"occurrences", path->occurrences},
              {"minPerParent", path->minPerParent}, {"maxPerParent", path->maxPerParent},
              {"datatype", path->datatype},         {"mixed", path->mixed},
              {"sequence", path->sequence}};
}

Json runJson(const CRunFacts& run) {
  return Json{{"operand", nameToUtf8(run.operand)},
              {"documents", run.documents},
              {"paths", static_cast<int64_t>(run.paths.size())},
              {"inputs", static_cast<int64_t>(run.inputs.size())}};
}

}  // namespace

std::string formatDiffJson(const CRunDiff& diff, const CRunFacts& oldRun, const CRunFacts& newRun) {
  // ordered_json keeps keys in insertion order, so the order of the assignments below is the order
  // of the keys in the output.
  Json document;
  document["format"] = "quarvel-diff";
  document["version"] = kJsonLayoutVersion;
  document["old"] = runJson(oldRun);
  document["new"] = runJson(newRun);
  document["differs"] = diff.differs();
  document["summary"] = Json{{"pathsAdded", diff.pathsAdded},     {"pathsRemoved", diff.pathsRemoved},
                             {"pathsChanged", diff.pathsChanged}, {"pathsUnchanged", diff.pathsSame},
                             {"inputsAdded", diff.inputsAdded},   {"inputsRemoved", diff.inputsRemoved},
                             {"inputsChanged", diff.inputsChanged}, {"inputsUnchanged", diff.inputsSame}};
  // Json::array() makes the value [] when nothing is added; a default-constructed Json would be
  // written as null.
  Json paths = Json::array();
  for (const CPathDiff& entry : diff.paths) {
    // Unchanged paths get no entry; they show only in the summary's pathsUnchanged count.
    if (entry.kind == DiffKind::kSame) continue;
    Json changes = Json::array();
    for (const std::string& change : entry.changes) changes.push_back(nameToUtf8(change));
    // The type comes from the old path where there is one, otherwise from the new one, so an entry
    // needs at least one of the two.
    paths.push_back(Json{{"path", nameToUtf8(entry.path())},
                         {"type", (entry.oldPath ? entry.oldPath : entry.newPath)->attribute ? "attribute" : "element"},
                         {"change", kindName(entry.kind)},
                         {"changes", std::move(changes)},
                         {"old", pathJson(entry.oldPath)},
                         {"new", pathJson(entry.newPath)}});
  }
  // The move hands the array over without a copy; paths must not be read after this.
  document["paths"] = std::move(paths);
  Json totals = Json::array();
  for (const CFigureDiff& figure : diff.totals) totals.push_back(figureJson(figure));
  document["bytes"] = std::move(totals);
  Json names = Json::array();
  for (const CNameDiff& name : diff.names)
    names.push_back(Json{{"name", nameToUtf8(name.name)}, {"old", name.oldBytes}, {"new", name.newBytes}});
  document["names"] = std::move(names);
  Json inputs = Json::array();
  for (const CInputDiff& entry : diff.inputs) {
    if (entry.kind == DiffKind::kSame) continue;
    Json figures = Json::array();
    for (const CFigureDiff& figure : entry.figures)
      if (figure.moved()) figures.push_back(figureJson(figure));
    // A status is null when that run has no such input. Both arms are wrapped in Json because the
    // conditional operator needs one common type.
    inputs.push_back(Json{{"input", nameToUtf8(entry.name())},
                          {"change", kindName(entry.kind)},
                          {"oldStatus", entry.oldInput ? Json(nameToUtf8(entry.oldInput->status)) : Json(nullptr)},
                          {"newStatus", entry.newInput ? Json(nameToUtf8(entry.newInput->status)) : Json(nullptr)},
                          {"figures", std::move(figures)}});
  }
  document["inputs"] = std::move(inputs);
  // Two spaces of indentation per level. dump() throws on strings that are not valid UTF-8, which
  // is why names pass through nameToUtf8 first.
  return document.dump(2) + "\n";
}
