// Every figure of an input's HTML report, and the data of both its charts,
// as one JSON document (NAME.stats.json beside NAME.stats.html). The layout
// is described in docs/json.md and docs/quarvel-stats.schema.json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/corpus_builder.h"
#include "report/json_fields.h"

class CAppLogic;

// The JSON file that goes beside the report at `reportPath`: its
// ".stats.html" (or, lacking that, its whole name) followed by ".stats.json".
std::string jsonPathBeside(std::string_view reportPath);

// The report beside the JSON file at `jsonPath` (the inverse of jsonPathBeside).
std::string reportPathBeside(std::string_view jsonPath);

// The document for the analyser's last input, as UTF-8 text ending in a line
// feed. `status` is the input's status as the batch index shows it
// ("analysed", "portion only" or "failed: REASON"). Counts and sizes are
// integers; shares are in percent as the report shows them (rounding the
// number to the report's decimals gives the report's figure); a figure the
// report shows as N/A, and a minimum no value ever lowered, is null. It ends
// with the input's row of the batch index and, for an input analysed in
// full with at most `corpusMaxPaths` distinct paths, its corpus facts, so
// that a later run can merge it (else why they were left out). relativePath
// is the input's path below its -d directory or as its list line gave it
// (null in the JSON when empty), so that inputs of runs over differently
// named directories can be matched.
std::string formatJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status,
                             std::string_view relativePath = {},
                             int64_t corpusMaxPaths = kDefaultCorpusMaxPaths);

// Writes that document to `path` as it is made (never whole in memory),
// through a temporary file renamed into place when complete. 1 on success;
// 0 with the reason in `failure`, an earlier file at `path` then left
// untouched.
int writeJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status,
                    const std::string& path, std::string& failure, std::string_view relativePath = {},
                    int64_t corpusMaxPaths = kDefaultCorpusMaxPaths);
