// A URL input analysed end to end by CAppLogic::process, against real
// servers on the loopback address.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "analyser/app_logic.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "input/url_test_servers.h"
#include "support/test_support.h"

namespace {

using quarvel_test::ServerProcess;

// Every figure that must not depend on how the input was cut into pieces
// (the raw scanner's attribute spacing does, so it is left out).
std::map<std::string, double> figures(CAppLogic& logic) {
  return {
      {"stream size", logic.getStreamSize()},
      {"full stream", logic.isFullStream()},
      {"line feeds", logic.getLineFeeds()},
      {"elements", logic.getNbTotalElements()},
      {"attributes", logic.getNbTotalAttributes()},
      {"comments", logic.getNbTotalComments()},
      {"comment bytes", logic.getCommentBytes()},
      {"cdata sections", logic.getNbTotalCDataSections()},
      {"processing instructions", logic.getNbTotalPInstructions()},
      {"depth max", logic.getDepthMax()},
      {"depth mean", logic.getDepthMean()},
      {"patterns", logic.getDistinctPatterns()},
      {"pattern occurrences", logic.getPatternOccurences()},
      {"content min", logic.getContentMin()},
      {"content max", logic.getContentMax()},
      {"duplication max", logic.getContentDuplicationMax()},
      {"indentation", logic.getIndentation()},
      {"naming total size", logic.getNamingTotalSize()},
      {"attributes mean", logic.getAttributesMean()},
      {"content mean", logic.getContentMean()},
      {"multiple parts", logic.getContentMultipleParts()},
      {"pattern size", logic.getPatternSize()},
  };
}

class UrlAnalysisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_document = quarvel_test::sampleDocument();
    s_root = quarvel_test::serveDirectory(s_document);
    // A document that is rejected in its first piece, served by a server
    // that then keeps the transfer open.
    std::string bad = "<r><a></b>" + s_document.substr(10);
    std::ofstream(s_root / "bad.xml", std::ios::binary) << bad;
    s_http = quarvel_test::startHttpServer(s_root);
    s_ftp = quarvel_test::startFtpServer(s_root);
    s_odd = quarvel_test::startOddHttpServer(s_root / "doc.xml");
    s_oddBad = quarvel_test::startOddHttpServer(s_root / "bad.xml");
    s_gzip = quarvel_test::startGzipHttpServer(s_root / "doc.xml");
  }
  static void TearDownTestSuite() {
    s_http.reset();
    s_ftp.reset();
    s_odd.reset();
    s_oddBad.reset();
    s_gzip.reset();
    std::filesystem::remove_all(s_root);
  }
  void SetUp() override { g_nLastError = 0; }

  static std::string s_document;
  static std::filesystem::path s_root;
  static std::unique_ptr<ServerProcess> s_http, s_ftp, s_odd, s_oddBad, s_gzip;
};

std::string UrlAnalysisTest::s_document;
std::filesystem::path UrlAnalysisTest::s_root;
std::unique_ptr<ServerProcess> UrlAnalysisTest::s_http, UrlAnalysisTest::s_ftp,
    UrlAnalysisTest::s_odd, UrlAnalysisTest::s_oddBad, UrlAnalysisTest::s_gzip;

TEST_F(UrlAnalysisTest, RemoteDocumentGivesTheFiguresOfTheLocalFile) {
  REQUIRE_SERVER(s_http);
  REQUIRE_SERVER(s_ftp);
  REQUIRE_SERVER(s_gzip);
  CAppLogic logic;
  ASSERT_EQ(logic.process((s_root / "doc.xml").c_str()), 1);
  const auto local = figures(logic);
  ASSERT_EQ(local.at("stream size"), 3000);
  ASSERT_GT(local.at("elements"), 0);

  for (const auto& url : {s_http->url("/doc.xml"), s_ftp->url("/doc.xml"), s_gzip->url("/doc.xml")}) {
    SCOPED_TRACE(url);
    ASSERT_EQ(logic.process(url.c_str()), 1) << logic.getFailureReason();
    EXPECT_EQ(figures(logic), local);
    EXPECT_STREQ(logic.getInputName(), url.c_str());
  }
}

// A transfer that fails is analysed as far as it went, marked portion only,
// and process fails with the transfer's code.
TEST_F(UrlAnalysisTest, FailedTransferIsPortionOnly) {
  REQUIRE_SERVER(s_http);
  REQUIRE_SERVER(s_odd);
  struct Case {
    std::string url;
    int streamSize;
  } cases[] = {
      {s_http->url("/missing.xml"), 0},
      {s_odd->url("/cut"), static_cast<int>(quarvel_test::kOddBodyBytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    g_nLastError = 0;
    CAppLogic logic;
    EXPECT_EQ(logic.process(c.url.c_str()), 0);
    EXPECT_EQ(g_nLastError, 4004);
    EXPECT_EQ(logic.isFullStream(), 0);
    EXPECT_EQ(logic.getStreamSize(), c.streamSize);
    EXPECT_EQ(logic.getFailureReason().rfind("transfer failed: ", 0), 0u)
        << logic.getFailureReason();
  }
}

// A parse error in the first piece stops the analysis while the transfer
// still runs: the transfer is abandoned and its temporary file removed.
TEST_F(UrlAnalysisTest, EarlyStopLeavesNoTemporaryFile) {
  REQUIRE_SERVER(s_oddBad);
  const auto before = quarvel_test::deletedFiles();
  CAppLogic logic;
  EXPECT_EQ(logic.process(s_oddBad->url("/hold").c_str()), 0);
  EXPECT_EQ(g_nLastError, 5001);
  EXPECT_EQ(quarvel_test::deletedFiles(), before);
}

// Inputs that give not one byte (a URL that now answers 404, a file gone)
// write nothing: the reports and JSON of an earlier run stay as they were,
// and the index rows link to none.
TEST_F(UrlAnalysisTest, InputThatGaveNothingLeavesTheEarlierReport) {
  REQUIRE_SERVER(s_http);
  testing_support::TempDir dir;
  const std::filesystem::path served = s_root / "gone.xml";
  std::ofstream(served, std::ios::binary) << s_document;
  const std::string url = s_http->url("/gone.xml");
  const std::string local = dir.write("local.xml", s_document);
  const std::vector<std::string> arguments = {"--json", url, local};
  const testing_support::RunResult first = testing_support::runQuarvel(arguments, dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  std::map<std::string, std::string> earlier;
  for (const char* name : {"gone.stats.html", "gone.stats.json", "local.stats.html", "local.stats.json"})
    earlier[name] = testing_support::readFile(dir.path() + "/" + name);

  std::filesystem::remove(served);
  std::filesystem::remove(local);
  const testing_support::RunResult second = testing_support::runQuarvel(arguments, dir.path());
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("quarvel: " + url + ": transfer failed: "), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("quarvel: " + local + ": cannot open file: No such file or directory\n"),
            std::string::npos)
      << second.err;
  for (const auto& [name, bytes] : earlier) EXPECT_EQ(testing_support::readFile(dir.path() + "/" + name), bytes) << name;
  const nlohmann::json index = nlohmann::json::parse(testing_support::readFile(dir.path() + "/quarvel-index.json"));
  ASSERT_EQ(index["inputs"].size(), 2u);
  for (const nlohmann::json& row : index["inputs"]) {
    EXPECT_TRUE(row["report"].is_null()) << row.dump();
    EXPECT_TRUE(row["json"].is_null()) << row.dump();
    EXPECT_EQ(row["status"].get<std::string>().rfind("failed: ", 0), 0u) << row.dump();
  }
}

}  // namespace
