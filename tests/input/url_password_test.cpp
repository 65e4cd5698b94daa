// A URL's password never reaches the terminal: not in the failure line of
// any kind of failure, not on the progress line.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "input/url_test_servers.h"
#include "support/test_support.h"

namespace {

using quarvel_test::ServerProcess;
using testing_support::RunSetup;
using testing_support::runQuarvel;
using testing_support::TempDir;

constexpr const char* kSecret = "s3cret";

// The URL with user information added: http://anna:s3cret@127.0.0.1:...
std::string withPassword(const std::string& url) {
  const size_t authority = url.find("://") + 3;
  return url.substr(0, authority) + "anna:" + kSecret + "@" + url.substr(authority);
}
std::string shown(const std::string& url) {
  const size_t authority = url.find("://") + 3;
  return url.substr(0, authority) + "anna:***@" + url.substr(authority);
}

class UrlPasswordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = quarvel_test::serveDirectory(quarvel_test::sampleDocument());
    std::ofstream(s_root / "bad.xml") << "<r><a></b></r>";
    // Large enough for a progress line, not well-formed at its end.
    std::ofstream big(s_root / "big.xml");
    big << "<r>";
    const std::string item(1000, 'x');
    for (int i = 0; i < 17 * 1024; ++i) big << "<i>" << item << "</i>\n";
    big << "</b>";
    big.close();
    s_certificates = quarvel_test::makeTestCertificates(s_root);
    s_http = quarvel_test::startHttpServer(s_root);
    s_odd = quarvel_test::startOddHttpServer(s_root / "doc.xml");
    if (!s_certificates.ca.empty()) s_wrongName = quarvel_test::startHttpsServer(s_root, s_certificates.wrongName);
  }
  static void TearDownTestSuite() {
    s_http.reset();
    s_odd.reset();
    s_wrongName.reset();
    std::filesystem::remove_all(s_root);
  }

  static RunSetup noProxy() {
    RunSetup setup;
    setup.environment = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                         "QUARVEL_CA_BUNDLE=" + s_certificates.ca.string()};
    return setup;
  }

  static std::filesystem::path s_root;
  static quarvel_test::TestCertificates s_certificates;
  static std::unique_ptr<ServerProcess> s_http, s_odd, s_wrongName;
};

std::filesystem::path UrlPasswordTest::s_root;
quarvel_test::TestCertificates UrlPasswordTest::s_certificates;
std::unique_ptr<ServerProcess> UrlPasswordTest::s_http, UrlPasswordTest::s_odd, UrlPasswordTest::s_wrongName;

TEST_F(UrlPasswordTest, FailureLinesShowTheSafeForm) {
  REQUIRE_SERVER(s_http);
  REQUIRE_SERVER(s_odd);
  REQUIRE_SERVER(s_wrongName);
  const std::string cases[] = {
      "http://127.0.0.1:" + std::to_string(quarvel_test::refusedPort()) + "/doc.xml",  // refused
      s_http->url("/missing.xml"),                                                     // 404
      s_http->url("/bad.xml"),                                                         // parse error
      s_odd->url("/cut"),                                                              // cut short
      s_odd->url("/to-file"),                                                          // refused redirect
      s_wrongName->url("/doc.xml"),                                                    // certificate
  };
  for (const std::string& url : cases) {
    TempDir dir;
    auto result = runQuarvel({"-v", withPassword(url)}, dir.path(), noProxy());
    EXPECT_EQ(result.status, 1) << url;
    EXPECT_EQ(result.err.rfind("quarvel: " + shown(url) + ": ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find(kSecret), std::string::npos) << result.err;
  }
  TempDir dir;
  auto fine = runQuarvel({"-v", withPassword(s_http->url("/doc.xml"))}, dir.path(), noProxy());
  EXPECT_EQ(fine.err, "quarvel: " + shown(s_http->url("/doc.xml")) + ": wrote doc.stats.html\n");
}

// Standard error on a pseudo-terminal, so that the progress line is drawn.
TEST_F(UrlPasswordTest, ProgressLineShowsTheSafeForm) {
  REQUIRE_SERVER(s_http);
  TempDir dir;
  const std::string url = withPassword(s_http->url("/big.xml"));
  std::vector<std::string> env = noProxy().environment;
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    for (const std::string& variable : env) {
      const size_t equals = variable.find('=');
      if (equals == std::string::npos)
        unsetenv(variable.c_str());
      else
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
    execl(QUARVEL_BINARY, QUARVEL_BINARY, url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) break;
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the child has gone
    output.append(buffer, static_cast<size_t>(got));
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("\r" + shown(s_http->url("/big.xml")) + "  "), std::string::npos) << output;  // the progress line
  EXPECT_NE(output.find("quarvel: " + shown(s_http->url("/big.xml")) + ": mismatched tag"), std::string::npos)
      << output;
  EXPECT_EQ(output.find(kSecret), std::string::npos) << output;
}

}  // namespace
