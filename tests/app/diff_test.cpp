// quarvel --diff OLD NEW: two hand-made releases whose differences are
// written out here, found in the summary, the JSON and the page, and
// nothing else; the same runs swapped, a run against itself, a split run
// merged against the whole; trouble (exit 2, nothing written) and the
// files an operand's index may name outside it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::fileExists;
using testing_support::readFile;
using testing_support::runQuarvel;
using Json = nlohmann::ordered_json;

// Release 1 and release 2 of a small vocabulary. From 1 to 2: <note>
// appears in some items, @kind becomes required, @kind gains the value
// "b", <price> goes from integers to text, <gone> goes with c.xml, and
// new<b>.xml comes. The other values stay the same.
void writeReleases(const TempDir& dir) {
  dir.write("v1/a.xml", "<r><item id=\"1\" kind=\"a\"><name>x</name></item>"
                        "<item id=\"2\"><name>y</name><price>3</price></item></r>");
  dir.write("v1/b.xml", "<r><item id=\"1\"><name>x</name></item></r>");
  dir.write("v1/c.xml", "<r><item id=\"1\" kind=\"a\"><name>x</name></item><gone/></r>");
  dir.write("v2/a.xml", "<r><item id=\"1\" kind=\"a\"><name>x</name><note>hi</note></item>"
                        "<item id=\"2\" kind=\"b\"><name>y</name><price>very  cheap</price></item></r>");
  dir.write("v2/b.xml", "<r><item id=\"1\" kind=\"a\"><name>x</name></item></r>");
  dir.write("v2/new<b>.xml", "<r><item id=\"1\" kind=\"a\"><name>x</name></item></r>");
  for (const char* run : {"r1", "r2", "out"}) std::filesystem::create_directory(dir.path() + "/" + run);
  ASSERT_EQ(runQuarvel({"--json", "-d", "v1", "-o", "r1"}, dir.path()).status, 0);
  ASSERT_EQ(runQuarvel({"--json", "-d", "v2", "-o", "r2"}, dir.path()).status, 0);
}

struct Expected {
  std::string change;
  std::vector<std::string> changes;
};

// Every path that differs from release 1 to release 2.
const std::map<std::string, Expected> kPathChanges = {
    {"/r/item/note", {"added", {}}},
    {"/r/gone", {"removed", {}}},
    {"/r/item/@kind", {"changed", {"optional → required", "values added: \"b\""}}},
    {"/r/item/price",
     {"changed", {"datatype integer → text", "values added: \"very  cheap\"", "values removed: \"3\""}}},
};
const std::map<std::string, std::string> kInputChanges = {
    {"a.xml", "changed"}, {"b.xml", "changed"}, {"c.xml", "removed"}, {"new<b>.xml", "added"}};

std::map<std::string, Expected> pathsOf(const Json& diff) {
  std::map<std::string, Expected> paths;
  for (const Json& path : diff["paths"]) paths[path["path"]] = {path["change"], path["changes"]};
  return paths;
}

std::map<std::string, std::string> inputsOf(const Json& diff) {
  std::map<std::string, std::string> inputs;
  for (const Json& input : diff["inputs"])
    inputs[std::filesystem::path(input["input"].get<std::string>()).filename().string()] = input["change"];
  return inputs;
}

// The same difference seen from the other side.
std::string mirrored(const std::string& text) {
  if (text == "added") return "removed";
  if (text == "removed") return "added";
  const std::string arrow = " → ";
  const size_t at = text.find(arrow);
  if (at == std::string::npos) return text;
  const size_t start = text.rfind(' ', at - 1) + 1;  // after "datatype "
  return text.substr(0, start) + text.substr(at + arrow.size()) + arrow + text.substr(start, at - start);
}

// The changes of a path seen from the other side, values added listed
// before values removed.
std::vector<std::string> mirroredChanges(const std::vector<std::string>& changes) {
  const std::string added = "values added: ", removed = "values removed: ";
  std::vector<std::string> mirror, gained, lost;
  for (const std::string& change : changes) {
    if (change.rfind(added, 0) == 0)
      lost.push_back(removed + change.substr(added.size()));
    else if (change.rfind(removed, 0) == 0)
      gained.push_back(added + change.substr(removed.size()));
    else
      mirror.push_back(mirrored(change));
  }
  mirror.insert(mirror.end(), gained.begin(), gained.end());
  mirror.insert(mirror.end(), lost.begin(), lost.end());
  return mirror;
}

TEST(Diff, TheKnownDifferencesAndNothingElse) {
  TempDir dir;
  writeReleases(dir);
  const auto diff = runQuarvel({"--diff", "r1", "r2", "-o", "out", "--json"}, dir.path());
  ASSERT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(diff.err, "");
  EXPECT_EQ(diff.out,
            "paths: 1 added, 1 removed, 2 changed, 4 unchanged\n"
            "inputs: 1 added, 1 removed, 2 changed, 0 unchanged\n"
            "corpus: 198 bytes before, 234 after (+36, +18.18%)\n");
  const Json json = Json::parse(readFile(dir.path() + "/out/quarvel-diff.json"));
  EXPECT_EQ(json["format"], "quarvel-diff");
  EXPECT_TRUE(json["differs"].get<bool>());
  const auto paths = pathsOf(json);
  ASSERT_EQ(paths.size(), kPathChanges.size());
  for (const auto& [path, expected] : kPathChanges) {
    ASSERT_EQ(paths.count(path), 1u) << path;
    EXPECT_EQ(paths.at(path).change, expected.change) << path;
    EXPECT_EQ(paths.at(path).changes, expected.changes) << path;
  }
  EXPECT_EQ(inputsOf(json), kInputChanges);
  // Names that came and went are in the table of names.
  std::map<std::string, std::pair<int64_t, int64_t>> names;
  for (const Json& name : json["names"]) names[name["name"]] = {name["old"], name["new"]};
  EXPECT_EQ(names.at("note"), std::make_pair(int64_t{0}, int64_t{8}));  // with its end tag
  EXPECT_EQ(names.at("gone"), std::make_pair(int64_t{4}, int64_t{0}));
  // The content: every text and attribute value, 11 bytes in release 1, 25 in 2.
  std::map<std::string, std::pair<int64_t, int64_t>> bytes;
  for (const Json& figure : json["bytes"]) bytes[figure["figure"]] = {figure["old"], figure["new"]};
  EXPECT_EQ(bytes.at("Content bytes"), std::make_pair(int64_t{11}, int64_t{25}));

  const std::string page = readFile(dir.path() + "/out/quarvel-diff.html");
  for (const auto& [path, expected] : kPathChanges) EXPECT_NE(page.find("<td>" + path + "</td>"), std::string::npos);
  EXPECT_NE(page.find("new&lt;b&gt;.xml"), std::string::npos);
  EXPECT_EQ(page.find("new<b>"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);  // nothing to load
}

TEST(Diff, SwappedEveryDifferenceIsMirrored) {
  TempDir dir;
  writeReleases(dir);
  const auto diff = runQuarvel({"--diff", "r2", "r1", "-o", "out", "--json"}, dir.path());
  ASSERT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(diff.out,
            "paths: 1 added, 1 removed, 2 changed, 4 unchanged\n"
            "inputs: 1 added, 1 removed, 2 changed, 0 unchanged\n"
            "corpus: 234 bytes before, 198 after (-36, -15.38%)\n");
  const Json json = Json::parse(readFile(dir.path() + "/out/quarvel-diff.json"));
  const auto paths = pathsOf(json);
  ASSERT_EQ(paths.size(), kPathChanges.size());
  for (const auto& [path, expected] : kPathChanges) {
    ASSERT_EQ(paths.count(path), 1u) << path;
    EXPECT_EQ(paths.at(path).change, mirrored(expected.change)) << path;
    EXPECT_EQ(paths.at(path).changes, mirroredChanges(expected.changes)) << path;
  }
  for (const auto& [input, change] : inputsOf(json)) EXPECT_EQ(change, mirrored(kInputChanges.at(input))) << input;
}

// A run against itself, and a run split in two and merged against the
// whole (its inputs matched by name, the whole's by relative path): nothing.
TEST(Diff, TheSameRunsDifferInNothing) {
  TempDir dir;
  writeReleases(dir);
  for (const char* run : {"whole", "s1", "s2", "merged"}) std::filesystem::create_directory(dir.path() + "/" + run);
  ASSERT_EQ(runQuarvel({"--json", "-o", "whole", "v1/a.xml", "v1/b.xml", "v1/c.xml"}, dir.path()).status, 0);
  ASSERT_EQ(runQuarvel({"--json", "-o", "s1", "v1/a.xml"}, dir.path()).status, 0);
  ASSERT_EQ(runQuarvel({"--json", "-o", "s2", "v1/b.xml", "v1/c.xml"}, dir.path()).status, 0);
  ASSERT_EQ(runQuarvel({"--json", "--merge", "-o", "merged", "s1", "s2"}, dir.path()).status, 0);
  for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
           {"r1", "r1"}, {"whole", "merged"}, {"merged", "whole"}, {"r1", "merged"}, {"r1/a.stats.json", "s1/a.stats.json"}}) {
    const auto diff = runQuarvel({"--diff", before, after, "-o", "out", "--json"}, dir.path());
    EXPECT_EQ(diff.status, 0) << before << " " << after << ": " << diff.out << diff.err;
    EXPECT_EQ(diff.out.substr(0, 30), "paths: 0 added, 0 removed, 0 c") << before << " " << after;
    const Json json = Json::parse(readFile(dir.path() + "/out/quarvel-diff.json"));
    EXPECT_FALSE(json["differs"].get<bool>());
    EXPECT_TRUE(json["paths"].empty() && json["inputs"].empty() && json["names"].empty());
  }
}

// Each is trouble: exit 2, a message naming the file, nothing written.
TEST(Diff, TroubleWritesNothing) {
  TempDir dir;
  writeReleases(dir);
  dir.write("notjson.stats.json", "<r/>");
  std::string old = readFile(dir.path() + "/r1/a.stats.json");
  old.replace(old.find("\"version\": 2"), 12, "\"version\": 1");
  dir.write("old/a.stats.json", old);
  std::filesystem::create_directory(dir.path() + "/empty");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--diff", "r1", "missing"}, "quarvel: missing: not found\n"},
      {{"--diff", "notjson.stats.json", "r1"}, "quarvel: notjson.stats.json: "},
      {{"--diff", "r1", "old"}, "quarvel: old/a.stats.json: written by an older quarvel: run it again with --json\n"},
      {{"--diff", "empty", "r1"}, "quarvel: empty: no NAME.stats.json files"},
      {{"--diff", "r1"}, "quarvel: --diff takes two operands, OLD and NEW\n"},
      {{"--diff", "r1", "r2", "r2"}, "quarvel: --diff takes two operands, OLD and NEW\n"},
      {{"--diff", "--merge", "r1", "r2"}, "quarvel: --diff and --merge exclude each other\n"},
  };
  for (const auto& [arguments, message] : cases) {
    std::vector<std::string> line = arguments;
    line.insert(line.end(), {"-o", "out"});
    const auto run = runQuarvel(line, dir.path());
    EXPECT_EQ(run.status, 2) << message;
    EXPECT_EQ(run.err.substr(0, message.size()), message);
    EXPECT_EQ(run.out, "") << message;
    EXPECT_FALSE(fileExists(dir.path() + "/out/quarvel-diff.html")) << message;
  }
}

// An input that failed on one side is matched and shown failed there.
TEST(Diff, AnInputFailedOnOneSide) {
  TempDir dir;
  dir.write("v1/a.xml", "<r><x/></r>");
  dir.write("v2/a.xml", "<r><x></r>");
  for (const char* run : {"r1", "r2"}) std::filesystem::create_directory(dir.path() + "/" + run);
  ASSERT_EQ(runQuarvel({"--json", "-d", "v1", "-o", "r1"}, dir.path()).status, 0);
  ASSERT_EQ(runQuarvel({"--json", "-d", "v2", "-o", "r2"}, dir.path()).status, 1);
  const auto diff = runQuarvel({"--diff", "r1", "r2", "--json"}, dir.path());
  ASSERT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(diff.out.substr(0, diff.out.find('\n', diff.out.find('\n') + 1) + 1),
            "paths: 0 added, 2 removed, 0 changed, 0 unchanged\n"
            "inputs: 0 added, 0 removed, 1 changed, 0 unchanged\n");
  const Json json = Json::parse(readFile(dir.path() + "/quarvel-diff.json"));
  ASSERT_EQ(json["inputs"].size(), 1u);
  EXPECT_EQ(json["inputs"][0]["oldStatus"], "analysed");
  EXPECT_EQ(json["inputs"][0]["newStatus"].get<std::string>().rfind("failed: ", 0), 0u);
  EXPECT_NE(readFile(dir.path() + "/quarvel-diff.html").find("<td class=\"failed\">failed: "), std::string::npos);
}

// A row of an operand's index whose JSON link leads out of the operand is
// taken as the row alone: the file there is never opened.
TEST(Diff, NoFileOutsideTheOperandIsRead) {
  TempDir dir;
  writeReleases(dir);
  dir.write("secret.stats.json", "not for reading");
  Json index = Json::parse(readFile(dir.path() + "/r1/quarvel-index.json"));
  index["inputs"][0]["json"] = "../secret.stats.json";
  dir.write("r1/quarvel-index.json", index.dump(2));
  std::filesystem::remove(dir.path() + "/r1/a.stats.json");
  const auto diff = runQuarvel({"--diff", "r1", "r1", "-o", "out"}, dir.path());
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.err, "");
}

}  // namespace
