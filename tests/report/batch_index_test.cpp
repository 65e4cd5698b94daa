// The batch index: statuses, totals, rows in batch order with their links,
// and the files it replaces only when complete.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analyser/app_logic.h"
#include "report/batch_index.h"
#include "support/test_support.h"

using nlohmann::json;

namespace {

// The message "why" reaches the status only behind "failed: ". Bytes read soften just the read
// error: 4001 with 10 bytes gives "portion only", with 0 bytes a failure, while 4000 and 5003 fail
// despite their 10 bytes.
TEST(BatchIndex, StatusOfAnInput) {
  const struct {
    bool processed;
    int32_t lastError;
    int64_t size;
    bool full;
    const char* status;
  } cases[] = {
      {true, 0, 10, true, "analysed"},
      {true, 0, 10, false, "portion only"},             // cancelled
      {false, 4001, 10, false, "portion only"},         // read failed after some bytes
      {false, 4001, 0, false, "failed: why"},           // nothing read
      {false, 5003, 10, true, "failed: why"},           // parse error, also on a stream read whole
      {false, 4000, 10, false, "failed: why"},          // out of memory
  };
  for (const auto& c : cases)
    EXPECT_EQ(inputStatus(c.processed, c.lastError, c.size, c.full, "why"), c.status)
        << c.processed << " " << c.lastError << " " << c.size;
}

TEST(BatchIndex, FiguresOfAnInput) {
  // One analyser takes both documents, so the second half also checks that no gain or saving of
  // the first survives a failed parse.
  CAppLogic analyser;
  testing_support::analyseDocument(analyser, "<r>\n  <i a=\"1\"><v>1</v></i>\n  <i a=\"2\"><v>2</v></i>\n</r>\n");
  const CInputFigures f = collectInputFigures(analyser);
  EXPECT_EQ(f.streamSize, analyser.getStreamSize());
  // One r, two i and two v make 5 elements; r/i/v is the deepest path, hence 3.
  EXPECT_EQ(f.elements, 5);
  EXPECT_EQ(f.attributes, 2);
  EXPECT_EQ(f.depthMax, 3);
  EXPECT_EQ(f.patterns, analyser.getDistinctPatterns());
  EXPECT_EQ(f.indentationSaved, analyser.getIndentation());
  // The gains are optionals, so this must stop the test before one is dereferenced.
  ASSERT_TRUE(f.namingGain && f.indentationGain && f.cumulatedGain);
  EXPECT_DOUBLE_EQ(*f.indentationGain, analyser.getIndentation() * 100.0 / analyser.getStreamSize());
  EXPECT_GE(f.cumulatedSaved, f.namingSaved + f.indentationSaved);

  // An error at the first byte: no stream, no gain, nothing saved.
  testing_support::analyseDocument(analyser, "\x01<a/>");
  const CInputFigures none = collectInputFigures(analyser);
  EXPECT_FALSE(none.namingGain || none.indentationGain || none.cumulatedGain);
  EXPECT_EQ(none.namingSaved + none.indentationSaved + none.cumulatedSaved, 0);
}

// The figures are set by position, so their order must follow the struct. The last three are bytes
// saved and the three before them the matching percentages of the size: 200 of 1000 is 20.0, 150
// of 500 is 30.0. The failed input has no report path and no naming gain, yet still carries
// figures.
std::vector<CInputResult> sampleBatch() {
  CInputResult first{"b & c.xml", "in/b & c.stats.html", "", "analysed", {}};
  first.figures = {1000, 10, 4, 3, 1, 20.0, 10.0, 40.0, 200, 100, 400};
  CInputResult second{"a.xml", "", "", "failed: no element found at line 1", {}};
  second.figures = {500, 2, 0, 5, 0, std::nullopt, 2.0, 30.0, 0, 10, 150};
  return {first, second};
}

TEST(BatchIndex, TotalsAddCountsAndTakeGainsOverAllBytes) {
  const json index = json::parse(formatIndexJson(sampleBatch()));
  EXPECT_EQ(index["format"], "quarvel-index");
  const json& totals = index["totals"];
  EXPECT_EQ(totals["inputs"], 2);
  EXPECT_EQ(totals["analysed"], 1);
  EXPECT_EQ(totals["failed"], 1);
  EXPECT_EQ(totals["streamSize"], 1500);
  EXPECT_EQ(totals["elements"], 12);
  // The larger depth, 5, and not the sum 8; it comes from the failed input, which counts in the
  // totals too.
  EXPECT_EQ(totals["depthMax"], 5);
  EXPECT_DOUBLE_EQ(totals["namingGain"].get<double>(), 200 * 100.0 / 1500);
  EXPECT_DOUBLE_EQ(totals["indentationGain"].get<double>(), 110 * 100.0 / 1500);
  // Averaging the two percentages, 40 and 30, would give 35; the bytes give 550 of 1500, about
  // 36.67.
  EXPECT_DOUBLE_EQ(totals["cumulatedGain"].get<double>(), 550 * 100.0 / 1500);

  ASSERT_EQ(index["inputs"].size(), 2u);
  EXPECT_EQ(index["inputs"][0]["input"], "b & c.xml");
  // On a const json, operator[] requires the key to exist, so an empty report path and an absent
  // gain must be written as explicit nulls, not left out.
  EXPECT_EQ(index["inputs"][1]["report"], nullptr);
  EXPECT_EQ(index["inputs"][1]["namingGain"], nullptr);

  // With no inputs there are no bytes to divide by, so the gain is null while the count is 0.
  const json none = json::parse(formatIndexJson({}));
  EXPECT_EQ(none["totals"]["inputs"], 0);
  EXPECT_EQ(none["totals"]["cumulatedGain"], nullptr);
}

TEST(BatchIndex, PageRowsFollowTheBatchUnderTheTotals) {
  const std::string page = formatIndexPage(sampleBatch());
  const std::size_t totals = page.find("<tr class=\"totals\">");
  // The input named b comes before a.xml, so sorting the rows by name would fail here.
  const std::size_t first = page.find("<tr data-order=\"0\"><td>b &amp; c.xml</td>");
  const std::size_t second = page.find("<tr data-order=\"1\"><td>a.xml</td><td>none</td>");
  // npos is the largest size_t, so without these checks a missing row would still pass as coming
  // later.
  ASSERT_NE(totals, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(totals, first);
  EXPECT_LT(first, second);
  // The link is a relative URL: a blank or "&" never ends or splits it.
  EXPECT_NE(page.find("<a href=\"in/b%20%26%20c.stats.html\">in/b &amp; c.stats.html</a>"), std::string::npos);
  // An absent gain keeps its cell, with an empty data-value; a present one holds the bare number
  // there and shows two decimals.
  EXPECT_NE(page.find("<td class=\"number\" data-value=\"\">N/A</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"number\" data-value=\"20\">20.00%</td>"), std::string::npos);
  EXPECT_NE(page.find("class=\"failed\">failed: no element found at line 1</td>"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos) << "the page loads nothing";
}

TEST(BatchIndex, WritesOnlyTheFilesAskedFor) {
  testing_support::TempDir dir;
  std::string failure;
  // The first flag asks for the page and the second for the JSON; the result is 1 on success and 0
  // on failure.
  ASSERT_EQ(writeBatchIndex(sampleBatch(), dir.path(), false, true, false, failure), 1) << failure;
  EXPECT_FALSE(testing_support::fileExists(dir.path() + "/quarvel-index.html"));
  EXPECT_EQ(json::parse(testing_support::readFile(dir.path() + "/quarvel-index.json"))["inputs"].size(), 2u);

  // An index that cannot be written keeps the earlier one.
  EXPECT_EQ(writeBatchIndex({}, dir.path() + "/missing", true, true, false, failure), 0);
  // Both names are expected, so failing to write the page must not keep the JSON from being tried
  // and reported.
  EXPECT_NE(failure.find("quarvel-index.html"), std::string::npos) << failure;
  EXPECT_NE(failure.find("quarvel-index.json"), std::string::npos) << failure;
}

}  // namespace
