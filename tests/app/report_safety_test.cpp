// What a batch does with awkward and hostile names: reports never written
// over an input or over each other, names never printed raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

using testing_support::readFile;
using testing_support::runQuarvel;
using testing_support::TempDir;

namespace {

std::string titleOf(const std::string& html) {
  const std::string open = "Statistical report for <b>";
  const size_t start = html.find(open);
  if (start == std::string::npos) return "";
  return html.substr(start + open.size(), html.find("</b>", start) - start - open.size());
}

TEST(ReportSafety, ReportNeverReplacesItsOwnInput) {
  TempDir dir;
  const std::string doc = "<a/>";
  dir.write("self.stats.html", doc);
  std::filesystem::create_symlink("self.stats.html", dir.path() + "/self.xml");
  auto result = runQuarvel({"self.xml", "-"}, dir.path(), testing_support::RunSetup{doc, {}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "quarvel: self.xml: report would overwrite the input\n");
  EXPECT_EQ(readFile(dir.path() + "/self.stats.html"), doc);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/self.xml"));
  EXPECT_EQ(titleOf(readFile(dir.path() + "/stdin.stats.html")), "standard input");  // the batch went on
}

// Case twins and a name that looks like a renamed report: every input keeps
// a report of its own, assigned in batch order, each rename told.
TEST(ReportSafety, InputsOfOneRunNeverShareAReport) {
  TempDir dir;
  for (const char* name : {"doc.XML", "doc.xml", "x-2.xml", "x.xml"}) dir.write(std::string("d/") + name, "<a/>");
  auto result = runQuarvel({"-d", "d", "./d/x.xml"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "quarvel: d/doc.xml: report renamed to d/doc-2.stats.html\n"
            "quarvel: ./d/x.xml: report renamed to ./d/x-3.stats.html\n");
  const struct {
    const char* report;
    const char* input;
  } expected[] = {
      {"doc.stats.html", "d/doc.XML"}, {"doc-2.stats.html", "d/doc.xml"}, {"x-2.stats.html", "d/x-2.xml"},
      {"x.stats.html", "d/x.xml"},     {"x-3.stats.html", "./d/x.xml"},
  };
  for (const auto& e : expected) EXPECT_EQ(titleOf(readFile(dir.path() + "/d/" + e.report)), e.input) << e.report;

  // Into one output directory: the same rule across directories.
  dir.write("e/doc.xml", "<b/>");
  std::filesystem::create_directory(dir.path() + "/out");
  auto merged = runQuarvel({"-o", "out", "d/doc.xml", "e/doc.xml"}, dir.path());
  EXPECT_EQ(merged.err, "quarvel: e/doc.xml: report renamed to out/doc-2.stats.html\n");
  EXPECT_EQ(titleOf(readFile(dir.path() + "/out/doc-2.stats.html")), "e/doc.xml");
}

// A report path that is another input of the run (a user's own file, or a
// link to one) is renamed, in whichever order the inputs come.
TEST(ReportSafety, ReportNeverReplacesAnotherInput) {
  const struct {
    std::vector<std::string> arguments;
    const char* err;
    const char* report;  // where a.xml's report went
  } cases[] = {
      {{"a.xml", "a.stats.html"}, "quarvel: a.xml: report renamed to a-2.stats.html\n", "a-2.stats.html"},
      {{"a.stats.html", "a.xml"}, "quarvel: a.xml: report renamed to a-2.stats.html\n", "a-2.stats.html"},
      {{"a.xml", "link.xml"}, "quarvel: a.xml: report renamed to a-2.stats.html\n", "a-2.stats.html"},
      {{"-o", "out", "a.xml", "out/a.stats.html"}, "quarvel: a.xml: report renamed to out/a-2.stats.html\n",
       "out/a-2.stats.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    TempDir dir;
    const std::string mine = "<mine>the user's own file</mine>";
    dir.write("a.xml", "<a/>");
    dir.write("a.stats.html", mine);
    dir.write("out/a.stats.html", mine);
    std::filesystem::create_symlink("a.stats.html", dir.path() + "/link.xml");
    auto result = runQuarvel(c.arguments, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(readFile(dir.path() + "/a.stats.html"), mine);
    EXPECT_EQ(readFile(dir.path() + "/out/a.stats.html"), mine);
    EXPECT_EQ(titleOf(readFile(dir.path() + "/" + c.report)), "a.xml");
  }
}

// A file name holding a line feed and escape sequences can neither forge a
// line of its own on standard error nor reach the terminal as control bytes.
TEST(ReportSafety, ForgedLineFileName) {
  TempDir dir;
  const std::string name = "evil\nquarvel: fake.xml: wrote fake.stats.html\x1b[2J\t.xml";
  dir.write("d/" + name, "<a></b>");
  auto result = runQuarvel({"-v", "-d", "d"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quarvel: d/evil\\nquarvel: fake.xml: wrote fake.stats.html\\e[2J\\t.xml: mismatched tag at line 1, column 5\n");
  // The report itself keeps the real name, beside its input.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/d/evil\nquarvel: fake.xml: wrote fake.stats.html\x1b[2J\t.stats.html"));
}

// A right-to-left override makes "bid<RLO>gpj.xml" read as "bidlmx.jpg"; it
// shows escaped wherever a name is shown, as control characters do, in the
// index's report links too.
TEST(ReportSafety, DirectionMarksAndControlCharactersShowEscapedEverywhere) {
  TempDir dir;
  dir.write("d/bid\u202Egpj.xml", "<a></b>");
  dir.write("d/bell\a\x1b.xml", "<a/>");
  auto result = runQuarvel({"-v", "-d", "d"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quarvel: d/bell\\a\\e.xml: wrote d/bell\\a\\e.stats.html\n"
            "quarvel: d/bid\\u202Egpj.xml: mismatched tag at line 1, column 5\n");
  const std::string index = readFile(dir.path() + "/quarvel-index.html");
  EXPECT_NE(index.find("<td>d/bid\\u202Egpj.xml</td><td><a href=\"d/bid%E2%80%AEgpj.stats.html\">"
                       "d/bid\\u202Egpj.stats.html</a>"),
            std::string::npos);
  EXPECT_NE(index.find(">d/bell\\a\\e.stats.html</a>"), std::string::npos);
  EXPECT_EQ(index.find("\u202E"), std::string::npos);
  EXPECT_EQ(index.find_first_of("\a\x1b"), std::string::npos);
  EXPECT_EQ(titleOf(readFile(dir.path() + "/d/bid\u202Egpj.stats.html")), "d/bid\\u202Egpj.xml");
  EXPECT_EQ(readFile(dir.path() + "/quarvel-corpus.html").find("\u202E"), std::string::npos);
}

}  // namespace
