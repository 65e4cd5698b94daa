// The size a download announces: known once the body arrives when the server
// states it (HTTP Content-Length, also behind a redirect; FTP SIZE), -1 when
// it does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "input/unsized_server.h"
#include "input/url_file_manager.h"
#include "input/url_test_servers.h"

namespace {

using quarvel_test::ServerProcess;

TEST(UrlExpectedSizeTest, AnnouncedSizeOnceTheBodyArrives) {
  const std::string document = quarvel_test::sampleDocument();
  const struct Served {
    std::filesystem::path root;
    ~Served() { std::filesystem::remove_all(root); }
  } served{quarvel_test::serveDirectory(document)};
  const std::filesystem::path& root = served.root;
  std::unique_ptr<ServerProcess> http = quarvel_test::startHttpServer(root);
  std::unique_ptr<ServerProcess> ftp = quarvel_test::startFtpServer(root);
  std::unique_ptr<ServerProcess> unsized = quarvel_test::startUnsizedHttpServer(root / "doc.xml");
  std::unique_ptr<ServerProcess> gzip = quarvel_test::startGzipHttpServer(root / "doc.xml");
  REQUIRE_SERVER(http);
  REQUIRE_SERVER(ftp);
  REQUIRE_SERVER(unsized);
  REQUIRE_SERVER(gzip);

  const int64_t size = static_cast<int64_t>(document.size());
  const struct {
    std::string url;
    int64_t expected;
  } cases[] = {
      {http->url("/doc.xml"), size},
      {http->url("/sub"), size},  // 301 to /sub/: the size of the page it leads to
      {ftp->url("/doc.xml"), size},
      {unsized->url("/doc.xml"), -1},
      {gzip->url("/doc.xml"), -1},  // the compressed length is not what the reader gets
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    CXmlUrlFileManager manager;
    EXPECT_EQ(manager.getExpectedSize(), -1);
    ASSERT_EQ(manager.Open(c.url.c_str()), 1);
    char buffer[1024];
    int count = 0;
    std::string got;
    while (manager.Read(buffer, sizeof buffer - 1, count) == 1 && count > 0) {
      got.append(buffer, count);
      EXPECT_EQ(manager.getExpectedSize(), c.expected);
    }
    EXPECT_EQ(got, document) << manager.getErrorText();
    EXPECT_EQ(manager.getExpectedSize(), c.expected);
  }
}

}  // namespace
