// The position of a parse error, through the program: line and column as
// expat's own checker xmlwf prints them for the same document, in the line
// on standard error, the index status and the JSON status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using testing_support::readFile;
using testing_support::runQuarvel;
using testing_support::TempDir;

// xmlwf's "FILE:LINE:COLUMN: MESSAGE" for the file, as "MESSAGE at line
// LINE, column COLUMN"; "" when it found no error.
std::string xmlwfPosition(const std::string& directory, const std::string& name) {
  const std::string command = "cd '" + directory + "' && xmlwf '" + name + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "";
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  const std::string prefix = name + ":";
  if (output.rfind(prefix, 0) != 0) return "";
  const size_t lineEnd = output.find(':', prefix.size());
  const size_t columnEnd = output.find(": ", lineEnd + 1);
  if (lineEnd == std::string::npos || columnEnd == std::string::npos) return "";
  std::string message = output.substr(columnEnd + 2);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message + " at line " + output.substr(prefix.size(), lineEnd - prefix.size()) + ", column " +
         output.substr(lineEnd + 1, columnEnd - lineEnd - 1);
}

TEST(ErrorPosition, EveryErrorKindAsXmlwfPrintsIt) {
  ASSERT_EQ(std::system("command -v xmlwf >/dev/null 2>&1"), 0)
      << "xmlwf not found: scripts/install-deps installs it (Debian package expat)";
  // A long first line puts the error past the first chunk of 1024 bytes.
  const std::string longLine = "<r a=\"" + std::string(3000, 'v') + "\">";
  const struct {
    const char* name;
    std::string document;
  } cases[] = {
      {"mismatched", "<a>\n  <b></c></a>"},
      {"token", "<a b=c/>"},
      {"undefined-entity", "<a>\n  <b>&nope;</b></a>"},
      {"duplicate-attribute", "<a>\n<b x=\"1\" x=\"2\"/></a>"},
      {"junk-after", "<a/>\n<b/>"},
      {"ended-early", "<a>\n  <b>"},
      {"empty", ""},
      {"invalid-utf8", "<a>\xff</a>"},
      {"nul", std::string("<a>x\0</a>", 9)},
      {"unknown-encoding", "<?xml version=\"1.0\" encoding=\"bogus\"?><a/>"},
      {"character-reference", "<a>&#0;</a>"},
      {"unclosed-comment", "<a><!-- x"},
      {"declaration", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>"},
      {"partial-character", "<a>\xc3"},
      {"wide-characters", "<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</b>"},
      {"crlf-lines", "<a>\r\n<b>\r\n</c>"},
      {"past-the-first-chunk", longLine + "\n" + longLine + "</x>"},
      {"amplification", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">"
                        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">"
                        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;\">]>\n"
                        "<r>&h;</r>"},
  };
  TempDir dir;
  std::vector<std::string> arguments = {"--json", "-j", "4", "-o", "out"};
  std::string expectedErr;
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".xml";
    dir.write("in/" + name, c.document);
    const std::string position = xmlwfPosition(dir.path() + "/in", name);
    ASSERT_NE(position, "") << name << ": xmlwf found no error";
    arguments.push_back("in/" + name);
    expectedErr += "quarvel: in/" + name + ": " + position + "\n";
  }
  dir.write("out/.keep", "");
  const auto result = runQuarvel(arguments, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, expectedErr);
  // The index status and the JSON status carry the same position.
  const std::string index = readFile(dir.path() + "/out/quarvel-index.json");
  const std::string shown = xmlwfPosition(dir.path() + "/in", "mismatched.xml");
  EXPECT_NE(index.find("\"failed: " + shown + "\""), std::string::npos) << index;
  EXPECT_NE(readFile(dir.path() + "/out/mismatched.stats.json").find("\"failed: " + shown + "\""), std::string::npos);

  // One input alone (its own analysis threads) and standard input give the same.
  EXPECT_EQ(runQuarvel({"in/past-the-first-chunk.xml"}, dir.path()).err,
            "quarvel: in/past-the-first-chunk.xml: " + xmlwfPosition(dir.path() + "/in", "past-the-first-chunk.xml") +
                "\n");
  testing_support::RunSetup setup;
  setup.standardInput = "<a>\n  <b></c></a>";
  EXPECT_EQ(runQuarvel({"-"}, dir.path(), setup).err, "quarvel: standard input: " + shown + "\n");
}

}  // namespace
