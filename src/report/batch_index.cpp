/*
 * Turns the results of a batch into an HTML index page and a JSON index document, and writes them
 * into a directory. The figures of an input come from its analyser through collectInputFigures, or
 * from earlier JSON through readInputFigures. Both formatters take their totals from totalsOf, so
 * page and document agree on the counts. The page is joined from embedded template pieces with
 * generated rows between them, while the document is built as one ordered JSON value.
 * writeBatchIndex tries each output asked for and joins the failures into one text.
 */
#include "report/batch_index.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "analyser/app_logic.h"
#include "input/input_name.h"
#include "base/error_codes.h"
#include "report/corpus_outputs.h"
#include "report/gain_figures.h"
#include "report/json_fields.h"
#include "report/report_file.h"
#include "report/report_markup.h"
#include "report/report_section_rows.h"
#include "report/report_target.h"
#include "report/template_store.h"
#include "report/text_format.h"
#include "report/utf8_text.h"

using Json = nlohmann::ordered_json;

namespace {

// The index page's head (with the header row) and its end (with the script).
constexpr int kIndexHead = 160;
constexpr int kIndexTableHead = 164;
constexpr int kIndexEnd = 161;

// Tests the start of the text only, since inputStatus puts a reason after it: "failed: unknown
// error" matches.
bool isFailed(const CInputResult& result) { return result.status.rfind("failed", 0) == 0; }

struct CTotals {
  int64_t inputs = 0, analysed = 0, portions = 0, failed = 0, notStarted = 0;
  CInputFigures figures;
};

// Sums for sizes and counts, the largest depth, and each gain as the bytes
// it saves in all documents over all bytes read.
CTotals totalsOf(const std::vector<CInputResult>& results) {
  CTotals totals;
  CInputFigures& sum = totals.figures;
  for (const CInputResult& result : results) {
    ++totals.inputs;
    // Each input falls into exactly one of four counts. The last branch takes every status the
    // others do not know, so a new status text would be counted as a portion.
    if (result.status == "analysed") ++totals.analysed;
    else if (isFailed(result)) ++totals.failed;
    else if (result.status == kNotStartedStatus) ++totals.notStarted;
    else ++totals.portions;
    const CInputFigures& f = result.figures;
    sum.streamSize += f.streamSize;
    sum.elements += f.elements;
    sum.attributes += f.attributes;
    sum.depthMax = std::max(sum.depthMax, f.depthMax);
    sum.patterns += f.patterns;
    sum.namingSaved += f.namingSaved;
    sum.indentationSaved += f.indentationSaved;
    sum.cumulatedSaved += f.cumulatedSaved;
  }
  // The gains are worked out from summed bytes, not averaged: 10 bytes saved of 100 and 0 of 300
  // make 10 of 400, 2.5 percent, where the mean of the two gains would be 5. With no bytes read
  // they stay absent.
  if (sum.streamSize > 0) {
    sum.namingGain = percentOf(sum.namingSaved, sum.streamSize);
    sum.indentationGain = percentOf(sum.indentationSaved, sum.streamSize);
    sum.cumulatedGain = percentOf(sum.cumulatedSaved, sum.streamSize);
  }
  return totals;
}

// A link as an href: every byte but letters, digits, "-._~/" percent-encoded,
// so that no name reads as a scheme, a query or a fragment.
std::string hrefOf(std::string_view link) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string href;
  for (const char c : link) {
    // Unsigned, because a plain char may be negative for bytes from 128 up and would then give a
    // negative index into kHex.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      href += c;
    } else {
      href += '%';
      // The high half comes first: a colon, byte 0x3A, becomes %3A.
      href += kHex[u >> 4];
      href += kHex[u & 15];
    }
  }
  return href;
}

std::string countCell(int64_t value) {
  const std::string text = std::to_string(value);
  return "<td class=\"number\" data-value=\"" + text + "\">" + text + "</td>";
}

// data-value holds 17 significant digits, enough to give back the same double, while the visible
// text is rounded: 12.3456 shows as 12.35%. An absent gain has an empty data-value, which keeps it
// apart from a gain of 0.
std::string gainCell(const std::optional<double>& gain) {
  if (!gain) return "<td class=\"number\" data-value=\"\">N/A</td>";
  return "<td class=\"number\" data-value=\"" + formatText("%.17g", *gain) + "\">" + formatText("%.2f%%", *gain) +
         "</td>";
}

// The totals row and the input rows both use these cells, so their columns line up; the header row
// in the template has to keep the same order.
std::string figureCells(const CInputFigures& f) {
  return countCell(f.streamSize) + countCell(f.elements) + countCell(f.attributes) + countCell(f.depthMax) +
         countCell(f.patterns) + gainCell(f.namingGain) + gainCell(f.indentationGain) + gainCell(f.cumulatedGain);
}

// Gives for example "3 inputs: 2 analysed, 1 portion only, 0 failed"; the part about inputs not
// started is added only when there are some.
std::string totalsStatus(const CTotals& totals) {
  return std::to_string(totals.inputs) + (totals.inputs == 1 ? " input: " : " inputs: ") +
         std::to_string(totals.analysed) + " analysed, " + std::to_string(totals.portions) + " portion only, " +
         std::to_string(totals.failed) + " failed" +
         (totals.notStarted > 0 ? ", " + std::to_string(totals.notStarted) + " not started" : "");
}

Json gainOrNull(const std::optional<double>& gain) { return gain ? Json(*gain) : Json(nullptr); }

Json linkOrNull(const std::string& link) { return link.empty() ? Json(nullptr) : Json(nameToUtf8(link)); }

}  // namespace

// readInputFigures looks the members up by these same keys, so a key has to be changed in both
// places. An absent gain is written as null, not as 0.
Json inputFiguresJson(const CInputFigures& f) {
  return Json{
      {"streamSize", f.streamSize},
      {"elements", f.elements},
      {"attributes", f.attributes},
      {"depthMax", f.depthMax},
      {"patterns", f.patterns},
      {"namingGain", gainOrNull(f.namingGain)},
      {"indentationGain", gainOrNull(f.indentationGain)},
      {"cumulatedGain", gainOrNull(f.cumulatedGain)},
      {"namingSavedBytes", f.namingSaved},
      {"indentationSavedBytes", f.indentationSaved},
      {"cumulatedSavedBytes", f.cumulatedSaved},
  };
}

CInputFigures readInputFigures(const Json& figures, CJsonFieldReader& fields) {
  CInputFigures f;
  f.streamSize = fields.count(figures, "streamSize");
  f.elements = fields.count(figures, "elements");
  f.attributes = fields.count(figures, "attributes");
  f.depthMax = fields.count(figures, "depthMax");
  f.patterns = fields.count(figures, "patterns");
  f.namingGain = fields.gain(figures, "namingGain");
  f.indentationGain = fields.gain(figures, "indentationGain");
  f.cumulatedGain = fields.gain(figures, "cumulatedGain");
  // The saved bytes are read as well as the gains because totalsOf adds up bytes; percentages
  // alone could not be summed.
  f.namingSaved = fields.savedBytes(figures, "namingSavedBytes");
  f.indentationSaved = fields.savedBytes(figures, "indentationSavedBytes");
  f.cumulatedSaved = fields.savedBytes(figures, "cumulatedSavedBytes");
  return f;
}

CInputFigures collectInputFigures(const CAppLogic& analyser) {
  // An empty stream shows no gain: the tree walk is not needed then.
  if (analyser.getStreamSize() <= 0) return collectInputFigures(analyser, CGainFigures());
  return collectInputFigures(analyser, computeGainFigures(analyser));
}

CInputFigures collectInputFigures(const CAppLogic& analyser, const CGainFigures& gains) {
  CInputFigures f;
  const int64_t size = analyser.getStreamSize();
  f.streamSize = size;
  f.elements = analyser.getNbTotalElements();
  f.attributes = analyser.getNbTotalAttributes();
  f.depthMax = analyser.getDepthMax();
  f.patterns = analyser.getDistinctPatterns();
  // An empty stream keeps its counts but has absent gains and 0 saved bytes. As gains is not
  // looked at in that case, the other form can pass a default CGainFigures.
  if (size <= 0) return f;
  // The naming gain has a condition of its own: with a reduced size below 1 it stays absent and
  // adds 0 bytes to the totals, while the other two gains are still set.
  if (gains.reducedSize >= 1) {
    f.namingSaved = gains.namingSaved;
    f.namingGain = percentOf(gains.namingSaved, size);
  }
  f.indentationSaved = gains.indentation;
  f.indentationGain = percentOf(gains.indentation, size);
  f.cumulatedSaved = gains.cumulated;
  f.cumulatedGain = percentOf(gains.cumulated, size);
  return f;
}

std::string inputStatus(bool processed, int64_t lastError, int64_t streamSize, bool fullStream,
                        std::string_view reason) {
  if (processed) return fullStream ? "analysed" : "portion only";
  // Damaged compressed data fails the input, however much was decoded.
  const bool readFailure = lastError != kErrorOutOfMemory && lastError != kErrorCompressedData &&
                           lastError < kErrorParseAtLine;
  // A read failure after 500 bytes gives "portion only", the same failure after 0 bytes gives
  // "failed: " with the reason. A parse error fails the input however many bytes came before it.
  if (readFailure && streamSize > 0) return "portion only";
  return "failed: " + std::string(reason.empty() ? "unknown error" : reason);
}

std::string interruptionText(const CInterruption& interruption) {
  return "interrupted: " + std::to_string(interruption.analysed) + " of " + std::to_string(interruption.inputs) +
         (interruption.inputs == 1 ? " input analysed" : " inputs analysed");
}

std::string formatIndexPage(const std::vector<CInputResult>& results, bool linkCorpus,
                            const std::optional<CInterruption>& interruption) {
  std::string page(findEmbeddedTemplate(kIndexHead).bytes);
  // The text is made of fixed words and numbers, so it goes in without escapeHtml.
  if (interruption) page += "<p class=\"interrupted\"><strong>" + interruptionText(*interruption) + "</strong></p>\n";
  if (linkCorpus)
    page += "<p>The structure of the inputs analysed in full, merged into one, and the schema it implies: <a href=\"" +
            std::string(kCorpusPageName) + "\">" + std::string(kCorpusPageName) + "</a>.</p>\n";
  page += findEmbeddedTemplate(kIndexTableHead).bytes;
  const CTotals totals = totalsOf(results);
  // The totals row belongs to the table head that the template piece leaves open. The head is
  // closed and the body opened here, so the end piece has to close the body.
  page += "<tr class=\"totals\"><td>Total</td><td></td><td>" + totalsStatus(totals) + "</td>" +
          figureCells(totals.figures) + "</tr>\n</thead>\n<tbody>\n";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CInputResult& result = results[i];
    // data-order holds the input's place in the batch, counted from 0, so that batch order can
    // still be told once the rows are sorted.
    page += "<tr data-order=\"" + std::to_string(i) + "\"><td>" + escapeHtml(nameToUtf8(result.name)) + "</td><td>";
    // The href is made from the link's own bytes and the visible text from a converted copy, so
    // the conversion cannot change where the link points.
    if (result.reportLink.empty())
      page += "none";
    else
      page += "<a href=\"" + escapeHtml(hrefOf(result.reportLink)) + "\">" +
              escapeHtml(nameToUtf8(escapeControlCharacters(result.reportLink))) + "</a>";
    page += std::string("</td><td") + (isFailed(result) ? " class=\"failed\"" : "") + ">" +
            escapeHtml(nameToUtf8(result.status)) + "</td>" + figureCells(result.figures) + "</tr>\n";
  }
  page += findEmbeddedTemplate(kIndexEnd).bytes;
  return page;
}

std::string formatIndexJson(const std::vector<CInputResult>& results,
                            const std::optional<CInterruption>& interruption) {
  const CTotals totals = totalsOf(results);
  Json rows = Json::array();
  for (const CInputResult& result : results) {
    Json row{
        {"input", nameToUtf8(result.name)},
        {"report", linkOrNull(result.reportLink)},
        {"json", linkOrNull(result.jsonLink)},
        {"status", nameToUtf8(result.status)},
    };
    // The figures are merged into the row itself, so they stand beside "input" and "status" and
    // not in a nested object.
    row.update(inputFiguresJson(result.figures));
    rows.push_back(row);
  }
  Json sum{
      {"inputs", totals.inputs},
      {"analysed", totals.analysed},
      {"portionOnly", totals.portions},
      {"failed", totals.failed},
  };
  // Present for every interrupted run, even at 0, whereas the page's text names this count only
  // above 0.
  if (interruption) sum["notStarted"] = totals.notStarted;
  sum.update(inputFiguresJson(totals.figures));
  Json document{
      {"format", "quarvel-index"},
      {"version", kJsonLayoutVersion},
  };
  if (interruption)
    document["interrupted"] = Json{
        {"text", interruptionText(*interruption)},
        {"analysed", interruption->analysed},
        {"inputs", interruption->inputs},
    };
  document["totals"] = std::move(sum);
  document["inputs"] = std::move(rows);
  // dump throws on a string that is not valid UTF-8, which is why names, links and statuses pass
  // through nameToUtf8 first.
  return document.dump(2) + "\n";
}

int writeBatchIndex(const std::vector<CInputResult>& results, const std::string& directory, bool page, bool json,
                    bool linkCorpus, std::string& failure, const std::optional<CInterruption>& interruption) {
  std::string pageFailure;
  std::string jsonFailure;
  // The outcomes are kept in two flags, so a page that could not be written does not keep the
  // document from being tried. An output not asked for counts as written.
  const bool pageWritten =
      !page || writeWholeFile(pathInDirectory(directory, kIndexPageName),
                              formatIndexPage(results, linkCorpus, interruption), pageFailure) != 0;
  const bool jsonWritten = !json || writeWholeFile(pathInDirectory(directory, kIndexJsonName),
                                                   formatIndexJson(results, interruption), jsonFailure) != 0;
  failure = pageFailure + (!pageFailure.empty() && !jsonFailure.empty() ? "; " : "") + jsonFailure;
  return pageWritten && jsonWritten ? 1 : 0;
}
