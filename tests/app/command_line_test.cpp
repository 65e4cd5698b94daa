#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/test_support.h"

using testing_support::fileExists;
using testing_support::runQuarvel;
using testing_support::TempDir;

namespace {

TEST(CommandLine, Grammar) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string directory;
  };
  const Case cases[] = {
      {{"-d", "data"}, "", "data"},
      {{"d", "data"}, "", "data"},
      {{"/d", "data"}, "", "data"},
      {{"a.xml", "b.xml"}, "b.xml", ""},
      {{"-d", "data", "b.xml"}, "b.xml", "data"},
      {{"b.xml", "-d", "data"}, "b.xml", "data"},
      {{"-d"}, "", ""},
      {{"-d", "one", "-d", "two"}, "", "two"},
      {{"-d", "one", "-d"}, "", ""},
      {{"--d"}, "-d", ""},       // only one "-" goes: what remains is a name
      {{"-dir"}, "dir", ""},
      {{"D"}, "D", ""},          // the switch is case-sensitive
      {{"-x.xml"}, "x.xml", ""},
      {{"/tmp/x.xml"}, "/tmp/x.xml", ""},  // absolute paths stay whole
      {{"-d", "/tmp/data"}, "", "/tmp/data"},
  };
  for (const Case& c : cases) {
    CommandLine line = parseCommandLine(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(line.fileArgument, c.file) << shown;
    EXPECT_EQ(line.directoryArgument, c.directory) << shown;
  }
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
  EXPECT_EQ(parseCommandLine({"a.xml"}).json, JsonOutput::kNone);
  EXPECT_EQ(parseCommandLine({"--json", "a.xml"}).json, JsonOutput::kBeside);
  EXPECT_EQ(parseCommandLine({"a.xml", "--json=only"}).json, JsonOutput::kOnly);
  EXPECT_EQ(parseCommandLine({"--json=only"}).fileArgument, "");
  EXPECT_NE(parseCommandLine({"--json=html"}).error, "");
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Program, NothingToDoWritesNothing) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-d"}}) {
    TempDir dir;
    auto result = runQuarvel(args, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(entries(dir.path()).empty());
  }
}

TEST(Program, OnlyTheLastPlainArgumentIsAnalysed) {
  TempDir dir;
  // Neither exists, so each analysed input names itself on standard error.
  auto result = runQuarvel({"a.xml", "b.xml"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.find("a.xml"), std::string::npos);
  EXPECT_NE(result.err.find("quarvel: b.xml: cannot open file"), std::string::npos);
}

TEST(Program, FileWinsOverDirectory) {
  TempDir dir;
  dir.write("data/one.xml", "<a/>");
  dir.write("b.xml", "<b/>");
  auto result = runQuarvel({"-d", "data", "b.xml"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fileExists(dir.path() + "/b.stats.html"));
  EXPECT_FALSE(fileExists(dir.path() + "/data/one.stats.html"));
}

TEST(Program, DirectoryRunAnalysesEveryXmlFile) {
  for (std::string form : {"data", "data/", "DIR"}) {
    TempDir dir;
    dir.write("data/one.xml", "<a/>");
    dir.write("data/two.XML", "<a><b/></a>");
    dir.write("data/bad.xml", "<a></b>");
    dir.write("data/notes.txt", "not xml");
    std::string target = form == "DIR" ? dir.path() + "/data" : form;
    auto result = runQuarvel({"-d", target}, dir.path());
    EXPECT_EQ(result.status, 1) << form;  // one input failed, the batch went on
    EXPECT_NE(result.err.find("quarvel: bad.xml: mismatched tag at line 1"), std::string::npos) << result.err;
    EXPECT_EQ(entries(dir.path() + "/data"),
              (std::vector<std::string>{"bad.stats.html", "bad.xml", "notes.txt", "one.stats.html", "one.xml",
                                        "two.XML", "two.stats.html"}))
        << form;
    EXPECT_TRUE(fileExists(dir.path() + "/quarvel-index.html")) << form;
  }
}

// The files of a directory run: reports and JSON beside the inputs, the
// index in the working directory.
TEST(Program, JsonOutputsAndTheIndexOfADirectoryRun) {
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> top;
    std::vector<std::string> data;
  } cases[] = {
      {{}, {"data", "quarvel-index.html"}, {"bad.stats.html", "bad.xml", "one.stats.html", "one.xml"}},
      {{"--json"},
       {"data", "quarvel-index.html", "quarvel-index.json"},
       {"bad.stats.html", "bad.stats.json", "bad.xml", "one.stats.html", "one.stats.json", "one.xml"}},
      {{"--json=only"}, {"data", "quarvel-index.json"}, {"bad.stats.json", "bad.xml", "one.stats.json", "one.xml"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("data/one.xml", "<a/>");
    dir.write("data/bad.xml", "<a></b>");
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-d", "data"});
    auto result = runQuarvel(arguments, dir.path());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(entries(dir.path()), c.top) << arguments.front();
    EXPECT_EQ(entries(dir.path() + "/data"), c.data) << arguments.front();
  }

  // A single input gets no index; an unknown --json value runs nothing.
  TempDir dir;
  dir.write("one.xml", "<a/>");
  EXPECT_EQ(runQuarvel({"--json", "one.xml"}, dir.path()).status, 0);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"one.stats.html", "one.stats.json", "one.xml"}));
  auto wrong = runQuarvel({"--json=yes", "one.xml"}, dir.path());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--json"), std::string::npos);
}

TEST(Program, MissingDirectoryFails) {
  TempDir dir;
  auto result = runQuarvel({"-d", "nowhere"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot enter directory"), std::string::npos);
}

TEST(Program, HelpAndVersion) {
  TempDir dir;
  auto help = runQuarvel({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: quarvel"), std::string::npos);
  auto version = runQuarvel({"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quarvel ") + QUARVEL_VERSION + "\n");
}

}  // namespace
