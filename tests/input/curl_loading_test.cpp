// libcurl is opened by the program at its first URL input: runs that read
// only local files and standard input never load it, and a libcurl that
// cannot be loaded fails the URL inputs alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

using testing_support::fileExists;
using testing_support::RunSetup;
using testing_support::runQuarvel;
using testing_support::TempDir;

namespace {

// Nothing listens on port 1 of the loopback address: a URL there fails at
// once, after libcurl was loaded.
const std::string kHttpsUrl = "https://127.0.0.1:1/doc.xml";
const std::string kFtpUrl = "FTP://127.0.0.1:1/feed.xml";

// The libraries the dynamic linker loaded for the run, as LD_DEBUG=files
// lists them on standard error (a "file=NAME" entry each).
bool loadedLibcurl(const std::string& err) { return err.find("file=libcurl") != std::string::npos; }

TEST(CurlLoading, LocalRunsNeverLoadLibcurl) {
  TempDir dir;
  dir.write("a.xml", "<a><b/></a>");
  const RunSetup traced{"<s/>", {"LD_DEBUG=files"}};
  const auto local = runQuarvel({"a.xml", "-"}, dir.path(), traced);
  EXPECT_EQ(local.status, 0) << local.err;
  EXPECT_FALSE(loadedLibcurl(local.err)) << local.err;
  EXPECT_TRUE(fileExists(dir.path() + "/a.stats.html"));
  EXPECT_TRUE(fileExists(dir.path() + "/stdin.stats.html"));

  // The same trace shows it loaded once a URL comes.
  const auto url = runQuarvel({"a.xml", kHttpsUrl}, dir.path(), traced);
  EXPECT_EQ(url.status, 1);
  EXPECT_TRUE(loadedLibcurl(url.err)) << url.err;
}

// Each URL input fails with the reason; the local inputs of the batch, in
// parallel and one at a time, are analysed all the same.
TEST(CurlLoading, UnloadableLibcurlFailsOnlyTheUrlInputs) {
  const struct {
    const char* soname;
    const char* reason;  // what the dynamic linker's message holds
  } cases[] = {
      {"libquarvel-absent.so.0", "libquarvel-absent.so.0: cannot open shared object file"},
      {"libc.so.6", "undefined symbol: curl_"},  // a library, but no libcurl
  };
  for (const auto& c : cases) {
    for (const char* jobs : {"4", "1"}) {
      SCOPED_TRACE(std::string(c.soname) + " -j " + jobs);
      TempDir dir;
      dir.write("a.xml", "<a/>");
      dir.write("b.xml", "<b/>");
      const RunSetup setup{"<s/>", {std::string("QUARVEL_LIBCURL_SONAME=") + c.soname}};
      const auto result = runQuarvel({"-j", jobs, "a.xml", kHttpsUrl, "-", kFtpUrl, "b.xml"}, dir.path(), setup);
      EXPECT_EQ(result.status, 1);
      // One line per URL input, in batch order: the scheme and the reason.
      std::vector<std::string> lines;
      for (size_t at = 0, end; (end = result.err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(result.err.substr(at, end - at));
      ASSERT_EQ(lines.size(), 2u) << result.err;
      const std::string starts[] = {"quarvel: " + kHttpsUrl + ": https inputs need libcurl: ",
                                    "quarvel: " + kFtpUrl + ": ftp inputs need libcurl: "};
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(c.reason, starts[i].size()), std::string::npos) << lines[i];
      }
      for (const char* report : {"a.stats.html", "b.stats.html", "stdin.stats.html", "quarvel-index.html"})
        EXPECT_TRUE(fileExists(dir.path() + "/" + report)) << report;
      EXPECT_FALSE(fileExists(dir.path() + "/doc.stats.html"));
      EXPECT_FALSE(fileExists(dir.path() + "/feed.stats.html"));
    }
  }
}

}  // namespace
