// Compressed inputs through the program: each format as a file, on standard
// input and over HTTP gives the figures of the decoded document; damaged and
// cut streams fail with the decoder's reason; -d takes the compressed names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "input/url_test_servers.h"
#include "support/test_support.h"

using nlohmann::json;
using testing_support::compressWith;
using testing_support::readFile;
using testing_support::runQuarvel;
using testing_support::RunSetup;
using testing_support::TempDir;

namespace {

struct Format {
  const char* tool;
  const char* suffix;
};
const Format kFormats[] = {{"gzip", ".gz"}, {"bzip2", ".bz2"}, {"xz", ".xz"}, {"zstd", ".zst"}};

// A catalogue of some 200 kB, with blanks, attributes and repeated values,
// so that every section of the figures has something in it.
std::string sampleDocument() {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalogue xmlns:x=\"urn:x\">\n";
  for (int i = 0; doc.size() < 200000; ++i) {
    const std::string n = std::to_string(i);
    doc += "  <book id=\"b" + n + "\" x:lang=\"" + (i % 3 == 0 ? "en" : "fr") + "\">\n    <title>Title " + n +
           "</title>\n    <price>" + std::to_string(i % 50) + ".50</price>\n    <!-- note -->\n  </book>\n";
  }
  return doc + "</catalogue>\n";
}

// The figures of a JSON report, without the input's name (also in its
// corpus facts).
json figuresOf(const std::string& path) {
  json figures = json::parse(readFile(path), nullptr, false);
  if (!figures.is_object()) return figures;
  figures.erase("input");
  if (figures["corpus"].is_object()) figures["corpus"].erase("firstDocuments");
  return figures;
}

std::string compressedOrFail(const char* tool, const std::string& data) {
  std::string failure;
  std::string bytes = compressWith(tool, data, failure);
  EXPECT_TRUE(failure.empty()) << failure;
  return bytes;
}

TEST(CompressedInputs, FilesAndStandardInputGiveTheFiguresOfTheDecodedDocument) {
  const std::string doc = sampleDocument();
  TempDir dir;
  dir.write("plain/doc.xml", doc);
  ASSERT_EQ(runQuarvel({"--json=only", "-o", "plain", "plain/doc.xml"}, dir.path()).status, 0);
  const json expected = figuresOf(dir.path() + "/plain/doc.stats.json");
  ASSERT_TRUE(expected.is_object());

  std::vector<std::string> files;
  for (const Format& format : kFormats) {
    const std::string compressed = compressedOrFail(format.tool, doc);
    const std::string name = std::string(format.tool) + ".xml" + format.suffix;
    files.push_back("in/" + name);
    dir.write(files.back(), compressed);

    SCOPED_TRACE(format.tool);
    const std::string out = std::string("stdin-") + format.tool;
    std::filesystem::create_directory(dir.path() + "/" + out);
    RunSetup setup;
    setup.standardInput = compressed;
    const auto piped = runQuarvel({"--json=only", "-o", out, "-"}, dir.path(), setup);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(figuresOf(dir.path() + "/" + out + "/stdin.stats.json"), expected);
  }

  // The files, by name and by -d: the report is named without the
  // compression suffix.
  std::vector<std::string> arguments{"--json=only", "-o", "files"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  std::filesystem::create_directory(dir.path() + "/files");
  const auto run = runQuarvel(arguments, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const Format& format : kFormats)
    EXPECT_EQ(figuresOf(dir.path() + "/files/" + format.tool + ".stats.json"), expected) << format.tool;
}

// -d takes *.xml.gz, *.xml.bz2, *.xml.xz and *.xml.zst in any letter case,
// and nothing else compressed.
TEST(CompressedInputs, DirectoriesTakeTheCompressedNames) {
  TempDir dir;
  const std::string doc = "<r><i>1</i></r>\n";
  for (const char* name :
       {"a.xml.gz", "B.XML.BZ2", "c.xml.Xz", "d.Xml.zst", "e.gz", "f.txt.gz", "g.xml.lz", "h.xml.gz.bak"})
    dir.write(std::string("data/") + name, doc);
  const auto run = runQuarvel({"--json=only", "-o", ".", "-d", "data"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json index = json::parse(readFile(dir.path() + "/quarvel-index.json"), nullptr, false);
  std::vector<std::string> inputs;
  for (const json& row : index["inputs"]) inputs.push_back(row["input"].get<std::string>());
  EXPECT_EQ(inputs, (std::vector<std::string>{"data/B.XML.BZ2", "data/a.xml.gz", "data/c.xml.Xz", "data/d.Xml.zst"}));
  for (const char* report : {"B", "a", "c", "d"})
    EXPECT_TRUE(testing_support::fileExists(dir.path() + "/" + report + ".stats.json")) << report;
}

// A damaged stream and one cut short fail as a failed read does: exit 1,
// the decoder's reason on standard error and in the index, the report of
// what was decoded marked a portion; a compressed file that is not XML
// fails as the same file uncompressed does.
TEST(CompressedInputs, DamagedCutAndNotXmlFailWithTheDecodersReason) {
  const std::string doc = sampleDocument();
  const std::string notXml = "hello, world\nthis is no XML\n";
  TempDir dir;
  dir.write("data/notxml.xml", notXml);
  struct Expected {
    std::string input;
    std::regex reason;
    bool reported;  // bytes were decoded before the fault
  };
  std::vector<Expected> expected;
  std::filesystem::create_directory(dir.path() + "/plain");
  const auto plain = runQuarvel({"--json=only", "-o", "plain", "data/notxml.xml"}, dir.path());
  ASSERT_EQ(plain.status, 1);
  const std::string plainPrefix = "quarvel: data/notxml.xml: ";
  ASSERT_EQ(plain.err.rfind(plainPrefix, 0), 0u) << plain.err;
  // The parser's message, as a pattern that matches it alone.
  const std::string notXmlReason =
      std::regex_replace(plain.err.substr(plainPrefix.size(), plain.err.size() - plainPrefix.size() - 1),
                         std::regex(R"([()\[\].*+?^$|{}\\])"), R"(\$&)");
  std::filesystem::remove(dir.path() + "/data/notxml.xml");

  for (const Format& format : kFormats) {
    const std::string tool = format.tool;
    // Blocks of 100 kB, so that bzip2 too decodes something before a fault.
    const std::string compressed = compressedOrFail(tool == "bzip2" ? "bzip2 -1" : format.tool, doc);
    const size_t cutAt = compressed.size() * 3 / 4;
    std::string damaged = compressed;
    damaged[cutAt] = static_cast<char>(damaged[cutAt] ^ 0x55);
    const std::string prefix = "data/" + tool + "-";
    dir.write(prefix + "cut.xml" + format.suffix, compressed.substr(0, cutAt));
    dir.write(prefix + "damaged.xml" + format.suffix, damaged);
    dir.write(prefix + "notxml.xml" + format.suffix, compressedOrFail(format.tool, notXml));
    expected.push_back({prefix + "cut.xml" + format.suffix,
                        std::regex(tool + " data cut short after " + std::to_string(cutAt) + " compressed bytes"),
                        true});
    expected.push_back({prefix + "damaged.xml" + format.suffix,
                        std::regex(tool + " data damaged at compressed byte [0-9]+: [^\n]+"), true});
    expected.push_back({prefix + "notxml.xml" + format.suffix, std::regex(notXmlReason), false});
  }

  const auto run = runQuarvel({"--json", "-o", ".", "-d", "data"}, dir.path());
  EXPECT_EQ(run.status, 1);
  const json index = json::parse(readFile(dir.path() + "/quarvel-index.json"), nullptr, false);
  ASSERT_TRUE(index.is_object()) << run.err;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.input);
    const json* row = nullptr;
    for (const json& r : index["inputs"])
      if (r["input"] == e.input) row = &r;
    ASSERT_NE(row, nullptr);
    const std::string status = (*row)["status"].get<std::string>();
    ASSERT_EQ(status.rfind("failed: ", 0), 0u) << status;
    const std::string reason = status.substr(8);
    EXPECT_TRUE(std::regex_match(reason, e.reason)) << reason;
    EXPECT_NE(run.err.find("quarvel: " + e.input + ": " + reason + "\n"), std::string::npos) << run.err;
    const std::string base = e.input.substr(5, e.input.find(".xml") - 5);
    if (e.reported) {
      const json figures = figuresOf(dir.path() + "/" + base + ".stats.json");
      EXPECT_EQ(figures["status"], status);
      EXPECT_EQ(figures["stream"]["full"], false);
      EXPECT_GT(figures["stream"]["size"].get<long>(), 0);
      EXPECT_NE(readFile(dir.path() + "/" + base + ".stats.html").find("(portion only)"), std::string::npos);
    }
  }
}

// A decoder's library is mapped only once an input of its format is met.
TEST(CompressedInputs, DecoderLibrariesLoadOnlyForTheirFormat) {
  TempDir dir;
  const std::string doc = "<r><i>1</i></r>\n";
  dir.write("plain.xml", doc);
  dir.write("doc.xml.xz", compressedOrFail("xz", doc));
  dir.write("doc.xml.bz2", compressedOrFail("bzip2", doc));
  RunSetup traced;
  traced.environment = {"LD_DEBUG=files"};
  const auto plain = runQuarvel({"plain.xml"}, dir.path(), traced);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(plain.err.find("file=libexpat.so.1"), std::string::npos) << "no trace of the loader:\n" << plain.err;
  EXPECT_EQ(plain.err.find("liblzma"), std::string::npos);
  EXPECT_EQ(plain.err.find("libbz2"), std::string::npos);
  const auto xz = runQuarvel({"doc.xml.xz"}, dir.path(), traced);
  ASSERT_EQ(xz.status, 0) << xz.err;
  EXPECT_NE(xz.err.find("file=liblzma.so.5"), std::string::npos);
  EXPECT_EQ(xz.err.find("libbz2"), std::string::npos);
}

// A compressed file served as such (no Content-Encoding: http.server sends
// .gz as application/gzip) is decoded the same way.
TEST(CompressedInputs, UrlBodiesAreDecodedWithoutContentEncoding) {
  const std::string doc = sampleDocument();
  TempDir dir;
  dir.write("plain/doc.xml", doc);
  ASSERT_EQ(runQuarvel({"--json=only", "-o", "plain", "plain/doc.xml"}, dir.path()).status, 0);
  const json expected = figuresOf(dir.path() + "/plain/doc.stats.json");
  for (const Format& format : kFormats)
    dir.write(std::string("served/") + format.tool + ".xml" + format.suffix, compressedOrFail(format.tool, doc));
  auto server = quarvel_test::startHttpServer(dir.path() + "/served");
  REQUIRE_SERVER(server);
  std::vector<std::string> arguments{"--json=only", "-o", "urls"};
  for (const Format& format : kFormats)
    arguments.push_back(server->url(std::string("/") + format.tool + ".xml" + format.suffix));
  std::filesystem::create_directory(dir.path() + "/urls");
  const auto run = runQuarvel(arguments, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  for (const Format& format : kFormats)
    EXPECT_EQ(figuresOf(dir.path() + "/urls/" + format.tool + ".stats.json"), expected) << format.tool;
}

}  // namespace
