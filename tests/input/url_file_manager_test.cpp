// CXmlUrlFileManager against real servers on the loopback address, started
// here and stopped afterwards: Python's http.server, pyftpdlib, and a small
// misbehaving HTTP server of our own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "input/file_manager.h"
#include "input/interrupt.h"
#include "input/url_file_manager.h"
#include "input/url_test_servers.h"

namespace {

using quarvel_test::deletedFiles;
using quarvel_test::ServerProcess;

// What a manager delivered before it stopped.
struct Drained {
  std::string bytes;
  std::vector<int> pieces;
  int lastResult = 1;  // result of the read that ended it
  bool terminated = true;  // every piece had a zero byte behind it
};

// Reads in chunks of 1024 bytes into a buffer with the spare byte behind.
Drained drain(CXmlFileManager& manager) {
  Drained out;
  char buffer[1025];
  for (;;) {
    int count = -1;
    std::memset(buffer, 'x', sizeof buffer);
    out.lastResult = manager.Read(buffer, 1024, count);
    if (out.lastResult == 0 || count == 0) return out;
    out.pieces.push_back(count);
    out.bytes.append(buffer, count);
    if (count > 1024 || buffer[count] != '\0') out.terminated = false;
  }
}

class UrlFileManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_document = quarvel_test::sampleDocument();
    s_root = quarvel_test::serveDirectory(s_document);
    s_http = quarvel_test::startHttpServer(s_root);
    s_ftp = quarvel_test::startFtpServer(s_root);
    s_odd = quarvel_test::startOddHttpServer(s_root / "doc.xml");
    s_trickle = quarvel_test::startTrickleHttpServer(s_root / "doc.xml", 50, 2);
  }
  static void TearDownTestSuite() {
    s_http.reset();
    s_ftp.reset();
    s_odd.reset();
    s_trickle.reset();
    std::filesystem::remove_all(s_root);
  }
  void SetUp() override { setResourceError(0); }
  void TearDown() override { setInterruptRequestedForTests(false); }

  static std::string s_document;
  static std::filesystem::path s_root;
  static std::unique_ptr<ServerProcess> s_http, s_ftp, s_odd, s_trickle;
};

std::string UrlFileManagerTest::s_document;
std::filesystem::path UrlFileManagerTest::s_root;
std::unique_ptr<ServerProcess> UrlFileManagerTest::s_http, UrlFileManagerTest::s_ftp,
    UrlFileManagerTest::s_odd, UrlFileManagerTest::s_trickle;

TEST_F(UrlFileManagerTest, OpenWithoutNameFails) {
  CXmlUrlFileManager manager;
  EXPECT_EQ(manager.Open(nullptr), 0);
  EXPECT_EQ(manager.Open(""), 0);
}

// The whole document arrives in order, in terminated chunks of exactly the
// capacity but the last, then count 0 with success; also through a redirect
// and when the body comes in many small pieces.
TEST_F(UrlFileManagerTest, DeliversTheWholeDocument) {
  REQUIRE_SERVER(s_http);
  REQUIRE_SERVER(s_ftp);
  REQUIRE_SERVER(s_trickle);
  ASSERT_EQ(s_document.size(), 3000u);
  const std::string cases[] = {
      s_http->url("/doc.xml"),
      s_http->url("/sub"),  // 301 to /sub/, which serves sub/index.html
      s_ftp->url("/doc.xml"),
      s_trickle->url("/doc.xml"),
  };
  for (const auto& url : cases) {
    SCOPED_TRACE(url);
    CXmlUrlFileManager manager;
    ASSERT_EQ(manager.Open(url.c_str()), 1);
    Drained got = drain(manager);
    EXPECT_EQ(got.lastResult, 1) << manager.getErrorText();
    EXPECT_EQ(got.bytes, s_document);
    EXPECT_TRUE(got.terminated);
    EXPECT_EQ(got.pieces, (std::vector<int>{1024, 1024, 952}));
    int count = -1;
    char buffer[16];
    EXPECT_EQ(manager.Read(buffer, sizeof buffer - 1, count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(getResourceError(), 0);
  }
}

// A failed transfer delivers what arrived, then fails the next read.
TEST_F(UrlFileManagerTest, FailedTransferFailsAfterTheBytesThatArrived) {
  REQUIRE_SERVER(s_http);
  REQUIRE_SERVER(s_ftp);
  REQUIRE_SERVER(s_odd);
  struct Case {
    std::string url;
    std::string delivered;
    std::string reasonMentions;  // what tells this failure from a lookalike
  } cases[] = {
      {s_http->url("/missing.xml"), "", "404"},
      {s_ftp->url("/missing.xml"), "", ""},
      {"http://127.0.0.1:" + std::to_string(quarvel_test::refusedPort()) + "/doc.xml", "", ""},
      {s_odd->url("/cut"), s_document.substr(0, quarvel_test::kOddBodyBytes), ""},
      // Only http, https, ftp and ftps, for the first request and for every redirect.
      {"file:///etc/passwd", "", "file"},
      {s_odd->url("/to-file"), "", "file"},
      {s_odd->url("/to-dict"), "", "dict"},
      {s_odd->url("/loop"), "", "(10)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    setResourceError(0);
    auto started = std::chrono::steady_clock::now();
    CXmlUrlFileManager manager;
    ASSERT_EQ(manager.Open(c.url.c_str()), 1);
    Drained got = drain(manager);
    EXPECT_EQ(got.lastResult, 0);
    EXPECT_EQ(got.bytes, c.delivered);
    EXPECT_EQ(getResourceError(), 4004);
    EXPECT_EQ(manager.getErrorText().rfind("transfer failed: ", 0), 0u) << manager.getErrorText();
    EXPECT_GT(manager.getErrorText().size(), std::string("transfer failed: ").size());
    EXPECT_NE(manager.getErrorText().find(c.reasonMentions), std::string::npos)
        << manager.getErrorText();
    int count = -1;
    char buffer[16];
    EXPECT_EQ(manager.Read(buffer, sizeof buffer - 1, count), 0) << "the failure is not forgotten";
    // Generous: none of these may wait for a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  }
}

// Ctrl-C while Read waits for bytes that do not come ends the read as a
// failed transfer: count 0 with success would claim a complete document.
TEST_F(UrlFileManagerTest, CancelWhileWaitingFailsTheRead) {
  REQUIRE_SERVER(s_odd);
  CXmlUrlFileManager manager;
  ASSERT_EQ(manager.Open(s_odd->url("/hold").c_str()), 1);
  // Chunks that the held body fills exactly, so that no read waits for more.
  constexpr int kChunk = quarvel_test::kOddBodyBytes / 2;
  std::string bytes;
  char buffer[kChunk + 1];
  int count = 0;
  while (bytes.size() < quarvel_test::kOddBodyBytes) {
    ASSERT_EQ(manager.Read(buffer, kChunk, count), 1) << manager.getErrorText();
    ASSERT_EQ(count, kChunk);
    bytes.append(buffer, count);
  }
  EXPECT_EQ(bytes, s_document.substr(0, quarvel_test::kOddBodyBytes));
  EXPECT_EQ(manager.isCancelled(), 0);

  setInterruptRequestedForTests(true);
  EXPECT_EQ(manager.Read(buffer, kChunk, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(manager.isCancelled(), 1);
  EXPECT_EQ(getResourceError(), 4004);
  EXPECT_EQ(manager.getErrorText(), "transfer cancelled");
}

// The temporary file is gone once the manager is destroyed, whether the
// transfer was read to its end or was still running.
TEST_F(UrlFileManagerTest, TemporaryFileGoesWithTheManager) {
  REQUIRE_SERVER(s_http);
  REQUIRE_SERVER(s_odd);
  struct Case {
    std::string url;
    bool readToEnd;
  } cases[] = {
      {s_http->url("/doc.xml"), true},
      {s_odd->url("/hold"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto before = deletedFiles();
    {
      CXmlUrlFileManager manager;
      ASSERT_EQ(manager.Open(c.url.c_str()), 1);
      char buffer[1025];
      int count = 0;
      ASSERT_EQ(manager.Read(buffer, 1024, count), 1);
      ASSERT_GT(count, 0);
      if (c.readToEnd) {
        EXPECT_EQ(drain(manager).lastResult, 1);
      }
      EXPECT_EQ(deletedFiles().size(), before.size() + 1) << "the temporary file is open";
    }
    EXPECT_EQ(deletedFiles(), before);
  }
}

}  // namespace
