#include "report/json_report.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "analyser/app_logic.h"
#include "corpus/document_facts.h"
#include "input/input_name.h"
#include "report/batch_index.h"
#include "report/corpus_json.h"
#include "report/gain_figures.h"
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
  for (std::size_t i = 0; i < values.size(); ++i) labels.push_back(formatText("%02ld", i + 1));
  return Json{{"title", reportString(captionId)}, {"labels", labels}, {"values", values}};
}

Json streamSection(const CAppLogic& analyser) {
  const int64_t size = analyser.getStreamSize();
  const int64_t lineFeeds = analyser.getLineFeeds();
  const int64_t comments = analyser.getNbTotalComments();
  const int64_t sections = analyser.getNbTotalCDataSections();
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

Json patternSection(CAppLogic& analyser) {
  const int64_t streamSize = analyser.getStreamSize();
  const int64_t size = analyser.getPatternSize();
  const int64_t flattened = analyser.getPatternFlattenSize();
  const int64_t saved = size - flattened;
  const int64_t gain = patternGain(analyser.getPatternOccurences(), size, flattened);
  Json dump = Json::array();
  if (analyser.getDistinctPatterns() == 1)
    forEachPatternLine(analyser.getRoot(), 0, "<", ">", [&](const std::string& line) { dump.push_back(line); });
  return Json{
      {"distinct", analyser.getDistinctPatterns()},
      {"occurrences", analyser.getPatternOccurences()},
      {"height", analyser.getPatternHeight()},
      {"size", size},
      {"flattenSize", flattened},
      {"flattenSaving", shareOrNull(size > 0, saved, size)},
      {"gain", shareOrNull(gain > 0 && streamSize > 0, gain, streamSize)},
      {"dump", dump},
  };
}

Json depthSection(const CAppLogic& analyser) {
  const int64_t elements = analyser.getNbTotalElements();
  const int32_t levels = analyser.getDepthMax();
  const std::vector<std::vector<CElement*>> listed = elementsByLevel(analyser.getRoot(), levels);
  Json rows = Json::array();
  std::vector<int64_t> bars;
  for (int32_t level = 1; level <= levels; ++level) {
    const int64_t count = analyser.getDepthCount(level);
    bars.push_back(count);
    Json names = Json::array();
    if (count > 0)
      for (const CElement* element : listed[static_cast<size_t>(level)]) names.push_back(nameText(element->getName()));
    rows.push_back(Json{
        {"level", level},
        {"elements", count},
        {"share", shareOrNull(elements >= 1, count, elements)},
        {"listed", names},
    });
  }
  return Json{
      {"max", levels},
      {"mean", analyser.getDepthMean() + 1},
      {"stdDev", analyser.getDepthStdDev()},
      {"levels", rows},
      {"chart", chart(kDepthChartCaption, bars)},
  };
}

Json namingSection(const CAppLogic& analyser, const CGainFigures& gains) {
  const int32_t longest = analyser.getNamingMax();
  const int64_t streamSize = analyser.getStreamSize();
  const std::vector<std::vector<const char*>> listed = namesByLength(analyser.getRoot(), longest);
  Json rows = Json::array();
  std::vector<int64_t> bars;
  for (int32_t length = 1; length <= longest; ++length) {
    const int64_t count = analyser.getNamingCount(length);
    const int64_t bytes = analyser.getNamingBytes(length);
    bars.push_back(count);
    Json names = Json::array();
    for (const char* name : listed[static_cast<size_t>(length)]) names.push_back(nameText(name));
    rows.push_back(Json{
        {"length", length},
        {"names", count},
        {"bytes", bytes},
        {"share", shareOrNull(count >= 1, bytes, gains.totalSize)},
        {"listed", names},
    });
  }
  const bool gain = gains.reducedSize >= 1 && streamSize >= 1;
  return Json{
      {"min", analyser.getNamingMin()},
      {"max", longest},
      {"mean", analyser.getNamingMean()},
      {"stdDev", analyser.getNamingStdDev()},
      {"lengths", rows},
      {"totalSize", analyser.getNamingTotalSize()},
      {"reducedSize", gains.reducedSize},
      {"gain", shareOrNull(gain, gains.namingSaved, streamSize)},
      {"chart", chart(kNamingChartCaption, bars)},
  };
}

Json attributeSection(CAppLogic& analyser) {
  return Json{
      {"min", minimum(analyser.hasAttributesMin(), analyser.getAttributesMin())},
      {"max", analyser.getAttributesMax()},
      {"mean", analyser.getAttributesMean()},
      {"stdDev", analyser.getAttributesStdDev()},
      {"disorder", analyser.getAttributesDisorder() * 100},
  };
}

Json namespaceSection(const CAppLogic& analyser) {
  CStringList prefixes;
  analyser.listNamespaces(prefixes);
  Json list = Json::array();
  for (const COwnedString* prefix : prefixes)
    if (prefix != nullptr) list.push_back(nameText(prefix->str()));
  destroyStringList(prefixes);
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
  const double parts = analyser.getContentMultipleParts() * 100;
  const int verdict = multiPartVerdictId(parts);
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
  if (highest > 30) {
    CStringList values;
    analyser.getTopmostDuplicatedContent(values);
    if (values.size > 0 && values.data[0] != nullptr) topmost = std::string(values.data[0]->str());
    destroyStringList(values);
  }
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
  const Json share = shareOrNull(indentation >= 1 && streamSize > 0, indentation, streamSize);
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

// The input's own corpus facts, for a corpus view of later runs.
Json corpusSection(const CAppLogic& analyser, std::string_view status) {
  if (status != "analysed") return nullptr;
  CCorpusTree document;
  corpusTreeOf(analyser.getRoot(), document);
  return corpusTreeJson(CCorpusListing(document));
}

}  // namespace

std::string jsonPathBeside(std::string_view reportPath) {
  if (reportPath.size() >= kHtmlSuffix.size() && reportPath.substr(reportPath.size() - kHtmlSuffix.size()) == kHtmlSuffix)
    reportPath.remove_suffix(kHtmlSuffix.size());
  return std::string(reportPath) + std::string(kJsonSuffix);
}

std::string reportPathBeside(std::string_view jsonPath) {
  if (jsonPath.size() >= kJsonSuffix.size() && jsonPath.substr(jsonPath.size() - kJsonSuffix.size()) == kJsonSuffix)
    jsonPath.remove_suffix(kJsonSuffix.size());
  return std::string(jsonPath) + std::string(kHtmlSuffix);
}

std::string formatJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status) {
  const CGainFigures gains = computeGainFigures(analyser);
  const Json document{
      {"format", "quarvel-stats"},
      {"version", 1},
      {"input", nameToUtf8(displayInputName(inputName))},
      {"status", nameToUtf8(status)},
      {"stream", streamSection(analyser)},
      {"pattern", patternSection(analyser)},
      {"depth", depthSection(analyser)},
      {"naming", namingSection(analyser, gains)},
      {"attributes", attributeSection(analyser)},
      {"namespaces", namespaceSection(analyser)},
      {"content", contentSection(analyser)},
      {"correlation", correlationSection(analyser)},
      {"spacing", spacingSection(analyser)},
      {"gain", gainSection(analyser, gains)},
      {"index", inputFiguresJson(collectInputFigures(analyser, gains))},
      {"corpus", corpusSection(analyser, status)},
  };
  return document.dump(2) + "\n";
}

int writeJsonReport(CAppLogic& analyser, std::string_view inputName, std::string_view status,
                    const std::string& path, std::string& failure) {
  return writeWholeFile(path, formatJsonReport(analyser, inputName, status), failure);
}
