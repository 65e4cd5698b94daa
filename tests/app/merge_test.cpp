// quarvel --merge gives what one run writes: the inputs and their order
// from each run's index (inputs without a JSON file included), runs in the
// order of the operands, and every name and URI the analysis writes read
// back as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::readFile;
using testing_support::runQuarvel;
using Json = nlohmann::ordered_json;

// The output directories of the runs of a test.
void makeDirectories(const TempDir& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) std::filesystem::create_directory(dir.path() + "/" + name);
}

const std::vector<std::string> kIndexFiles = {"quarvel-index.json", "quarvel-index.html"};
const std::vector<std::string> kCorpusFiles = {"quarvel-corpus.json", "quarvel-corpus.html", "quarvel-corpus.rnc"};

// Merging a run's directory into itself writes its outputs again, byte for
// byte.
void expectMergeRewritesTheRun(const TempDir& dir, const std::string& run) {
  std::vector<std::string> before;
  for (const auto& files : {kIndexFiles, kCorpusFiles})
    for (const std::string& name : files) before.push_back(readFile(dir.path() + "/" + run + "/" + name));
  const auto merged = runQuarvel({"--merge", "-o", run, run}, dir.path());
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.err, "");
  size_t at = 0;
  for (const auto& files : {kIndexFiles, kCorpusFiles})
    for (const std::string& name : files)
      EXPECT_EQ(readFile(dir.path() + "/" + run + "/" + name), before[at++]) << name;
}

TEST(Merge, AnInputThatGaveNoByteKeepsItsRow) {
  TempDir dir;
  dir.write("a.xml", "<a><b/></a>");
  dir.write("b.xml", "<a x=\"1\"/>");
  dir.write("empty.xml", "");
  makeDirectories(dir, {"run"});
  const auto run = runQuarvel({"--json", "-o", "run", "a.xml", "missing.xml", "empty.xml", "b.xml"}, dir.path());
  ASSERT_EQ(run.status, 1);
  ASSERT_FALSE(testing_support::fileExists(dir.path() + "/run/missing.stats.json"));
  expectMergeRewritesTheRun(dir, "run");
  const Json index = Json::parse(readFile(dir.path() + "/run/quarvel-index.json"));
  EXPECT_EQ(index["inputs"][1]["input"], "missing.xml");
  EXPECT_EQ(index["inputs"][1]["status"], "failed: cannot open file: No such file or directory");
}

// The batch order, not the order of the report names: d0-10 after d0-2,
// and doc.xml before the doc-2 of its namesake.
TEST(Merge, RenamedReportsKeepTheBatchOrder) {
  TempDir dir;
  dir.write("d0-2.xml", "<a/>");
  dir.write("d0-10.xml", "<a><b/></a>");
  dir.write("x/doc.xml", "<x/>");
  dir.write("y/doc.xml", "<y/>");
  makeDirectories(dir, {"run", "out"});
  const auto run =
      runQuarvel({"--json", "-o", "run", "d0-2.xml", "d0-10.xml", "x/doc.xml", "y/doc.xml"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto merged = runQuarvel({"--merge", "-o", "out", "run"}, dir.path());
  ASSERT_EQ(merged.status, 0) << merged.err;
  const Json index = Json::parse(readFile(dir.path() + "/out/quarvel-index.json"));
  std::vector<std::string> names;
  for (const Json& row : index["inputs"]) names.push_back(row["input"]);
  EXPECT_EQ(names, (std::vector<std::string>{"d0-2.xml", "d0-10.xml", "x/doc.xml", "y/doc.xml"}));
  expectMergeRewritesTheRun(dir, "run");
}

// The rows without their links, which depend on where the index is.
Json rowsWithoutLinks(const std::string& indexPath) {
  Json index = Json::parse(readFile(indexPath));
  for (Json& row : index["inputs"]) {
    row.erase("report");
    row.erase("json");
  }
  return index;
}

TEST(Merge, ShardsInOperandOrderGiveTheRunOverTheirInputs) {
  TempDir dir;
  dir.write("a.xml", "<a><b/></a>");
  dir.write("b.xml", "<a x=\"1\"/>");
  dir.write("c.xml", "<c>text</c>");
  dir.write("d.xml", "<a><b/><b/></a>");
  makeDirectories(dir, {"whole", "shard1", "shard2", "merged"});
  ASSERT_EQ(runQuarvel({"--json", "-o", "whole", "c.xml", "a.xml", "d.xml", "broken.xml", "b.xml"}, dir.path()).status,
            1);
  ASSERT_EQ(runQuarvel({"--json", "-o", "shard1", "c.xml", "a.xml"}, dir.path()).status, 0);
  ASSERT_EQ(runQuarvel({"--json", "-o", "shard2", "d.xml", "broken.xml", "b.xml"}, dir.path()).status, 1);
  const auto merged = runQuarvel({"--merge", "-o", "merged", "shard1", "shard2"}, dir.path());
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(rowsWithoutLinks(dir.path() + "/merged/quarvel-index.json"),
            rowsWithoutLinks(dir.path() + "/whole/quarvel-index.json"));
  for (const std::string& name : kCorpusFiles)
    EXPECT_EQ(readFile(dir.path() + "/merged/" + name), readFile(dir.path() + "/whole/" + name)) << name;
}

// Names of every kind the parser gives (prefixed or not, colons anywhere,
// the letters expat adds in ISO-8859-1, combining marks), URIs with quotes,
// backslashes, braces, tabs and line ends, a document listed as not
// namespace-well-formed, and the negative gains of names made longer pass
// the checks, and the merge writes the outputs of the run.
TEST(Merge, EverythingTheAnalysisWritesIsReadBack) {
  TempDir dir;
  dir.write("latin1.xml",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<\xaa\xb5\xba caf\xe9=\"1\"><\xe9t\xe9 xmlns:\xe9=\"urn:\xe9\"/></\xaa\xb5\xba>\n");
  dir.write("names.xml",
            "<_-.9 xmlns=\"u&#9;&#10;&#13;&quot;\\}{ \xe2\x80\xae\" xmlns:1x=\"\" xmlns:p=\"urn:p\">"
            "<p:a:b p:x=\"1\" :y=\"2\" z:=\"3\"/><a\xcc\x80\xc2\xb7/>"
            "<\xe4\xb8\xad\xe6\x96\x87 x=\"&#1234;\"/></_-.9>\n");
  dir.write("uris.xml",
            "<r xmlns=\"u&#9;&#10;&#13;&quot;\\}{ \xe2\x80\xae\" xmlns:p=\"urn:p\">"
            "<p:a p:x=\"1\"/><a\xcc\x80\xc2\xb7/></r>\n");
  makeDirectories(dir, {"run"});
  // 27 one-letter names: the last of them gets a reduced name of two.
  std::string deep = "<a>";
  for (char letter = 'b'; letter <= 'z'; ++letter) deep += std::string("<") + letter + "/>";
  dir.write("deep.xml", deep + "<_/></a>");
  const auto run =
      runQuarvel({"--json", "-o", "run", "latin1.xml", "names.xml", "uris.xml", "deep.xml"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_LT(Json::parse(readFile(dir.path() + "/run/deep.stats.json"))["index"]["namingSavedBytes"], 0);
  expectMergeRewritesTheRun(dir, "run");
  EXPECT_NE(readFile(dir.path() + "/run/quarvel-corpus.rnc").find("'u\t\\x{A}\\x{D}\"\\x{5C}}{ "), std::string::npos);
  EXPECT_NE(readFile(dir.path() + "/run/quarvel-corpus.json").find("not namespace-well-formed: "), std::string::npos);
}

}  // namespace
