// Which file an input's report goes to.
#include <gtest/gtest.h>

#include <string>

#include "input/input_name.h"
#include "report/report_name.h"

namespace {

TEST(ReportName, LocalNamesLoseTheirLastDotPart) {
  struct Case {
    const char* input;
    const char* report;
  } cases[] = {
      {"a.b.xml", "a.b.stats.html"},
      {"data", "data.stats.html"},
      {"orders.xml", "orders.stats.html"},
      {"orders.old.xml", "orders.old.stats.html"},
      {"sub/dir/orders.xml", "sub/dir/orders.stats.html"},
      {"/abs/path/file.XML", "/abs/path/file.stats.html"},
      // The last "." of the whole name counts, wherever it stands.
      {"dir.v2/data", "dir.stats.html"},
      {"trailing.", "trailing.stats.html"},
      {"a&b.xml", "a&b.stats.html"},
      // Not URLs: too short, or another scheme.
      {"http://", "http://.stats.html"},
      {"ftp://a", "ftp://a.stats.html"},
      {"https://host/x.xml", "https://host/x.stats.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportFileName(c.input), c.report) << c.input;
}

TEST(ReportName, UrlReportsAreNamedAfterTheirLastPathSegmentInTheWorkingDirectory) {
  struct Case {
    const char* input;
    const char* report;
  } cases[] = {
      {"http://host/feeds/data.xml?x=1", "data.stats.html"},
      {"http://host/feeds/data.xml#part", "data.stats.html"},
      {"HTTP://Host/feeds/Data.Old.xml", "Data.Old.stats.html"},
      {"Ftp://files.example.org/pub/list.xml", "list.stats.html"},
      {"http://host/feeds/", "feeds.stats.html"},
      {"http://host/a%20b%2Fc.xml", "a_b_c.stats.html"},
      {"http://host/caf\xe9.xml", "caf_.stats.html"},
      // No path segment: the host names the report.
      {"http://example.org", "example.org.stats.html"},
      {"http://example.org/", "example.org.stats.html"},
      {"http://example.org?q=1", "example.org.stats.html"},
      {"ftp://user:secret@files.example.org:2121/", "files.example.org.stats.html"},
      {"http://x", "x.stats.html"},
      {"http://[::1]:8080/", "___1_.stats.html"},
      {"http:///", "url.stats.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportFileName(c.input), c.report) << c.input;
}

TEST(ReportName, UrlNamesAreRecognisedAsTheResourceManagersDo) {
  EXPECT_TRUE(isUrlInputName("http://x"));
  EXPECT_TRUE(isUrlInputName("HtTp://host/"));
  EXPECT_TRUE(isUrlInputName("ftp://ab"));
  EXPECT_FALSE(isUrlInputName("http://"));
  EXPECT_FALSE(isUrlInputName("ftp://a"));
  EXPECT_FALSE(isUrlInputName("https://host/"));
  EXPECT_FALSE(isUrlInputName("data.xml"));
}

}  // namespace
