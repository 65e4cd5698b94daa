// Which file an input's report goes to.
#include <gtest/gtest.h>

#include <string>

#include <filesystem>

#include "input/input_name.h"
#include "report/report_name.h"
#include "support/test_support.h"

namespace {

TEST(ReportName, LocalNamesLoseTheExtensionOfTheirLastSegment) {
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
      {"trailing.", "trailing.stats.html"},
      {"a&b.xml", "a&b.stats.html"},
      // Only the last segment is cut, and only at a dot after its first
      // character: the report stays in the input's directory.
      {"proj.v2/data", "proj.v2/data.stats.html"},
      {"./plain", "./plain.stats.html"},
      {"../plainfile", "../plainfile.stats.html"},
      {".hidden", ".hidden.stats.html"},
      {"dir/.hidden.xml", "dir/.hidden.stats.html"},
      {"data/", "data.stats.html"},
      {"-", "stdin.stats.html"},
      {"./-", "./-.stats.html"},
      // A compression suffix goes with the extension, by the same rule.
      {"a.xml.gz", "a.stats.html"},
      {"dir/b.XML.BZ2", "dir/b.stats.html"},
      {"c.xml.xz", "c.stats.html"},
      {"d.xml.Zst", "d.stats.html"},
      {"e.gz", "e.stats.html"},
      {"f.tar.gz", "f.stats.html"},
      {"g.xml.lz", "g.xml.stats.html"},  // not a format that is decoded
      {".gz", ".gz.stats.html"},
      {"dir/.xml.gz", "dir/.xml.stats.html"},
      {"a.gz/data", "a.gz/data.stats.html"},
      // Not URLs: too short, or another scheme.
      {"http://", "http:.stats.html"},  // the directory "http:"
      {"ftp://a", "ftp://a.stats.html"},
      {"gopher://host/x.xml", "gopher://host/x.stats.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportFileName(c.input), c.report) << c.input;
}

TEST(ReportName, OutputDirectoryTakesTheLastSegment) {
  struct Case {
    const char* input;
    const char* directory;
    const char* report;
  } cases[] = {
      {"sub/dir/orders.xml", "out", "out/orders.stats.html"},
      {"/abs/a.b.xml", "out/", "out/a.b.stats.html"},
      {"proj.v2/data", "/r", "/r/data.stats.html"},
      {"-", "out", "out/stdin.stats.html"},
      {"https://host/feeds/data.xml", "out", "out/data.stats.html"},
      {"sub/x.xml", "", "sub/x.stats.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportPathFor(c.input, c.directory), c.report) << c.input;
}

// Paths are assigned in batch order on the resolved directory; a taken
// path moves to the first free NAME-N.stats.html.
TEST(ReportName, CollisionsAreAssignedInBatchOrder) {
  testing_support::TempDir dir;
  dir.write("sub/keep", "");
  std::filesystem::create_directory_symlink(dir.path() + "/sub", dir.path() + "/alias");
  testing_support::ScopedWorkingDirectory here(dir.path());
  struct Case {
    const char* input;
    const char* report;
    bool renamed;
  } batch[] = {
      {"x-2.xml", "x-2.stats.html", false},
      {"x.XML", "x.stats.html", false},
      {"x.xml", "x-3.stats.html", true},  // x-2 is x-2.xml's
      {"./x.xml", "./x-4.stats.html", true},
      {"sub/a.xml", "sub/a.stats.html", false},
      {"alias/a.xml", "alias/a-2.stats.html", true},  // the same directory through a link
      {"sub/../sub/a.txt", "sub/../sub/a-3.stats.html", true},
      {"http://host/a.xml", "a.stats.html", false},
      {"a.xml", "a-2.stats.html", true},
      {"-", "stdin.stats.html", false},
      {"-", "stdin-2.stats.html", true},
      {"missing/a.xml", "missing/a.stats.html", false},
  };
  CReportPathAssigner assigner("");
  for (const Case& c : batch) {
    bool renamed = !c.renamed;
    EXPECT_EQ(assigner.assign(c.input, "", renamed), c.report) << c.input;
    EXPECT_EQ(renamed, c.renamed) << c.input;
  }
}

// Into an output directory, an input with a relative path keeps it there;
// one without keeps its last segment; collisions still move to NAME-N.
TEST(ReportName, RelativePathsAreMirroredIntoTheOutputDirectory) {
  testing_support::TempDir dir;
  testing_support::ScopedWorkingDirectory here(dir.path());
  struct Case {
    const char* input;
    const char* relative;
    const char* report;
    bool renamed;
  } batch[] = {
      {"tree/a/doc.xml", "a/doc.xml", "out/a/doc.stats.html", false},
      {"tree/b/doc.xml", "b/doc.xml", "out/b/doc.stats.html", false},
      {"tree/doc.xml", "doc.xml", "out/doc.stats.html", false},
      {"other/a/doc.XML", "a/doc.XML", "out/a/doc-2.stats.html", true},  // a second -d
      {"elsewhere/doc.xml", "", "out/doc-2.stats.html", true},         // an operand
      {"tree/a.b/.hidden", "a.b/.hidden", "out/a.b/.hidden.stats.html", false},
      {"-", "", "out/stdin.stats.html", false},
  };
  CReportPathAssigner assigner("out/");
  for (const Case& c : batch) {
    bool renamed = !c.renamed;
    EXPECT_EQ(assigner.assign(c.input, c.relative, renamed), c.report) << c.input;
    EXPECT_EQ(renamed, c.renamed) << c.input;
  }
  // Without an output directory a report stays beside its input.
  CReportPathAssigner beside("");
  bool renamed = true;
  EXPECT_EQ(beside.assign("tree/a/doc.xml", "a/doc.xml", renamed), "tree/a/doc.stats.html");
  EXPECT_FALSE(renamed);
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
      {"https://host/secure/doc.xml", "doc.stats.html"},
      {"ftps://host/", "host.stats.html"},
      {"http:///", "url.stats.html"},
      {"http://host/dumps/data.xml.gz", "data.stats.html"},
      {"http://host/dumps/Data.XML.ZST?v=2", "Data.stats.html"},
      {"http://host/dumps/x.bz2", "x.stats.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportFileName(c.input), c.report) << c.input;
}

TEST(ReportName, UrlNamesAreRecognisedAsTheResourceManagersDo) {
  EXPECT_TRUE(isUrlInputName("http://x"));
  EXPECT_TRUE(isUrlInputName("HtTp://host/"));
  EXPECT_TRUE(isUrlInputName("ftp://ab"));
  EXPECT_TRUE(isUrlInputName("HTTPS://h"));
  EXPECT_TRUE(isUrlInputName("ftps://h"));
  EXPECT_FALSE(isUrlInputName("http://"));
  EXPECT_FALSE(isUrlInputName("ftp://a"));
  EXPECT_FALSE(isUrlInputName("https://"));
  EXPECT_FALSE(isUrlInputName("gopher://host/"));
  EXPECT_FALSE(isUrlInputName("data.xml"));
}

}  // namespace
