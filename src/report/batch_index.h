// The index of a batch: one row per input with its report, its status and
// its main figures, under a first row of totals. Written as
// quarvel-index.html (a page whose columns sort by a click on their header)
// and, on request, as quarvel-index.json with the same rows.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/interrupt.h"

class CAppLogic;
class CJsonFieldReader;
struct CGainFigures;

inline constexpr std::string_view kIndexPageName = "quarvel-index.html";
inline constexpr std::string_view kIndexJsonName = "quarvel-index.json";

// The figures of one input that the index shows. A gain is in percent of
// the input's stream size, absent when the input has none to show; the
// bytes it saves (0 with an absent gain) are kept for the batch totals.
struct CInputFigures {
  int64_t streamSize = 0;
  int64_t elements = 0;
  int64_t attributes = 0;
  int64_t depthMax = 0;
  int64_t patterns = 0;
  std::optional<double> namingGain;       // as the report's naming gain (absent where it shows N/A)
  std::optional<double> indentationGain;  // indentation bytes over the stream (absent for an empty stream)
  std::optional<double> cumulatedGain;    // the dump's cumulated gain (absent for an empty stream)
  int64_t namingSaved = 0;
  int64_t indentationSaved = 0;
  int64_t cumulatedSaved = 0;
};

// The status of an input that an interrupt kept from starting.
inline constexpr std::string_view kNotStartedStatus = "not started";

// What the index and the corpus page say of it at their top:
// "interrupted: 32 of 40 inputs analysed".
std::string interruptionText(const CInterruption& interruption);

// One input of the batch, in batch order.
struct CInputResult {
  std::string name;        // the input name as shown to people
  std::string reportLink;  // the HTML report relative to the index; empty when none was written
  std::string jsonLink;    // the JSON figures relative to the index; empty when none were written
  std::string status;      // inputStatus()
  CInputFigures figures;
};

// The figures of the analyser's last input; the second form takes its gain
// figures as computeGainFigures gave them, instead of walking the tree again.
CInputFigures collectInputFigures(const CAppLogic& analyser);
CInputFigures collectInputFigures(const CAppLogic& analyser, const CGainFigures& gains);

// How an input ended, as the index and the JSON figures say it:
// "analysed" for a stream analysed to its end; "portion only" for one cut
// short by a cancel, or by a read or transfer failure after some bytes;
// "failed: REASON" otherwise (a parse error, a document that ended too
// early, compressed data that could not be decoded, nothing read).
// `processed` is what process() returned, `lastError` the code it left
// (5000 and up: a parse error; 4000: out of memory; 4005: damaged
// compressed data).
std::string inputStatus(bool processed, int64_t lastError, int64_t streamSize, bool fullStream,
                        std::string_view reason);

// The figures as the index document writes them for a row, and back (a
// figure missing or out of its range throws CJsonFieldError).
nlohmann::ordered_json inputFiguresJson(const CInputFigures& figures);
CInputFigures readInputFigures(const nlohmann::ordered_json& figures, CJsonFieldReader& fields);

// The index page (UTF-8, self-contained: its style and sorting script are
// inside; with `linkCorpus`, a link to the corpus page beside it) and the
// index document. Of an interrupted run, both say so at their top (and the
// totals count the inputs not started).
std::string formatIndexPage(const std::vector<CInputResult>& results, bool linkCorpus = false,
                            const std::optional<CInterruption>& interruption = std::nullopt);
std::string formatIndexJson(const std::vector<CInputResult>& results,
                            const std::optional<CInterruption>& interruption = std::nullopt);

// Writes the page (when `page`) and the document (when `json`) into
// `directory` ("" for the working directory), each through a temporary
// file renamed into place when complete. 1 when all were written; else 0
// with the reasons in `failure`.
int writeBatchIndex(const std::vector<CInputResult>& results, const std::string& directory, bool page, bool json,
                    bool linkCorpus, std::string& failure,
                    const std::optional<CInterruption>& interruption = std::nullopt);
