// Writing whole reports: where they go, the order of the page, the template
// gates, a page an HTML parser can follow, and failures that must leave an
// earlier report alone.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analyser/app_logic.h"
#include "report/html_report.h"
#include "report/report_markup.h"
#include "report/template_store.h"

namespace {

// Drives writeHtmlReport in a fresh temporary directory for each fixture test and compares the
// bytes on disk with pieces taken from the embedded templates and the markup helpers. The
// fixture's report() writes the sample, runs the analyser and then the writer; tests that need
// another path or a restricted process call writeHtmlReport themselves with m_analyser. The array
// below serves both the layout test and the missing-template test, so a change to the page order
// is made here once. scanPage reads a page a second way, by its tags alone, and the last test runs
// the built program through the shell.
const int kPageOrder[] = {131, 151, 133, 134, 135, 136, 137, 138, 142, 143, 140,
                          144, 145, 146, 147, 148, 149, 150, 132};

// The same bytes are written on each report() call, which lets the template tests produce two
// pages for one input and compare them byte for byte.
const char kDocument[] =
    "<?xml version=\"1.0\"?>\n<Orders>\n  <Order id=\"1\"><Amount>12.50</Amount></Order>\n"
    "  <Order id=\"2\"><Amount>7.25</Amount></Order>\n</Orders>\n";

// A file that cannot be opened gives an empty string, so a missing report shows up as a failed
// search or comparison in the test.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are there for the next reader.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::string templateBytes(int id) { return std::string(findEmbeddedTemplate(id).bytes); }

// A store that behaves like the embedded one except for one id.
TemplateSource storeWith(int id, TemplateLookup::Status status) {
  // Captures by value, because the returned source is called after storeWith has ended and its
  // parameters are gone.
  return [id, status](int wanted) {
    // The altered id carries empty bytes, so only the status can tell the writer what to do with
    // it.
    if (wanted == id) return TemplateLookup{status, {}};
    return findEmbeddedTemplate(wanted);
  };
}

// The framework builds a new fixture object for each test, so the analyser, the message and the
// directory are not shared between tests.
class HtmlReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quarvel-report-XXXXXX";
    // A fatal failure in SetUp makes the framework skip the test body, so no test builds paths
    // from an empty m_dir.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    ::chmod(m_dir.c_str(), 0755);
    // Write permission comes back first, since the read-only test takes it away and an ordinary
    // user could not delete the entries without it. The error code overload keeps remove_all from
    // throwing during clean-up.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  std::string path(const std::string& name) const { return m_dir + "/" + name; }

  // The names in the test directory.
  std::set<std::string> entries() const {
    // A set hides the arbitrary order of readdir. Hidden files are listed too, so a temporary file
    // left behind fails an exact comparison whatever its name. Subdirectories appear by name but
    // are not entered.
    std::set<std::string> names;
    if (DIR* dir = ::opendir(m_dir.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  // Analyses the sample document under `name` and writes its report.
  int report(const std::string& name, const TemplateSource& store = findEmbeddedTemplate) {
    // The input must be on disk before process() is given its path.
    writeFile(path(name), kDocument);
    m_analyser.process(path(name).c_str());
    // Cleared so that a message from an earlier run in the same test cannot pass for one from this
    // run.
    m_failure.clear();
    // Passes the writer's result through: 1 for a finished report, 0 for a failure. A 0 does not
    // mean that nothing was written, as the missing-template test shows.
    return writeHtmlReport(m_analyser, path(name).c_str(), store, m_failure);
  }

  // Holds no trailing slash; path() adds the separator.
  std::string m_dir;
  // Keeps the figures of the last document processed, which lets a test write the report again
  // under other conditions without a new analysis.
  CAppLogic m_analyser;
  std::string m_failure;
};

// Only the last extension gives way to the new ending: a.b.xml becomes a.b.stats.html, while data,
// having none, just gains it. The file name keeps its raw characters; escaping applies to the page
// text alone.
TEST_F(HtmlReport, ReportsLandBesideTheirInputWithTheNameEscapedInTheTitle) {
  struct Case {
    const char* input;
    const char* report;
  } cases[] = {
      {"a.b.xml", "a.b.stats.html"},
      {"data", "data.stats.html"},
      {"orders.xml", "orders.stats.html"},
      {"R&D <draft>.xml", "R&D <draft>.stats.html"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(report(c.input), 1) << c.input << ": " << m_failure;
    const std::string page = readFile(path(c.report));
    const std::string title =
        "<body><p>Statistical report for <b>" + escapeHtml(path(c.input)) + "</b></p>\n";
    EXPECT_NE(page.find(title), std::string::npos) << c.input;
    const std::string pageTitle = "<title>" + escapeHtml(path(c.input)) + " - XML statistics</title>\n";
    EXPECT_NE(page.find(pageTitle), std::string::npos) << c.input;
  }
  // Spells the escaped title out by hand. The loop above builds its expectation with escapeHtml,
  // so a mistake in that function could appear on both sides there and go unnoticed.
  EXPECT_NE(readFile(path("R&D <draft>.stats.html")).find("<title>" + m_dir + "/R&amp;D &lt;draft&gt;.xml - "),
            std::string::npos);
  // The exact set of eight names also proves that no temporary file stays behind after success.
  EXPECT_EQ(entries(), (std::set<std::string>{"a.b.xml", "a.b.stats.html", "data", "data.stats.html",
                                              "orders.xml", "orders.stats.html", "R&D <draft>.xml",
                                              "R&D <draft>.stats.html"}));
}

TEST_F(HtmlReport, UrlReportGoesToTheWorkingDirectoryWithTheWholeUrlInTheTitle) {
  // With a null buffer getcwd allocates the string itself, hence the free below.
  char* saved = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(m_dir.c_str()), 0);
  // The URL is only a name here: the analyser has processed nothing. Its last path segment without
  // the query gives data.stats.html, while the title keeps the query.
  const int result =
      writeHtmlReport(m_analyser, "http://host/feeds/data.xml?x=1&y=\"2\"", m_failure);
  // The working directory belongs to the whole process, so it is restored before the result is
  // asserted. A failed ASSERT returns at once and would leave later tests inside a directory that
  // TearDown deletes.
  ASSERT_EQ(::chdir(saved), 0);
  std::free(saved);

  ASSERT_EQ(result, 1) << m_failure;
  EXPECT_EQ(entries(), std::set<std::string>{"data.stats.html"});
  EXPECT_NE(readFile(path("data.stats.html"))
                .find("<b>http://host/feeds/data.xml?x=1&amp;y=&quot;2&quot;</b>"),
            std::string::npos);
}

TEST_F(HtmlReport, PageHoldsTemplatesAndBlocksInOrder) {
  ASSERT_EQ(report("orders.xml"), 1) << m_failure;
  const std::string page = readFile(path("orders.stats.html"));

  // Where each template starts and ends, searching forward in page order.
  std::map<int, std::pair<std::size_t, std::size_t>> at;
  std::size_t from = 0;
  for (const int id : kPageOrder) {
    const std::string bytes = templateBytes(id);
    // Starting at the end of the previous match is what proves order: a template that sits too
    // early is not found, and two matches cannot overlap.
    const std::size_t start = page.find(bytes, from);
    ASSERT_NE(start, std::string::npos) << "template " << id << " after offset " << from;
    at[id] = {start, start + bytes.size()};
    from = start + bytes.size();
  }
  // Together these two say that nothing precedes template 131 and nothing follows template 132.
  EXPECT_EQ(at[131].first, 0u);
  EXPECT_EQ(at[132].second, page.size());

  // What the frame writes between two templates.
  auto between = [&](int before, int after) {
    // Needs `before` to come earlier than `after` in kPageOrder. The loop above has proved that
    // order; with the two swapped the unsigned subtraction would wrap round.
    return page.substr(at[before].second, at[after].first - at[before].second);
  };
  auto framedBy = [](const std::string& text, const std::string& head, const std::string& tail) {
    // The length test has to come first. It stops head and tail from sharing characters, and it
    // keeps the start position of the second compare from wrapping below zero, which would throw.
    return text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  const std::string table(kTableOpen);
  const std::string end(kTableClose);

  EXPECT_EQ(between(131, 151), "<title>" + path("orders.xml") + " - XML statistics</title>\n");
  EXPECT_EQ(between(151, 133), "");
  EXPECT_EQ(at[133].second, at[134].first - between(133, 134).size());
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(between(133, 134).rfind("<p>Statistical report for <b>", 0), 0u);
  EXPECT_EQ(between(135, 136), "");
  EXPECT_TRUE(framedBy(between(136, 137),
                       "<table width=\"687\" border=\"0\" class=\"dump\"><tr><td><pre>",
                       "</pre></td></tr></table>"));
  // Only the table frame around these gaps is checked. The rows inside depend on the figures and
  // are left open.
  for (const auto& [before, after] : std::vector<std::pair<int, int>>{
           {134, 135}, {137, 138}, {146, 147}, {147, 148}, {148, 149}, {149, 150}, {150, 132}}) {
    EXPECT_TRUE(framedBy(between(before, after), table, end)) << before << " to " << after;
  }
  const std::string depthLink =
      "<a href=\"javascript:showhelper('_DepthChart')\" title=\"Show histogram\" class=\"link\">"
      "show depth histogram chart</a>";
  const std::string namingLink =
      "<a href=\"javascript:showhelper('_NamingChart')\" title=\"Show histogram\" class=\"link\">"
      "show naming histogram chart</a>";
  auto chartLinkRow = [](const std::string& link, const char* id) {
    return formatRow("m1", id, "Show histogram", "&nbsp;", link, "&nbsp;", "&nbsp;", 0);
  };
  // The chart link must be the last row of its table, straight after a spacer row, so the expected
  // tail covers both rows and the closing markup.
  EXPECT_TRUE(framedBy(between(138, 142), table,
                       spacerRow() + chartLinkRow(depthLink, "_DepthChart") + end));
  EXPECT_TRUE(framedBy(between(140, 144), table,
                       spacerRow() + chartLinkRow(namingLink, "_NamingChart") + end));
  EXPECT_EQ(between(143, 140), "");
  // The chart data between head and tail is not compared; a failure prints the whole call.
  for (const auto& [before, after, caption] : std::vector<std::tuple<int, int, std::string>>{
           {142, 143, "Depth histogram chart"}, {144, 145, "Nodename sizes histogram chart"}}) {
    const std::string call = between(before, after);
    EXPECT_TRUE(framedBy(call, "<script language=\"javascript\">var tabheight=120;var tabdata=",
                         "showChart_Max(\"<p class='m1'>" + caption +
                             "</p>\",tabheight,\"#4488DD\",tabdata,tabtips);</script>"))
        << call;
  }
}

TEST_F(HtmlReport, MissingTemplateEndsThePageRightBeforeIt) {
  // Both pages are written for the same input, so that their titles agree.
  ASSERT_EQ(report("orders.xml"), 1) << m_failure;
  // Read before the loop, because each run below replaces the file with a shortened page.
  const std::string full = readFile(path("orders.stats.html"));

  for (const int id : kPageOrder) {
    SCOPED_TRACE("without template " + std::to_string(id));
    // Here the writer reports failure and still leaves the shortened page in place, unlike the
    // write failures further down, which keep the earlier file.
    EXPECT_EQ(report("orders.xml", storeWith(id, TemplateLookup::kMissing)), 0);
    EXPECT_NE(m_failure.find("template " + std::to_string(id) + " is missing"), std::string::npos)
        << m_failure;
    const std::string cut = readFile(path("orders.stats.html"));
    // The page is the complete one up to the missing template, and no more.
    ASSERT_LE(cut.size(), full.size());
    EXPECT_EQ(full.compare(0, cut.size(), cut), 0);
    // Pins the cut exactly: the bytes that follow it in the full page must be the missing
    // template. With 131 missing, for example, the cut is empty and the full page must begin with
    // template 131. The size check above matters here, as compare throws on a start past the end.
    EXPECT_EQ(full.compare(cut.size(), templateBytes(id).size(), templateBytes(id)), 0);
    if (id != 132) {
      EXPECT_EQ(cut.find("</html>"), std::string::npos);
    }
  }
}

TEST_F(HtmlReport, TemplateThatCannotBeLoadedIsLeftOut) {
  ASSERT_EQ(report("orders.xml"), 1) << m_failure;
  std::string expected = readFile(path("orders.stats.html"));
  const std::string skipped = templateBytes(137);
  // Removes just the template's own bytes, so the blocks on either side must appear unchanged and
  // directly joined.
  expected.erase(expected.find(skipped), skipped.size());

  // Unlike kMissing, kUnloadable does not end the page: the rest follows and the result is still
  // 1.
  EXPECT_EQ(report("orders.xml", storeWith(137, TemplateLookup::kUnloadable)), 1) << m_failure;
  EXPECT_EQ(readFile(path("orders.stats.html")), expected);
}

// A tag-level reading of the page, as an HTML parser sees it: comments and
// the raw text of script and style elements are skipped, void elements need
// no end tag, and every other element must be closed in nesting order.
struct PageScan {
  // Empty when the page nests properly.
  std::vector<std::string> problems;
  // A multiset, so that an id used twice counts as 2 and fails a check for exactly one.
  std::multiset<std::string> divIds;
  std::set<std::string> helpLinks;
};

std::string attributeValue(const std::string& tag, const std::string& name) {
  // The leading space keeps a search for id from matching the end of a longer attribute name.
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  // The 3 covers the space, the equals sign and the opening quote. In <div id="x"> the match is at
  // 4, so the value starts at 4 + 2 + 3 = 9 and runs to the quote at 10. An absent attribute and
  // an empty one both give an empty string.
  const std::size_t start = at + name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

PageScan scanPage(const std::string& page) {
  static const std::set<std::string> voidElements = {"br", "meta", "link", "img", "hr", "input"};
  PageScan scan;
  std::vector<std::string> open;
  std::size_t i = 0;
  // Text between tags is skipped. `open` is the stack of elements still waiting for their end tag,
  // innermost last.
  while ((i = page.find('<', i)) != std::string::npos) {
    if (page.compare(i, 4, "<!--") == 0) {
      // Stopping on the end marker itself is enough, since it holds no opening bracket. If there
      // is none, i becomes npos and the next find ends the loop.
      i = page.find("-->", i);
      if (i == std::string::npos) scan.problems.push_back("unterminated comment");
      continue;
    }
    std::size_t end = i + 1;
    char quote = 0;
    while (end < page.size() && (quote != 0 || page[end] != '>')) {
      // Tracks which quote is open, so that a closing bracket inside an attribute value does not
      // end the tag. In href="javascript:showhelper('_DepthChart')" the double quote opens, the
      // single quotes leave it as it is, and the next double quote resets it to 0.
      if (page[end] == '"' || page[end] == '\'') quote = quote == page[end] ? 0 : quote ? quote : page[end];
      ++end;
    }
    if (end >= page.size()) {
      scan.problems.push_back("unterminated tag at " + std::to_string(i));
      break;
    }
    const std::string tag = page.substr(i, end + 1 - i);
    // Moves past the tag before any of the continues below; otherwise the loop would find the same
    // tag again.
    i = end + 1;
    if (tag.rfind("<!", 0) == 0) continue;  // the document type declaration
    const bool closing = tag[1] == '/';
    // The tag text ends in its closing bracket, so this search finds a position. For </b> it is 3,
    // and the name is the one character from index 2.
    std::size_t nameEnd = tag.find_first_of(" >", 1);
    std::string name = tag.substr(closing ? 2 : 1, nameEnd - (closing ? 2 : 1));
    // Lower case lets start and end tags match whatever their spelling. The cast is needed because
    // tolower is undefined for negative char values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (closing) {
      // A mismatch leaves the stack alone, so one misplaced end tag can lead to further problems
      // later in the page.
      if (open.empty() || open.back() != name) {
        scan.problems.push_back("</" + name + "> closes " + (open.empty() ? "nothing" : open.back()));
      } else {
        open.pop_back();
      }
      continue;
    }
    if (name == "div") scan.divIds.insert(attributeValue(tag, "id"));
    const std::string href = attributeValue(tag, "href");
    if (href.rfind("javascript:showhelper('", 0) == 0) {
      // 23 is the length of the prefix tested above, so the id runs from there to the next single
      // quote.
      scan.helpLinks.insert(href.substr(23, href.find('\'', 23) - 23));
    }
    if (voidElements.count(name)) continue;
    if (name == "script" || name == "style") {
      const std::size_t close = page.find("</" + name + ">", i);
      if (close == std::string::npos) scan.problems.push_back("unterminated " + name);
      // Jumps to the end tag without consuming it. The element is still pushed below, and the next
      // round reads the end tag and pops it.
      i = close;
    }
    open.push_back(name);
  }
  for (const std::string& name : open) scan.problems.push_back("<" + name + "> never closed");
  return scan;
}

TEST_F(HtmlReport, PageIsWellFormedAndEveryHelpLinkHasItsBlock) {
  ASSERT_EQ(report("orders.xml"), 1) << m_failure;
  const PageScan scan = scanPage(readFile(path("orders.stats.html")));
  // Comparing with an empty list instead of calling empty() makes a failure print the problems
  // themselves.
  EXPECT_EQ(scan.problems, std::vector<std::string>{});

  // A count of 0 means a link without a block, and 2 means a duplicate id.
  for (const std::string& id : scan.helpLinks) EXPECT_EQ(scan.divIds.count(id), 1u) << id;

  // The ids that rows and subsection headers name, whether or not this
  // document's figures produce the row.
  for (const char* id :
       {"_StreamSize", "_NbTotalLines", "_NbTotalElements", "_NbTotalAttributes", "_NbTotalComments",
        "_NbTotalCDATASections", "_NbTotalPInstructions", "_NbTotalNamespaces", "_PatternGeneral",
        "_DistinctPatterns", "_PatternOccurences", "_PatternHeight", "_PatternSize",
        "_PatternFlattenSize", "_PatternGain", "_DepthGeneral", "_DepthMax", "_DepthMean",
        "_DepthStdDev", "_DepthElement", "_DepthElementListing", "_DepthChart", "_NamingGeneral",
        "_NamingMin", "_NamingMax", "_NamingMean", "_NamingStdDev", "_NamingElement",
        "_NamingElementListing", "_NamingTotalSize", "_NamingGain", "_NamingChart",
        "_AttributesGeneral", "_AttributesMin", "_AttributesMax", "_AttributesMean",
        "_AttributesStdDev", "_AttributesDisorder", "_NamespacesGeneral", "_NamespacesRatio",
        "_NamespacesList", "_RawContent", "_ContentMin", "_ContentMax", "_ContentMean",
        "_ContentEmptyElement", "_ContentEmptyAttribute", "_ContentMultipleParts",
        "_ContentCorrelation", "_ContentDuplicationMax", "_ContentDuplicationMean",
        "_ContentDuplicationStdDev", "_ContentDuplication", "_ContentSpacing",
        "_ContentSpacingIndentation", "_ContentSpacingIndentationGain", "_ContentSpacingWhites"}) {
    EXPECT_EQ(scan.divIds.count(id), 1u) << id;
  }
}

TEST(PageScan, CatchesUnclosedAndMisnestedElements) {
  EXPECT_TRUE(scanPage("<p><b>x</b><br></p><script>if (a<b) s=\"<td>\";</script>").problems.empty());
  // The first end tag meets table on top of the stack and is a problem; the second pops table,
  // which leaves div never closed.
  EXPECT_FALSE(scanPage("<div><table></div></table>").problems.empty());
  EXPECT_FALSE(scanPage("<html><body>").problems.empty());
}

TEST_F(HtmlReport, SecondRunReplacesTheEarlierReport) {
  writeFile(path("data.stats.html"), "stale report");
  ASSERT_EQ(report("data"), 1) << m_failure;
  // The first run replaces foreign text, the second a real report, so both kinds of earlier file
  // are covered.
  ASSERT_EQ(report("data"), 1) << m_failure;
  const std::string page = readFile(path("data.stats.html"));
  EXPECT_EQ(page.rfind(templateBytes(131), 0), 0u);
  EXPECT_EQ(page.find("stale"), std::string::npos);
  EXPECT_EQ(entries(), (std::set<std::string>{"data", "data.stats.html"}));
}

// Makes every write to a regular file fail beyond `bytes`, for one scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error code that the writer can report. It is set before the
    // limit is lowered, and the destructor undoes the two in reverse order.
    m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    // Only the soft limit changes. A lowered hard limit could not be raised again by an ordinary
    // user, and the destructor would fail to restore it.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    ::signal(SIGXFSZ, m_previousHandler);
  }

 private:
  rlimit m_saved{};
  sighandler_t m_previousHandler;
};

TEST_F(HtmlReport, FailedWriteKeepsTheEarlierReportAndLeavesNoTemporaryFile) {
  ASSERT_EQ(report("data"), 1) << m_failure;
  const std::string earlier = "earlier report";
  // A short marker takes the place of the real report, so that an untouched file can be told from
  // one written anew.
  writeFile(path("data.stats.html"), earlier);

  int result;
  {
    // The limit applies to the whole process, so the scope holds nothing but the write. The page
    // must be longer than these 4096 bytes for the test to have an effect.
    FileSizeLimit limit(4096);
    result = writeHtmlReport(m_analyser, path("data").c_str(), m_failure);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m_failure, "cannot write report " + path("data.stats.html") + ": File too large");
  EXPECT_EQ(readFile(path("data.stats.html")), earlier);
  EXPECT_EQ(entries(), (std::set<std::string>{"data", "data.stats.html"}));
}

TEST_F(HtmlReport, ReportThatCannotBeCreatedFailsWithTheReason) {
  m_failure.clear();
  // The parent directory does not exist, so the message has to name the intended report path and
  // the system's reason.
  EXPECT_EQ(writeHtmlReport(m_analyser, path("missing/dir/data.xml").c_str(), m_failure), 0);
  EXPECT_EQ(m_failure,
            "cannot write report " + path("missing/dir/data.stats.html") + ": No such file or directory");

  EXPECT_EQ(writeHtmlReport(m_analyser, "", m_failure), 0);
  EXPECT_FALSE(m_failure.empty());
}

// Root writes into any directory: there the write runs as nobody.
TEST_F(HtmlReport, ReadOnlyDirectoryKeepsTheEarlierReportAndLeavesNoTemporaryFile) {
  ASSERT_EQ(report("data"), 1) << m_failure;
  const std::string earlier = readFile(path("data.stats.html"));
  // Without write permission on the directory no entry can be created, renamed or removed in it,
  // although the report file itself keeps its own mode.
  ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
  const std::string expected = "cannot write report " + path("data.stats.html") + ": Permission denied";
  // A child process does the write because giving up root cannot be undone, and the remaining
  // tests need the original user. The child starts with a copy of the analysed figures.
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The order matters: groups first, then the group id, and the user id last, since after setuid
    // the process may no longer change its groups.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      _exit(2);
    // Ends early if the directory is still writable, for then a successful write would prove
    // nothing.
    if (::access(m_dir.c_str(), W_OK) == 0) _exit(3);
    const int written = writeHtmlReport(m_analyser, path("data").c_str(), m_failure);
    // Expectations recorded in the child would not reach the parent, so the exit code carries the
    // outcome. _exit also skips TearDown, which would delete the directory that the parent still
    // checks.
    _exit(written == 0 && m_failure == expected ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code below has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: cannot become nobody; 3: may write anyway; 4: not failed with " << expected;
  EXPECT_EQ(readFile(path("data.stats.html")), earlier);
  EXPECT_EQ(entries(), (std::set<std::string>{"data", "data.stats.html"}));
}

TEST_F(HtmlReport, DirectoryRunPutsEachReportBesideItsInput) {
  ASSERT_EQ(::mkdir(path("batch").c_str(), 0755), 0);
  writeFile(path("batch/first.xml"), kDocument);
  writeFile(path("batch/second.v2.xml"), kDocument);
  // The cd happens inside the shell, so the test's own working directory stays put while batch
  // remains a relative path. The title check below relies on that.
  const std::string command =
      "cd '" + m_dir + "' && '" + QUARVEL_BINARY + "' -d batch >/dev/null 2>&1";
  // system returns a wait status; 0 means that the shell ran and the command ended with exit code
  // 0.
  EXPECT_EQ(std::system(command.c_str()), 0);

  EXPECT_TRUE(exists(path("batch/first.stats.html")));
  EXPECT_TRUE(exists(path("batch/second.v2.stats.html")));
  // The report must not land in the directory where the program was started.
  EXPECT_FALSE(exists(path("first.stats.html")));
  EXPECT_NE(readFile(path("batch/first.stats.html")).find("Statistical report for <b>batch/first.xml</b>"),
            std::string::npos);
}

}  // namespace
