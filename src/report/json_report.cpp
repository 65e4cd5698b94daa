/*
 * Writes the figures of one analysed input as a JSON document, either to a string or to a file.
 * Both ways run writeJsonDocument, which computes the gain figures once and emits the sections in
 * a fixed order. Small sections are built as values and handed over whole, while those whose lists
 * grow with the input go to the CJsonWriter piece by piece. The members "input", "status",
 * "relativePath", "index", "corpus" and "corpusOmitted" are what readJsonFigures takes back, so
 * they must change together with it and with kJsonLayoutVersion.
 */
#include "report/json_report.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "analyser/app_logic.h"
#include "corpus/document_facts.h"
#include "input/input_name.h"
#include "report/batch_index.h"
#include "corpus/corpus_builder.h"
#include "report/corpus_json.h"
#include "report/gain_figures.h"
#include "report/json_writer.h"
#include "report/json_fields.h"
#include "report/report_listings.h"
#include "report/report_section_rows.h"
#include "report/report_sections.h"
#include "report/report_target.h"
#include "report/string_table.h"
#include "report/text_format.h"
#include "report/utf8_text.h"

using Json = nlohmann::ordered_json;

namespace {

constexpr std::string_view kHtmlSuffix = ".stats.html";
// The figures reader finds files by this same suffix; if the two differ, written files are no
// longer listed.
constexpr std::string_view kJsonSuffix = ".stats.json";

// x % of y when the report shows that share, else null.
Json shareOrNull(bool shown, int64_t x, int64_t y) { return shown ? Json(percentOf(x, y)) : Json(nullptr); }

// A minimum that no value lowered; the report shows N/A.
Json minimum(bool set, int64_t value) { return set ? Json(value) : Json(nullptr); }

// Names and values are the parser's UTF-8 texts.
Json nameText(const char* name) { return std::string(name != nullptr ? name : ""); }
Json nameText(const std::string& name) { return name; }

// The chart as the page's script draws it: the labels under the bars and
// the bar values, one per position.
Json chart(int captionId, const std::vector<int64_t>& values) {
  Json labels = Json::array();
  // Index 0 of the values stands for level or length 1, so the labels start at "01".
  for (std::size_t i = 0; i < values.size(); ++i) labels.push_back(formatText("%02ld", i + 1));
  return Json{{"title", reportString(captionId)}, {"labels", labels}, {"values", values}};
}

Json streamSection(const CAppLogic& analyser) {
  const int64_t size = analyser.getStreamSize();
  // A stream that is not empty has one line more than it has line feeds: 3 line feeds make 4
  // lines. An empty stream has none.
  const int64_t lineFeeds = analyser.getLineFeeds();
  const int64_t comments = analyser.getNbTotalComments();
  const int64_t sections = analyser.getNbTotalCDataSections();
  // The count is tested as well as the size, so an input without comments gets null for the share,
  // not 0.
  auto share = [size](int64_t count, int64_t bytes) { return shareOrNull(count > 0 && size > 0, bytes, size); };
  return Json{
      {"size", size},
      {"full", analyser.isFullStream() != 0},
      {"lines", size != 0 ? lineFeeds + 1 : lineFeeds},
      {"elements", analyser.getNbTotalElements()},
      {"attributes", analyser.getNbTotalAttributes()},
      {"comments", comments},
      {"commentBytes", analyser.getCommentBytes()},
      {"commentShare", share(comments, analyser.getCommentBytes())},
      {"cdataSections", sections},
      {"cdataBytes", analyser.getCDataBytes()},
      {"cdataShare", share(sections, analyser.getCDataBytes())},
      {"processingInstructions", analyser.getNbTotalPInstructions()},
      {"namespaces", analyser.getNbTotalNamespaces()},
  };
}

void writePatternSection(CJsonWriter& out, CAppLogic& analyser) {
  const int64_t streamSize = analyser.getStreamSize();
  const int64_t size = analyser.getPatternSize();
  const int64_t flattened = analyser.getPatternFlattenSize();
  // Two different shares come from these figures: "flattenSaving" relates this saving to the
  // pattern's own size, "gain" relates patternGain's result to the whole stream. A pattern of 200
  // bytes flattened to 150 has a flattenSaving of 25, however large the stream is.
  const int64_t saved = size - flattened;
  const int64_t gain = patternGain(analyser.getPatternOccurences(), size, flattened);
  out.beginObject("pattern");
  out.member("distinct", analyser.getDistinctPatterns());
  out.member("occurrences", analyser.getPatternOccurences());
  out.member("height", analyser.getPatternHeight());
  out.member("size", size);
  out.member("flattenSize", flattened);
  out.member("flattenSaving", shareOrNull(size > 0, saved, size));
  out.member("gain", shareOrNull(gain > 0 && streamSize > 0, gain, streamSize));
  // Each line as its indentation and the rest, so that a deep dump does not
  // take its indentation's bytes again and again.
  out.beginArray("dump");
  // The dump is filled only when exactly one distinct pattern exists; otherwise the array is
  // written empty, so the member is present either way.
  if (analyser.getDistinctPatterns() == 1)
    forEachPatternLine(analyser.getRoot(), 0, "<", ">", [&](const std::string& line) {
      // A line "    <a>" becomes [4, "<a>"]. Each line needs a character other than a space, since
      // substr throws when given npos.
      const size_t indentation = line.find_first_not_of(' ');
      out.element(Json::array({indentation, line.substr(indentation)}));
    });
  // Closes the array, then the object around it: each begin needs its end, innermost first.
  out.end();
  out.end();
}

void writeDepthSection(CJsonWriter& out, const CAppLogic& analyser) {
  const int64_t elements = analyser.getNbTotalElements();
  const int32_t levels = analyser.getDepthMax();
  // Indexed by the level itself, which starts at 1, so the loop below reads slots 1 to `levels`.
  const std::vector<std::vector<CElement*>> listed = elementsByLevel(analyser.getRoot(), levels);
  out.beginObject("depth");
  out.member("max", levels);
  // The mean is written one higher than the analyser gives it. The deviation needs no such step,
  // because adding a constant to all values leaves it unchanged.
  out.member("mean", analyser.getDepthMean() + 1);
  out.member("stdDev", analyser.getDepthStdDev());
  out.beginArray("levels");
  std::vector<int64_t> bars;
  for (int32_t level = 1; level <= levels; ++level) {
    const int64_t count = analyser.getDepthCount(level);
    // Levels with a count of 0 get a bar too, or later bars would slide under the wrong labels.
    bars.push_back(count);
    Json names = Json::array();
    if (count > 0)
      for (const CElement* element : listed[static_cast<size_t>(level)]) names.push_back(nameText(element->getName()));
    // Each level is handed to the writer as soon as it is built, so the JSON values of all levels
    // are never held together.
    out.element(Json{
        {"level", level},
        {"elements", count},
        {"share", shareOrNull(elements >= 1, count, elements)},
        {"listed", names},
    });
  }
  out.end();
  // The chart has to wait until the level array is closed: its bars are complete only after the
  // loop, and it belongs to the object, not to the array.
  out.member("chart", chart(kDepthChartCaption, bars));
  out.end();
}

void writeNamingSection(CJsonWriter& out, const CAppLogic& analyser, const CGainFigures& gains) {
  const int32_t longest = analyser.getNamingMax();
  const int64_t streamSize = analyser.getStreamSize();
  // Indexed by name length in the same way as the levels above: slot 5 holds the names of length
  // 5.
  const std::vector<std::vector<const char*>> listed = namesByLength(analyser.getRoot(), longest);
  out.beginObject("naming");
  out.member("min", analyser.getNamingMin());
  out.member("max", longest);
  out.member("mean", analyser.getNamingMean());
  out.member("stdDev", analyser.getNamingStdDev());
  out.beginArray("lengths");
  std::vector<int64_t> bars;
  for (int32_t length = 1; length <= longest; ++length) {
    const int64_t count = analyser.getNamingCount(length);
    const int64_t bytes = analyser.getNamingBytes(length);
    bars.push_back(count);
    Json names = Json::array();
    for (const char* name : listed[static_cast<size_t>(length)]) names.push_back(nameText(name));
    // The share is one of bytes, not of names: a length whose names take 50 of 1000 bytes has 5,
    // however many names that is. A length that no name has gets null.
    out.element(Json{
        {"length", length},
        {"names", count},
        {"bytes", bytes},
        {"share", shareOrNull(count >= 1, bytes, gains.totalSize)},
        {"listed", names},
    });
  }
  out.end();
  // Both sizes must be at least 1: the stream size is the divisor, and without a reduced size
  // there is no gain to show.
  const bool gain = gains.reducedSize >= 1 && streamSize >= 1;
  out.member("totalSize", analyser.getNamingTotalSize());
  out.member("reducedSize", gains.reducedSize);
  out.member("gain", shareOrNull(gain, gains.namingSaved, streamSize));
  out.member("chart", chart(kNamingChartCaption, bars));
  out.end();
}

Json attributeSection(CAppLogic& analyser) {
  // The disorder is scaled by 100 before it is written; the mean and the deviation go out as the
  // analyser gives them.
  return Json{
      {"min", minimum(analyser.hasAttributesMin(), analyser.getAttributesMin())},
      {"max", analyser.getAttributesMax()},
      {"mean", analyser.getAttributesMean()},
      {"stdDev", analyser.getAttributesStdDev()},
      {"disorder", analyser.getAttributesDisorder() * 100},
  };
}

Json namespaceSection(const CAppLogic& analyser) {
  // The list must be given back with destroyStringList once it is read. The names are copied into
  // `list` first, so the JSON does not depend on it.
  CStringList prefixes;
  analyser.listNamespaces(prefixes);
  Json list = Json::array();
  for (const COwnedString* prefix : prefixes)
    if (prefix != nullptr) list.push_back(nameText(prefix->str()));
  destroyStringList(prefixes);
  // Without a listed prefix the ratio is null rather than 0; null entries were skipped and do not
  // count.
  return Json{
      {"ratio", list.empty() ? Json(nullptr) : Json(analyser.getNamespacesRatio() * 100)},
      {"prefixes", list},
  };
}

Json contentSection(const CAppLogic& analyser) {
  const int64_t elements = analyser.getNbTotalElements();
  const int64_t attributes = analyser.getNbTotalAttributes();
  const int64_t emptyElements = analyser.getEmptyElementOccurences();
  const int64_t emptyAttributes = analyser.getEmptyAttributeOccurences();
  // Scaled to percent before the verdict is chosen, so the verdict and the written "multipleParts"
  // rest on the same number.
  const double parts = analyser.getContentMultipleParts() * 100;
  const int verdict = multiPartVerdictId(parts);
  // The shares are guarded by the number of elements and of attributes, their divisors. A verdict
  // id of 0 means there is no verdict and becomes null.
  return Json{
      {"min", minimum(analyser.hasContentMin(), analyser.getContentMin())},
      {"max", analyser.getContentMax()},
      {"mean", analyser.getContentMean()},
      {"emptyElements", emptyElements},
      {"emptyElementShare",
       shareOrNull(elements >= 1, emptyElements, elements)},
      {"emptyAttributes", emptyAttributes},
      {"emptyAttributeShare",
       shareOrNull(attributes >= 1, emptyAttributes, attributes)},
      {"multipleParts", parts},
      {"multiplePartsVerdict", verdict != 0 ? Json(reportString(verdict)) : Json(nullptr)},
  };
}

Json correlationSection(CAppLogic& analyser) {
  const double highest = analyser.getContentDuplicationMax() * 100;
  const double mean = analyser.getContentDuplicationMean() * 100;
  Json topmost = nullptr;
  // The topmost content is asked for only above 30 percent: a highest duplication of 0.45 gives 45
  // and a lookup, exactly 30 gives null.
  if (highest > 30) {
    CStringList values;
    analyser.getTopmostDuplicatedContent(values);
    // The list can come back empty, so its size is tested before the first entry is touched. The
    // text is copied because the next line destroys the list, whether or not it held a value.
    if (values.size > 0 && values.data[0] != nullptr) topmost = std::string(values.data[0]->str());
    destroyStringList(values);
  }
  // The verdict follows the mean, whereas the topmost content depends on the maximum, so a
  // document can have one without a striking other.
  return Json{
      {"duplicationMax", highest},
      {"duplicationMean", mean},
      {"verdict", reportString(correlationVerdictId(mean))},
      {"duplicationStdDev", analyser.getContentDuplicationStdDev() * 100},
      {"topmost", topmost},
  };
}

Json spacingSection(const CAppLogic& analyser) {
  const int64_t streamSize = analyser.getStreamSize();
  const int64_t indentation = analyser.getIndentation();
  const int64_t spacing = analyser.getAttributeSpacing();
  // Written under two names below, as share and as gain: dropping the indentation saves exactly
  // the bytes it takes.
  const Json share = shareOrNull(indentation >= 1 && streamSize > 0, indentation, streamSize);
  // The limit for significant spacing is an integer division: for a stream of 250 bytes it is 2,
  // so 3 bytes are significant and 2 are not. Below 100 bytes it is 0 and a single byte is enough.
  return Json{
      {"indentation", indentation},
      {"indentationShare", share},
      {"indentationGain", share},
      {"attributeSpacing", spacing},
      {"attributeSpacingSignificant", spacing > streamSize / 100},
  };
}

Json gainSection(const CAppLogic& analyser, const CGainFigures& gains) {
  const int64_t size = analyser.getStreamSize();
  // The factor has the new size as its divisor and so needs that above 0 too. The casts keep the
  // fraction: 1000 bytes reduced to 800 give 1.25, where integers would give 1.
  return Json{
      {"namingBytes", gains.namingSaved},
      {"patternBytes", gains.patternSaved},
      {"indentationBytes", gains.indentation},
      {"bytes", gains.cumulated},
      {"newSize", gains.newSize},
      {"percent", size > 0 ? Json(percentOf(gains.cumulated, size)) : Json(nullptr)},
      {"factor", size > 0 && gains.newSize > 0
                     ? Json(static_cast<double>(size) / static_cast<double>(gains.newSize))
                     : Json(nullptr)},
  };
}

// The input's own corpus facts, for a corpus view of later runs: none
// unless it was analysed in full, then why not when it cannot be merged
// (not namespace-well-formed, or more than `maxPaths` distinct paths).
void writeCorpusSection(CJsonWriter& out, const CAppLogic& analyser, std::string_view shownName,
                        std::string_view status, int64_t maxPaths) {
  std::string omitted;
  CDocumentFacts facts;
  // Facts are gathered only for this status; for any other, `omitted` stays empty and both members
  // are written as null.
  if (status == "analysed") {
    documentFactsOf(analyser, shownName, facts);
    if (!facts.fault.empty())
      omitted = std::string(kNotNamespaceWellFormed) + facts.fault;
    else if (static_cast<int64_t>(facts.entries.size()) > maxPaths)
      omitted = tooManyPathsReason(maxPaths);
  }
  // Both members are written on every path because the reader requires both: null and null when
  // not analysed in full, null and a reason when left out, an object and null otherwise. The
  // reader also refuses a reason that does not begin with kNotNamespaceWellFormed or "not merged:
  // ", so a new kind of reason has to be added there. The path limit itself still passes: with a
  // maximum of 1000, 1000 entries are written and 1001 are not.
  if (status != "analysed" || !omitted.empty()) {
    out.member("corpus", nullptr);
    out.member("corpusOmitted", omitted.empty() ? Json(nullptr) : Json(nameToUtf8(omitted)));
    return;
  }
  // A tree of this one document, built with the analyser's own enumeration limit. A single add
  // keeps its document count at 1, which readJsonFigures insists on.
  CCorpusTree document(analyser.getEnumerationLimit());
  document.add(facts);
  out.beginObject("corpus");
  writeCorpusTreeJson(out, CCorpusListing(document));
  out.end();
  out.member("corpusOmitted", nullptr);
}

void writeJsonDocument(CJsonWriter& out, CAppLogic& analyser, std::string_view inputName, std::string_view status,
                       std::string_view relativePath, int64_t corpusMaxPaths) {
  // Computed once and shared by the naming, gain and index parts, so that their figures agree.
  const CGainFigures gains = computeGainFigures(analyser);
  out.beginObject();
  out.member("format", "quarvel-stats");
  out.member("version", kJsonLayoutVersion);
  out.member("input", nameToUtf8(displayInputName(inputName)));
  // An empty path becomes null, since the reader refuses "" as a relative path.
  out.member("relativePath", relativePath.empty() ? Json(nullptr) : Json(nameToUtf8(relativePath)));
  out.member("status", nameToUtf8(status));
  out.member("stream", streamSection(analyser));
  writePatternSection(out, analyser);
  writeDepthSection(out, analyser);
  writeNamingSection(out, analyser, gains);
  out.member("attributes", attributeSection(analyser));
  out.member("namespaces", namespaceSection(analyser));
  out.member("content", contentSection(analyser));
  out.member("correlation", correlationSection(analyser));
  out.member("spacing", spacingSection(analyser));
  out.member("gain", gainSection(analyser, gains));
  out.member("index", inputFiguresJson(collectInputFigures(analyser, gains)));
  // The input is named to the corpus facts by the same UTF-8 text as in the "input" member.
  writeCorpusSection(out, analyser, nameToUtf8(displayInputName(inputName)), status, corpusMaxPaths);
  out.end();
}

}  // namespace

std::string jsonPathBeside(std::string_view reportPath) {
  // The size test guards the unsigned subtraction. "a.stats.html" gives "a.stats.json"; a path
  // with another ending keeps it, so "a.txt" gives "a.txt.stats.json".
  if (reportPath.size() >= kHtmlSuffix.size() && reportPath.substr(reportPath.size() - kHtmlSuffix.size()) == kHtmlSuffix)
    reportPath.remove_suffix(kHtmlSuffix.size());
  return std::string(reportPath) + std::string(kJsonSuffix);
}

// Undoes jsonPathBeside for paths ending in .stats.html. For others it does not: "a.txt" comes
// back as "a.txt.stats.html".
std::string reportPathBeside(std::string_view jsonPath) {
  if (jsonPath.size() >= kJsonSuffix.size() && jsonPath.substr(jsonPath.size() - kJsonSuffix.size()) == kJsonSuffix)
    jsonPath.remove_suffix(kJsonSuffix.size());
  return std::string(jsonPath) + std::string(kHtmlSuffix);
}

std::string formatJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status,
                             std::string_view relativePath, int64_t corpusMaxPaths) {
  // Holds the whole document in memory as one string; writeJsonReport passes the same document to
  // a file through a sink instead.
  return collectJson([&](CJsonWriter& out) {
    writeJsonDocument(out, analyser, inputName, status, relativePath, corpusMaxPaths);
  });
}

int writeJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status,
                    const std::string& path, std::string& failure, std::string_view relativePath,
                    int64_t corpusMaxPaths) {
  // The return value and `failure` are those of writeFileFrom; the document writer itself reports
  // nothing.
  return writeFileFrom(
      path,
      [&](const CTextSink& sink) {
        CJsonWriter out(sink);
        writeJsonDocument(out, analyser, inputName, status, relativePath, corpusMaxPaths);
      },
      failure);
}
