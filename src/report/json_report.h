// Every figure of an input's HTML report, and the data of both its charts,
// as one JSON document (NAME.stats.json beside NAME.stats.html). The layout
// is described in docs/json.md and docs/quarvel-stats.schema.json.
#pragma once

#include <string>
#include <string_view>

class CAppLogic;

// The layout version of every JSON document quarvel writes (the figures of
// an input, the batch index, the corpus view); --merge reads only this one.
inline constexpr int kJsonLayoutVersion = 2;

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
// full, its corpus facts, so that a later run can merge it.
std::string formatJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status);

// Writes that document to `path` through a temporary file renamed into
// place when complete. 1 on success; 0 with the reason in `failure`, an
// earlier file at `path` then left untouched.
int writeJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status,
                    const std::string& path, std::string& failure);
