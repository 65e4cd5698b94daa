// The JSON figures of one input: the values the report shows, null where it
// shows N/A or a minimum stayed unset, the chart series, UTF-8 texts, and
// the file beside the report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "analyser/app_logic.h"
#include "report/json_report.h"
#include "support/test_support.h"

using nlohmann::json;
using testing_support::analyseDocument;

namespace {

// Formats the figures of small documents as JSON, parses the text back, and compares values with
// literals counted by hand from the document or with the analyser's own getters. figuresOf does
// this for tests that need only the JSON; it ignores the analysis result, because some callers
// pass broken or empty input on purpose, and the status is simply the text the caller supplies.
// Tests that also need the getters keep their own analyser. Parsing throws on invalid JSON, so
// malformed output fails a test by itself. The last test covers the path and the file on disk.
json figuresOf(const std::string& xml, const std::string& status = "analysed") {
  CAppLogic analyser;
  analyseDocument(analyser, xml);
  return json::parse(formatJsonReport(analyser, "doc.xml", status));
}

// The literals below are counted from this text, so a change here means counting again. The value
// 12.50 appears twice so that one content value leads, and p:note is the one empty element.
const char kOrders[] =
    "<?xml version=\"1.0\"?>\n<Orders xmlns:p=\"urn:p\">\n"
    "  <Order id=\"1\"><Amount>12.50</Amount><!-- x --></Order>\n"
    "  <Order id=\"2\"><Amount>12.50</Amount></Order>\n"
    "  <Order id=\"3\"><Amount>7.25</Amount><p:note/></Order>\n</Orders>\n";

TEST(JsonReport, FiguresFollowTheAnalyser) {
  CAppLogic analyser;
  ASSERT_EQ(analyseDocument(analyser, kOrders), 1);
  const json figures = json::parse(formatJsonReport(analyser, "doc.xml", "analysed"));

  EXPECT_EQ(figures["format"], "quarvel-stats");
  EXPECT_EQ(figures["version"], kJsonLayoutVersion);
  EXPECT_EQ(figures["input"], "doc.xml");
  EXPECT_EQ(figures["status"], "analysed");

  const json& stream = figures["stream"];
  EXPECT_EQ(stream["size"], analyser.getStreamSize());
  EXPECT_EQ(stream["full"], true);
  EXPECT_EQ(stream["lines"], analyser.getLineFeeds() + 1);
  // One Orders, three Order, three Amount and one p:note make 8.
  EXPECT_EQ(stream["elements"], 8);
  // The three id attributes and the xmlns:p declaration make 4, so the declaration counts as an
  // attribute here.
  EXPECT_EQ(stream["attributes"], 4);
  EXPECT_EQ(stream["comments"], 1);
  EXPECT_DOUBLE_EQ(stream["commentShare"].get<double>(), analyser.getCommentBytes() * 100.0 / analyser.getStreamSize());
  // The document has no CDATA section, and the share is then null, not 0.
  EXPECT_TRUE(stream["cdataShare"].is_null());

  // One bar per level and per name length, labelled as on the page.
  const json& depth = figures["depth"];
  EXPECT_EQ(depth["max"], 3);
  // The JSON figure is one higher than the analyser's, in line with levels labelled from 01.
  EXPECT_DOUBLE_EQ(depth["mean"].get<double>(), analyser.getDepthMean() + 1);
  EXPECT_EQ(depth["chart"]["labels"], json::array({"01", "02", "03"}));
  // Level 1 holds Orders, level 2 the three Order elements, level 3 the three Amount elements and
  // p:note.
  EXPECT_EQ(depth["chart"]["values"], json::array({1, 3, 4}));
  EXPECT_EQ(depth["levels"][1]["listed"], json::array({"Order"}));
  // Index 1 is the second level: 3 of 8 elements, or 37.5 percent.
  EXPECT_DOUBLE_EQ(depth["levels"][1]["share"].get<double>(), 3 * 100.0 / 8);
  const json& naming = figures["naming"];
  ASSERT_EQ(naming["chart"]["values"].size(), static_cast<size_t>(analyser.getNamingMax()));
  // Lengths start at 1 and the array at 0, hence the shift by one. Lengths between 1 and the
  // maximum keep their place in the series even when no name has them.
  for (int32_t length = 1; length <= analyser.getNamingMax(); ++length)
    EXPECT_EQ(naming["chart"]["values"][length - 1], analyser.getNamingCount(length)) << length;
  EXPECT_EQ(naming["totalSize"], analyser.getNamingTotalSize());
  // The saving is measured against the whole stream, not against the total size of the names.
  EXPECT_DOUBLE_EQ(naming["gain"].get<double>(),
                   (analyser.getNamingTotalSize() - naming["reducedSize"].get<int>()) * 100.0 /
                       analyser.getStreamSize());

  // Amount has no attribute and each Order has one, which gives the range 0 to 1.
  EXPECT_EQ(figures["attributes"]["min"], 0);
  EXPECT_EQ(figures["attributes"]["max"], 1);
  EXPECT_EQ(figures["namespaces"]["prefixes"], json::array({"p"}));
  EXPECT_EQ(figures["content"]["emptyElements"], 1);
  EXPECT_EQ(figures["correlation"]["topmost"], "12.50");
  EXPECT_EQ(figures["spacing"]["indentation"], analyser.getIndentation());

  // The cumulated gain adds the three savings.
  const json& gain = figures["gain"];
  // Compares the parts within the JSON itself, so the sum holds whatever the single savings are.
  EXPECT_EQ(gain["bytes"].get<int>(),
            gain["namingBytes"].get<int>() + gain["patternBytes"].get<int>() + gain["indentationBytes"].get<int>());
  EXPECT_EQ(gain["newSize"].get<int>(), analyser.getStreamSize() - gain["bytes"].get<int>());
}

TEST(JsonReport, NotAvailableFiguresAndUnsetMinimumsAreNull) {
  // No attribute, no text: the content minimum keeps its reset value; after
  // a parse error the attribute pass never ran either.
  const json bare = figuresOf("<a><b/></a>");
  // Zero is a real minimum here: the elements were examined and have no attributes. Null is kept
  // for a figure that was never set.
  EXPECT_EQ(bare["attributes"]["min"], 0);
  EXPECT_TRUE(bare["content"]["min"].is_null());
  EXPECT_TRUE(figuresOf("<a><b></a>")["attributes"]["min"].is_null());
  EXPECT_TRUE(bare["content"]["emptyAttributeShare"].is_null());
  EXPECT_TRUE(bare["namespaces"]["ratio"].is_null());
  // Lists stay arrays when they are empty, so a reader can loop over them without a null check.
  EXPECT_EQ(bare["namespaces"]["prefixes"], json::array());
  EXPECT_TRUE(bare["correlation"]["topmost"].is_null());
  EXPECT_TRUE(bare["content"]["multiplePartsVerdict"].is_null());

  // An empty input: nothing to divide by.
  const json empty = figuresOf("", "failed: no element found at line 1");
  // The caller's status text must pass through unchanged.
  EXPECT_EQ(empty["status"], "failed: no element found at line 1");
  EXPECT_EQ(empty["stream"]["size"], 0);
  EXPECT_EQ(empty["depth"]["chart"]["values"], json::array());
  EXPECT_TRUE(empty["naming"]["gain"].is_null());
  EXPECT_TRUE(empty["pattern"]["gain"].is_null());
  EXPECT_TRUE(empty["gain"]["percent"].is_null());
  EXPECT_TRUE(empty["gain"]["factor"].is_null());
  EXPECT_TRUE(empty["spacing"]["indentationGain"].is_null());
}

TEST(JsonReport, SinglePatternIsDumpedAsThePageShowsIt) {
  // The three i elements differ only in their numbers, so they fall into one pattern in which each
  // value is replaced by its kind. The dump holds one string per line, and the nested v is
  // indented one space deeper than i.
  const json figures = figuresOf("<r><i n=\"1\"><v>1</v></i><i n=\"2\"><v>2</v></i><i n=\"3\"><v>3</v></i></r>");
  ASSERT_EQ(figures["pattern"]["distinct"], 1);
  EXPECT_EQ(figures["pattern"]["dump"], json::array({"  <i n(=number)>", "   <v(=number)>"}))
      << figures["pattern"].dump();
}

TEST(JsonReport, TextsAreUtf8) {
  // Names and values stay as the parser gave them (a euro sign too); a file
  // name that is no UTF-8 is read as single-byte text.
  CAppLogic analyser;
  std::string xml = "<r>";
  // The value with the euro sign is added twice and b once, which makes it the topmost content
  // value checked below.
  for (const char* value : {"a\xe2\x82\xac", "a\xe2\x82\xac", "b"})
    xml += std::string("<caf\xc3\xa9>") + value + "</caf\xc3\xa9>";
  analyseDocument(analyser, xml + "</r>");
  // The byte E9 followed by j is not valid UTF-8, so the name is converted byte by byte: E9
  // becomes C3 A9 and E0 becomes C3 A0.
  const json figures = json::parse(formatJsonReport(analyser, "d\xe9j\xe0.xml", "analysed"));
  EXPECT_EQ(figures["input"], "d\xc3\xa9j\xc3\xa0.xml");
  EXPECT_EQ(figures["depth"]["levels"][1]["listed"], json::array({"caf\xc3\xa9"}));
  EXPECT_EQ(figures["correlation"]["topmost"], "a\xe2\x82\xac");
  // This name is valid UTF-8 already and must not be converted again, which would turn the two
  // bytes of its last letter into four.
  const json sameName = json::parse(formatJsonReport(analyser, "caf\xc3\xa9.xml", "analysed"));
  EXPECT_EQ(sameName["input"], "caf\xc3\xa9.xml");
}

TEST(JsonReport, FileGoesBesideTheReport) {
  // The .stats.html ending is exchanged and the directory part kept; a name without that ending
  // gets .stats.json appended.
  const struct {
    const char* report;
    const char* json;
  } cases[] = {
      {"orders.stats.html", "orders.stats.json"},
      {"dir/a.b.stats.html", "dir/a.b.stats.json"},
      {"odd", "odd.stats.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonPathBeside(c.report), c.json) << c.report;

  testing_support::TempDir dir;
  CAppLogic analyser;
  analyseDocument(analyser, "<a/>");
  std::string failure;
  const std::string path = dir.path() + "/a.stats.json";
  ASSERT_EQ(writeJsonReport(analyser, "a.xml", "analysed", path, failure), 1) << failure;
  EXPECT_EQ(json::parse(testing_support::readFile(path))["stream"]["elements"], 1);
  // The parent directory does not exist, so the writer must return 0 and say why in `failure`.
  EXPECT_EQ(writeJsonReport(analyser, "a.xml", "analysed", dir.path() + "/missing/a.stats.json", failure), 0);
  EXPECT_NE(failure.find("cannot write"), std::string::npos) << failure;
}

}  // namespace
