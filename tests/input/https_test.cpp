// https through the program, against local TLS servers whose certificates
// the test makes, and proxies taken from the environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "input/url_test_servers.h"
#include "support/test_support.h"

namespace {

using quarvel_test::ServerProcess;
using testing_support::readFile;
using testing_support::RunSetup;
using testing_support::runQuarvel;
using testing_support::TempDir;

// Nothing from the machine's own proxy settings may interfere.
const std::vector<std::string> kNoProxies = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "FTP_PROXY",
                                             "all_proxy",  "ALL_PROXY",   "no_proxy",    "NO_PROXY"};

class HttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = quarvel_test::serveDirectory(quarvel_test::sampleDocument());
    s_certificates = quarvel_test::makeTestCertificates(s_root);
    if (s_certificates.ca.empty()) return;
    s_https = quarvel_test::startHttpsServer(s_root, s_certificates.server);
    s_wrongName = quarvel_test::startHttpsServer(s_root, s_certificates.wrongName);
    s_http = quarvel_test::startHttpServer(s_root);
    if (s_https) s_redirect = quarvel_test::startOddHttpServer(s_root / "doc.xml", portOf(*s_https));
  }
  static void TearDownTestSuite() {
    s_https.reset();
    s_wrongName.reset();
    s_http.reset();
    s_redirect.reset();
    std::filesystem::remove_all(s_root);
  }
  static int portOf(const ServerProcess& server) {
    const std::string url = server.url("");
    return std::stoi(url.substr(url.rfind(':') + 1));
  }

  // A run that trusts the test CA, with no proxy unless one is added.
  static RunSetup trusting() {
    RunSetup setup;
    setup.environment = kNoProxies;
    setup.environment.push_back("QUARVEL_CA_BUNDLE=" + s_certificates.ca.string());
    return setup;
  }

  // The report of the local file, from its figures on.
  static std::string localFigures() {
    TempDir dir;
    std::filesystem::copy_file(s_root / "doc.xml", dir.path() + "/doc.xml");
    EXPECT_EQ(runQuarvel({"doc.xml"}, dir.path()).status, 0);
    return figuresOf(readFile(dir.path() + "/doc.stats.html"));
  }
  static std::string figuresOf(const std::string& html) { return html.substr(html.find("</b></p>")); }

  static std::filesystem::path s_root;
  static quarvel_test::TestCertificates s_certificates;
  static std::unique_ptr<ServerProcess> s_https, s_wrongName, s_http, s_redirect;
};

std::filesystem::path HttpsTest::s_root;
quarvel_test::TestCertificates HttpsTest::s_certificates;
std::unique_ptr<ServerProcess> HttpsTest::s_https, HttpsTest::s_wrongName, HttpsTest::s_http,
    HttpsTest::s_redirect;

TEST_F(HttpsTest, TrustedCertificateGivesTheFiguresOfTheLocalFile) {
  REQUIRE_SERVER(s_https);
  REQUIRE_SERVER(s_redirect);
  const std::string expected = localFigures();
  // Directly, and through a redirect from http.
  for (const std::string& url : {s_https->url("/doc.xml"), s_redirect->url("/to-https")}) {
    TempDir dir;
    auto result = runQuarvel({"-v", url}, dir.path(), trusting());
    EXPECT_EQ(result.status, 0) << url << "\n" << result.err;
    const std::string report = url.find("to-https") != std::string::npos ? "/to-https.stats.html" : "/doc.stats.html";
    EXPECT_EQ(result.err, "quarvel: " + url + ": wrote " + report.substr(1) + "\n");
    EXPECT_EQ(figuresOf(readFile(dir.path() + report)), expected) << url;
  }
}

// Verification is always on: a certificate for another name, or one that
// the CAs trusted do not sign, fails the input with libcurl's reason.
TEST_F(HttpsTest, UntrustedCertificatesFail) {
  REQUIRE_SERVER(s_https);
  REQUIRE_SERVER(s_wrongName);
  RunSetup systemStore;
  systemStore.environment = kNoProxies;
  systemStore.environment.push_back("QUARVEL_CA_BUNDLE");
  struct Case {
    std::string url;
    RunSetup setup;
    std::string reasonMentions;
  } cases[] = {
      {s_wrongName->url("/doc.xml"), trusting(), "127.0.0.1"},
      {s_https->url("/doc.xml"), systemStore, "certificate"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto result = runQuarvel({c.url}, dir.path(), c.setup);
    EXPECT_EQ(result.status, 1) << c.url;
    const std::string prefix = "quarvel: " + c.url + ": transfer failed: ";
    EXPECT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.reasonMentions, prefix.size()), std::string::npos) << result.err;
  }
}

// The proxy of the environment carries both kinds of request.
TEST_F(HttpsTest, ProxiesComeFromTheEnvironment) {
  REQUIRE_SERVER(s_https);
  REQUIRE_SERVER(s_http);
  TempDir logs;
  const std::filesystem::path log = logs.path() + "/requests.txt";
  auto proxy = quarvel_test::startProxy(log);
  REQUIRE_SERVER(proxy);
  const std::string expected = localFigures();
  struct Case {
    std::string url;
    std::string variable;
    std::string requestLine;
  } cases[] = {
      {s_https->url("/doc.xml"), "https_proxy", "CONNECT 127.0.0.1:" + std::to_string(portOf(*s_https))},
      {s_http->url("/doc.xml"), "http_proxy", "GET " + s_http->url("/doc.xml")},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    TempDir dir;
    RunSetup setup = trusting();
    setup.environment.push_back(c.variable + "=" + proxy->url(""));
    auto result = runQuarvel({c.url}, dir.path(), setup);
    EXPECT_EQ(result.status, 0) << c.url << "\n" << result.err;
    EXPECT_EQ(figuresOf(readFile(dir.path() + "/doc.stats.html")), expected) << c.url;
    EXPECT_EQ(readFile(log.string()).rfind(c.requestLine, 0), 0u) << readFile(log.string());
  }
  // no_proxy is honoured too.
  std::filesystem::remove(log);
  TempDir dir;
  RunSetup bypass = trusting();
  bypass.environment.push_back("http_proxy=" + proxy->url(""));
  bypass.environment.push_back("no_proxy=127.0.0.1");
  EXPECT_EQ(runQuarvel({s_http->url("/doc.xml")}, dir.path(), bypass).status, 0);
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
