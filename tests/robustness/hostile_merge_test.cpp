// Damaged and hostile JSON through quarvel --merge: each case spoils the
// NAME.stats.json of one input of a two-input run. The merge names the file
// and its reason, writes nothing and exits 1; with --keep-going it writes
// the rest, the file listed as a failed input after the run's inputs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "report/json_fields.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::readFile;
using testing_support::runQuarvel;
using Json = nlohmann::ordered_json;

// Namespaces, an attribute and text, so that every kind of node is there.
const char kFirst[] =
    "<r xmlns=\"urn:x\" xmlns:p=\"urn:p\"><p:item id=\"1\">one</p:item><p:item id=\"2\">two</p:item></r>\n";
// Stays undamaged in every case, so that a merge with --keep-going still has one input to merge.
const char kSecond[] = "<r><v>1</v></r>\n";

// The earlier index the merge must leave alone.
const char kEarlierIndex[] = "the complete index of an earlier merge";

// One way to damage a.stats.json, with the exact reason the merge must give for it. The case sets
// either `spoil` or `text`, or neither; the test looks at `spoil` first.
struct HostileMergeCase {
  const char* name;
  // Spoils the figures of the first input; when null, `text` replaces them
  // (when that is null too, JSON nested 100000 deep).
  std::function<void(Json& figures)> spoil;
  // Written as the whole file, so it need not be JSON at all.
  const char* text;
  // The reason on standard error after "quarvel: run/a.stats.json: ".
  std::string reason;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as the struct.
void PrintTo(const HostileMergeCase& c, std::ostream* out) { *out << c.name; }

// The corpus node of the first input: 0 r, 1 p:item, 2 its attribute id.
Json& node(Json& figures, int index) { return figures["corpus"]["nodes"][index]; }

// The node indexes used here rest on the document in kFirst: another element or attribute there
// would shift them, and the reasons that quote a node number with them. Most damage is a single
// changed fact, so that the reason can only come from the check the case is about.
std::vector<HostileMergeCase> hostileMergeCases() {
  // 9223372036854775808, one more than the largest signed 64-bit integer and so the smallest
  // integer too large for a count. Being static, it can be used in the lambdas below without a
  // capture.
  static constexpr uint64_t twoTo63 = uint64_t{1} << 63;
  // Gives a function that overwrites one index figure. It captures key and value by copy because
  // it runs long after this function has returned; the key is a string literal, so its pointer
  // stays valid.
  auto set = [](const char* key, Json value) {
    return [key, value](Json& figures) { figures["index"][key] = value; };
  };
  // The same for one field of a corpus node. Cases that reach deeper, into an array or a namespace
  // entry, or that remove a field, bring their own lambda.
  auto setNode = [](int index, const char* key, Json value) {
    return [index, key, value](Json& figures) { node(figures, index)[key] = value; };
  };
  const std::string notCount = ", not a count (an integer from 0 to 2^63-1)";
  // Built from the constant, as the version cases are, so that they still hold when the layout
  // version is raised. VersionOlder picks its reason by it too: at version 1 the older one is 0,
  // which is reported as an unreadable version, not as the work of an older quarvel.
  const std::string readsOnly = " (this quarvel reads version " + std::to_string(kJsonLayoutVersion) + " only)";
  // The limits follow from kFirst as well. Its p:item occurs twice under one r in one document, so
  // a minimum of 3 per parent exceeds the maximum of 2, 0 occurrences fall below 1 document, and 3
  // documents exceed the tree's 1. Erasing index 7 of the eight value kinds leaves seven.
  return {
      // Nesting: refused before a document is built.
      {"Nested100000Deep", nullptr, nullptr, "JSON nested deeper than 32 levels"},
      {"NotJson", nullptr, "{\"format\": \"quarvel-stats\", ", "not a JSON document"},
      {"OtherFormat", [](Json& f) { f["format"] = "quarvel-index"; }, nullptr, "not the JSON figures of an input"},
      // The layout version.
      {"VersionOlder", [](Json& f) { f["version"] = kJsonLayoutVersion - 1; }, nullptr,
       kJsonLayoutVersion > 1 ? "written by an older quarvel: run it again with --json"
                              : "layout version 0" + readsOnly},
      {"VersionNewer", [](Json& f) { f["version"] = kJsonLayoutVersion + 1; }, nullptr,
       "layout version " + std::to_string(kJsonLayoutVersion + 1) + readsOnly},
      {"VersionText", [](Json& f) { f["version"] = "one"; }, nullptr, "layout version \"one\"" + readsOnly},
      {"VersionFraction", [](Json& f) { f["version"] = kJsonLayoutVersion + 0.5; }, nullptr,
       "layout version " + std::to_string(kJsonLayoutVersion) + ".5" + readsOnly},
      {"VersionMissing", [](Json& f) { f.erase("version"); }, nullptr, "layout version missing" + readsOnly},
      // Figures out of range.
      {"StreamSize2To63", set("streamSize", twoTo63), nullptr,
       "index figures: \"streamSize\" is 9223372036854775808" + notCount},
      {"StreamSize2To64Less1", set("streamSize", ~uint64_t{0}), nullptr,
       "index figures: \"streamSize\" is 18446744073709551615" + notCount},
      {"StreamSizeHuge", set("streamSize", 1.5e300), nullptr, "index figures: \"streamSize\" is 1.5e+300" + notCount},
      {"ElementsFraction", set("elements", 14.7), nullptr, "index figures: \"elements\" is 14.7" + notCount},
      {"PatternsNegative", set("patterns", -1), nullptr, "index figures: \"patterns\" is -1" + notCount},
      {"GainText", set("namingGain", "12%"), nullptr, "index figures: \"namingGain\" is \"12%\", not null or a number"},
      {"SavedBytesFraction", set("cumulatedSavedBytes", -0.5), nullptr,
       "index figures: \"cumulatedSavedBytes\" is -0.5, not a number of bytes (an integer from -(2^63-1) to 2^63-1)"},
      {"FigureMissing", [](Json& f) { f["index"].erase("depthMax"); }, nullptr,
       "index figures: \"depthMax\" missing"},
      {"DocumentsNegative", [](Json& f) { f["corpus"]["documents"] = -4; }, nullptr,
       "corpus facts, node 0: \"documents\" is -4" + notCount},
      {"DocumentsTwo", [](Json& f) { f["corpus"]["documents"] = 2; }, nullptr,
       "corpus facts of other than one document"},
      {"NodeDocumentsAboveTheTree", setNode(1, "documents", 3), nullptr,
       "corpus facts, node 1: \"documents\" 3 not from 1 to the 1 of the tree"},
      {"OccurrencesBelowDocuments", setNode(1, "occurrences", 0), nullptr,
       "corpus facts, node 1: fewer \"occurrences\" than \"documents\""},
      {"NameBytesBelowTheLocalNames", setNode(1, "nameBytes", 0), nullptr,
       "corpus facts, node 1: \"nameBytes\" below the bytes of its occurrences' local names"},
      {"NameBytesMissing", [](Json& f) { node(f, 1).erase("nameBytes"); }, nullptr,
       "corpus facts, node 1: \"nameBytes\" missing"},
      {"BytesOfCommentsNegative", [](Json& f) { f["corpus"]["bytesOf"]["comments"] = -1; }, nullptr,
       "corpus facts, node 0: \"comments\" is -1" + notCount},
      {"MinimumAboveMaximum", setNode(1, "minPerParent", 3), nullptr,
       "corpus facts, node 1: \"minPerParent\" above \"maxPerParent\", or that above \"occurrences\""},
      {"ValueKindFraction", [](Json& f) { node(f, 2)["valueKinds"][1] = 0.5; }, nullptr,
       "corpus facts, node 2: a value kind count is 0.5" + notCount},
      {"ValueKindsSeven", [](Json& f) { node(f, 2)["valueKinds"].erase(7); }, nullptr,
       "corpus facts, node 2: \"valueKinds\" not 8 counts"},
      {"FormUnknown", setNode(2, "forms", Json::array({"integer", "roman"})), nullptr,
       "corpus facts, node 2: form \"roman\" unknown"},
      {"NamespaceOccurrencesHuge", [](Json& f) { node(f, 0)["namespaces"][0]["occurrences"] = twoTo63; }, nullptr,
       "corpus facts, node 0: \"occurrences\" is 9223372036854775808" + notCount},
      {"ParentAfterItsChild", setNode(1, "parent", 2), nullptr,
       "corpus facts, node 1: \"parent\" 2 is no element before it"},
      {"ParentAnAttribute", [](Json& f) {
         Json child = node(f, 1);
         // Node 2 does come before the new node 3, so the order alone would allow it as a parent;
         // it must be refused because it is an attribute.
         child["parent"] = 2;
         child["name"] = "under";
         f["corpus"]["nodes"].push_back(child);
       }, nullptr, "corpus facts, node 3: \"parent\" 2 is no element before it"},
      {"TypeUnknown", setNode(2, "type", "comment"), nullptr, "corpus facts, node 2: \"type\" \"comment\" unknown"},
      // Names and URIs: only what the parser gives reaches the schema.
      {"NameWithASpace", setNode(1, "name", "p:item text"), nullptr,
       "corpus facts, node 1: \"name\" \"p:item text\" is no element name"},
      {"NameWithABrace", setNode(1, "name", "a}"), nullptr,
       "corpus facts, node 1: \"name\" \"a}\" is no element name"},
      {"NameEmpty", setNode(0, "name", ""), nullptr, "corpus facts, node 0: \"name\" \"\" is no element name"},
      {"NameStartingWithADigit", setNode(2, "name", "1d"), nullptr,
       "corpus facts, node 2: \"name\" \"1d\" is no attribute name"},
      {"AttributeANamespaceDeclaration", setNode(2, "name", "xmlns:q"), nullptr,
       "corpus facts, node 2: \"name\" \"xmlns:q\" is no attribute name"},
      {"NameTwice", [](Json& f) { f["corpus"]["nodes"].push_back(node(f, 2)); }, nullptr,
       "corpus facts, node 3: attribute \"id\" twice"},
      {"NameNotAString", setNode(1, "name", 7), nullptr, "corpus facts, node 1: \"name\" is 7, not a string"},
      {"PrefixWithASpace", [](Json& f) { node(f, 0)["namespaces"][1]["prefix"] = "p q"; }, nullptr,
       "corpus facts, node 0: prefix \"p q\" is no prefix"},
      {"UriWithNul", [](Json& f) { node(f, 0)["namespaces"][0]["uris"][0] = std::string("urn:\0x", 6); }, nullptr,
       "corpus facts, node 0: a namespace URI holds a NUL"},
      {"BeforeAChildItDoesNotHave", setNode(0, "before", Json::array({Json::array({"p:item", "q"})})), nullptr,
       "corpus facts, node 0: \"before\" names a child the element does not have"},
      // The status and the corpus facts agree.
      {"AnalysedWithoutCorpus", [](Json& f) { f["corpus"] = nullptr; }, nullptr,
       "an input analysed in full without its corpus facts"},
      {"FailedWithCorpus", [](Json& f) { f["status"] = "failed: no element found at line 1"; }, nullptr,
       "corpus facts of an input not analysed in full"},
  };
}

// GoogleTest builds a new fixture for each case, so each one damages figures in a directory of its
// own, fresh from a real run.
class HostileMerge : public ::testing::TestWithParam<HostileMergeCase> {
 protected:
  void SetUp() override {
    m_dir.write("a.xml", kFirst);
    m_dir.write("b.xml", kSecond);
    // Makes the directory run exist before the program is told to write there. The merge must pass
    // over this file: the test expects no message and no row for it.
    m_dir.write("run/.keep", "");
    m_dir.write("out/quarvel-index.html", kEarlierIndex);
    // The figures come from the program itself, so they are valid until a case spoils them. If
    // this run fails, the assertion ends SetUp and GoogleTest skips the test body.
    const auto run = runQuarvel({"--json", "-o", "run", "a.xml", "b.xml"}, m_dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  TempDir m_dir;
};

TEST_P(HostileMerge, NamesTheFileAndWritesNothingOrListsItAsFailed) {
  const HostileMergeCase& hostile = GetParam();
  const std::string path = m_dir.path() + "/run/a.stats.json";
  // An empty std::function converts to false, which leads on to the cases that replace the whole
  // file.
  if (hostile.spoil) {
    // Parsing the real file and writing it back changes nothing but the spoiled fact; ordered_json
    // also keeps the keys in their order.
    Json figures = Json::parse(readFile(path));
    hostile.spoil(figures);
    m_dir.write("run/a.stats.json", figures.dump(2));
  } else if (hostile.text != nullptr) {
    m_dir.write("run/a.stats.json", hostile.text);
  } else {
    // The brackets balance, so the text is well-formed JSON and only its depth can be the reason
    // to refuse it.
    m_dir.write("run/a.stats.json",
                "{\"format\":\"quarvel-stats\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
  }
  // Compared with the whole of standard error, so a second message, or one about b.stats.json,
  // fails the test too.
  const std::string told = "quarvel: run/a.stats.json: " + hostile.reason + "\n";

  // The strict merge has to run first: the one with --keep-going writes into the same directory,
  // after which the checks for untouched and absent files could no longer hold.
  const auto refused = runQuarvel({"--merge", "-o", "out", "run"}, m_dir.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, told);
  EXPECT_EQ(readFile(m_dir.path() + "/out/quarvel-index.html"), kEarlierIndex);
  EXPECT_FALSE(testing_support::fileExists(m_dir.path() + "/out/quarvel-index.json"));
  EXPECT_FALSE(testing_support::fileExists(m_dir.path() + "/out/quarvel-corpus.rnc"));

  // The damage, the message and the exit status are the same as before; only now the outputs are
  // written as well.
  const auto kept = runQuarvel({"--merge", "--keep-going", "-o", "out", "run"}, m_dir.path());
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, told);
  const Json index = Json::parse(readFile(m_dir.path() + "/out/quarvel-index.json"));
  const Json& rows = index["inputs"];
  // Stops the test here if a row is missing, since reading rows[1] past the end of a const array
  // is undefined.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["input"], "b.xml");
  EXPECT_EQ(rows[0]["status"], "analysed");
  // The damaged file goes by its own path, not as a.xml, and has no figures to point to, so its
  // "json" is null. It comes after b.xml although its name sorts before run/b.stats.json.
  EXPECT_EQ(rows[1]["input"], "run/a.stats.json");
  EXPECT_EQ(rows[1]["status"], "failed: " + hostile.reason);
  EXPECT_TRUE(rows[1]["json"].is_null());
  const Json corpus = Json::parse(readFile(m_dir.path() + "/out/quarvel-corpus.json"));
  // The corpus counts just the input that went into it and lists the other one apart.
  EXPECT_EQ(corpus["summary"]["merged"], 1);
  EXPECT_EQ(corpus["notMerged"][0]["input"], "run/a.stats.json");
}

INSTANTIATE_TEST_SUITE_P(Table, HostileMerge, ::testing::ValuesIn(hostileMergeCases()),
                         [](const ::testing::TestParamInfo<HostileMergeCase>& info) {
                           // Becomes part of the test's name, so the case names must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// Each file's figures in range, but their sums would overflow: the file
// that would make them fails, named with its reason.
TEST(HostileMergeSums, AFileWhoseFiguresWouldOverflowASumFails) {
  TempDir dir;
  dir.write("a.xml", kFirst);
  dir.write("b.xml", kSecond);
  ASSERT_EQ(runQuarvel({"--json=only", "-o", ".", "a.xml", "b.xml"}, dir.path()).status, 0);
  for (const char* name : {"a.stats.json", "b.stats.json"}) {
    Json figures = Json::parse(readFile(dir.path() + "/" + name));
    // 2^63-1 is the largest count a file may hold, so each file passes its own checks. Together
    // they would make 2^64-2, beyond a signed 64-bit total.
    figures["index"]["streamSize"] = std::numeric_limits<int64_t>::max();
    dir.write(name, figures.dump(2));
  }
  const auto merged = runQuarvel({"--merge", "--keep-going", "-o", ".", "."}, dir.path());
  EXPECT_EQ(merged.status, 1);
  // a.stats.json is added first and brings the total to the limit, so b.stats.json is the one
  // refused, and the only one named.
  EXPECT_EQ(merged.err, "quarvel: ./b.stats.json: figures too large to add to the other files'\n");
  const Json index = Json::parse(readFile(dir.path() + "/quarvel-index.json"));
  // The total is exactly the first file's figure: nothing of the refused file was added, and the
  // sum did not wrap round.
  EXPECT_EQ(index["totals"]["streamSize"], std::numeric_limits<int64_t>::max());
  EXPECT_EQ(index["inputs"][1]["status"], "failed: figures too large to add to the other files'");
}

}  // namespace
