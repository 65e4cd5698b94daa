#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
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
  }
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
  // GNU's form: name and version, the copyright, the licence; a line each.
  std::vector<std::string> lines;
  std::istringstream text(version.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << version.out;
  EXPECT_EQ(lines[0], std::string("quarvel ") + QUARVEL_VERSION);
  EXPECT_EQ(lines[1], "Copyright (c) 2026 The Quarvel developers");
  EXPECT_EQ(lines[2].rfind("License MIT ", 0), 0u) << lines[2];
  EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace
