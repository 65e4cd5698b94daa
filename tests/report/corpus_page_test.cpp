#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "analyser/app_logic.h"
#include "corpus/corpus_builder.h"
#include "corpus/document_facts.h"
#include "report/corpus_names.h"
#include "report/corpus_outputs.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

void treeOf(const char* document, int limit, CCorpusTree& tree, int64_t* bytes = nullptr) {
  CAppLogic logic;
  logic.setRecordValueForms(true, limit);
  EXPECT_EQ(analyseDocument(logic, document), 1);
  std::string fault;
  EXPECT_TRUE(corpusTreeOf(logic, "doc.xml", tree, fault)) << fault;
  if (bytes != nullptr) *bytes = logic.getStreamSize();
}

std::string pageOf(const char* document, int limit) {
  CCorpusTree tree(limit);
  int64_t bytes = 0;
  treeOf(document, limit, tree, &bytes);
  CCorpusSummary summary;
  summary.merged = tree.root().documents;
  summary.bytes = bytes;
  return formatCorpusPage(tree, summary, false, false);
}

// Per path with values: the number of distinct values (exact up to the
// limit, else "more than N"), every value with its count while there are at
// most N (each cut at 40 characters), and the datatype chosen.
TEST(CorpusPage, DistinctValuesAndTheirCounts) {
  const std::string long50(50, 'v');
  const std::string document = "<r><s k='open'>1</s><s k='paid'>2</s><s k='open'>" + long50 + "</s></r>";
  const std::string page = pageOf(document.c_str(), 3);
  EXPECT_NE(page.find("<td>NCName</td><td class=\"number\">2</td><td>\"open\" (2), \"paid\" (1)</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td>token</td><td class=\"number\">3</td><td>\"1\" (1), \"2\" (1), \"" +
                      std::string(40, 'v') + "...\" (1)</td>"),
            std::string::npos)
      << page;

  const std::string few = pageOf(document.c_str(), 1);
  EXPECT_NE(few.find("<td class=\"number\">more than 1</td><td></td>"), std::string::npos) << few;
}

// Names and values as the page shows them: escaped wherever the special
// character falls (within the first eight bytes, in the last eight, past
// them, beyond the cut), cut after 40 characters however many bytes each
// takes, and left alone when there is nothing to escape.
TEST(CorpusPage, NamesAndValuesEscapedAndCut) {
  const std::string e45 = [] {
    std::string text;
    for (int i = 0; i < 45; ++i) text += "\xC3\xA9";  // é
    return text;
  }();
  const struct {
    std::string written;  // in the document, inside k='...'
    std::string shown;
  } cases[] = {
      {"a&lt;b", "a&lt;b"},
      {"abcdefg&amp;", "abcdefg&amp;"},
      {"abcdefgh\"", "abcdefgh&quot;"},
      {"abcdefghijklmnop&gt;q", "abcdefghijklmnop&gt;q"},
      {"plain value past eight", "plain value past eight"},
      {e45, e45.substr(0, 80) + "..."},
      {std::string(38, 'x') + "&lt;&gt;yyy", std::string(38, 'x') + "&lt;&gt;..."},
      {std::string(45, 'z') + "&amp;", std::string(40, 'z') + "..."},
  };
  std::string document = "<r xmlns:p='urn:a&amp;\"b'><p:v/>";
  for (size_t i = 0; i < std::size(cases); ++i)
    document += "<e" + std::to_string(i) + " k='" + cases[i].written + "'/>";
  document += "</r>";
  const std::string page = pageOf(document.c_str(), 12);
  for (const auto& c : cases)
    EXPECT_NE(page.find("<td>\"" + c.shown + "\" (1)</td></tr>\n"), std::string::npos) << c.shown << "\n" << page;
  EXPECT_NE(page.find("<td>{urn:a&amp;&quot;b}v</td><td>element</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("px\">&lt;{urn:a&amp;&quot;b}v&gt;</td>"), std::string::npos) << page;
}

// A corpus whose tables take more than one buffer of rows: every row whole
// and in its table, the tables and the text between them in page order.
TEST(CorpusPage, TablesLongerThanOneBuffer) {
  constexpr int kNames = 1500;
  std::string document = "<r>";
  for (int i = 0; i < kNames; ++i) document += "<e" + std::to_string(i) + " a" + std::to_string(i) + "='v'/>";
  document += "</r>";
  const std::string page = pageOf(document.c_str(), 12);
  ASSERT_GT(page.size(), size_t{1} << 20);
  const size_t names = page.find("id=\"names\"");
  const size_t tree = page.find("id=\"tree\"");
  const size_t end = page.rfind("</tbody>\n</table>");
  ASSERT_NE(names, std::string::npos);
  ASSERT_NE(tree, std::string::npos);
  EXPECT_LT(page.find("getElementById(\"names\")", names), tree);
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    for (const std::string& row :
         {"<td>e" + n + "</td><td>element</td><td class=\"number\" data-value=\"1\">1</td>",
          "<td>a" + n + "</td><td>attribute</td><td class=\"number\" data-value=\"1\">1</td>"}) {
      const size_t at = page.find(row, names);
      EXPECT_LT(at, tree) << row;
    }
    const size_t element = page.find("px\">&lt;e" + n + "&gt;</td><td class=\"number\">1</td>", tree);
    const size_t attribute = page.find("px\">@a" + n + "</td><td class=\"number\">1</td>", tree);
    EXPECT_LT(element, attribute) << n;
    EXPECT_LT(attribute, end) << n;
  }
  EXPECT_EQ(page.find("</tr>", end), std::string::npos);
}

// The names table: each expanded name over its paths, its written names'
// bytes by the naming figures' rule (an element with an end tag twice, the
// prefix counted as written), most bytes first.
TEST(CorpusPage, NameBytesByExpandedName) {
  const char* document = "<p:r xmlns:p='urn:u' k='v'><p:s/><q:s xmlns:q='urn:u'>t</q:s><s k='w'/></p:r>";
  const std::string page = pageOf(document, 12);
  struct Row {
    const char* name;
    const char* type;
    int64_t occurrences;
    int64_t bytes;
  };
  // {urn:u}r: "p:r" twice; {urn:u}s: "p:s" once, "q:s" twice; s once;
  // k on two paths.
  const Row rows[] = {{"{urn:u}s", "element", 2, 9}, {"{urn:u}r", "element", 1, 6}, {"k", "attribute", 2, 2},
                      {"s", "element", 1, 1}};
  size_t previous = 0;
  for (const Row& row : rows) {
    const std::string cells = std::string("<td>") + row.name + "</td><td>" + row.type +
                              "</td><td class=\"number\" data-value=\"" + std::to_string(row.occurrences) + "\">" +
                              std::to_string(row.occurrences) + "</td><td class=\"number\" data-value=\"" +
                              std::to_string(row.bytes) + "\">";
    const size_t at = page.find(cells);
    ASSERT_NE(at, std::string::npos) << row.name << "\n" << page;
    EXPECT_GT(at, previous) << row.name;
    previous = at;
  }
  EXPECT_NE(page.find("Element names</th><td class=\"number\">16</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("Attribute names</th><td class=\"number\">2</td>"), std::string::npos) << page;
}

// Shares in hundredths of a percent, rounded half up, exact over the whole
// 64-bit range (a double would round 2^63 - 1 and its neighbours alike).
TEST(CorpusPage, ShareRounding) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t part;
    int64_t total;
    int64_t hundredths;
  } cases[] = {
      {0, 0, 0},
      {5, 0, 0},
      {0, 7, 0},
      {1, 3, 3333},
      {2, 3, 6667},
      {1, 20000, 1},  // 0.005%: half rounds up
      {1, 40000, 0},
      {3, 40000, 1},
      {99989, 100000, 9999},
      {19999, 20000, 10000},  // below the whole, yet 100.00%
      {7, 7, 10000},
      {kMost, kMost, 10000},
      {kMost / 2, kMost, 5000},
      {kMost - 1, kMost, 10000},
      {kMost / 20000, kMost, 0},  // just below half of a hundredth
      {kMost / 20000 + 1, kMost, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shareInHundredths(c.part, c.total), c.hundredths) << c.part << " of " << c.total;
}

// Merged totals past 2^31 (and past 2^32) stay exact from the facts to the
// page: the corpus bytes, a name's bytes and its share.
TEST(CorpusPage, MergedBytesPast2To31) {
  CCorpusTree one(12);
  treeOf("<r/>", 12, one);
  one.childOf(one.root(), "r", false).nameBytes = int64_t{3} << 30;  // 3 GiB of names in one document
  CCorpusBuilder builder(12);
  for (int i = 0; i < 4; ++i) builder.addDocument(one, int64_t{6} << 30);
  std::string page;
  builder.read([&](const CCorpusListing& listing, const CCorpusSummary& summary) {
    EXPECT_EQ(summary.bytes, int64_t{24} << 30);
    page = formatCorpusPage(listing.tree(), summary, false, false);
  });
  EXPECT_NE(page.find("Total bytes (documents merged)</th><td class=\"number\">25769803776</td>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("data-value=\"12884901888\">12884901888</td><td class=\"number\" data-value=\"5000\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("Element names</th><td class=\"number\">12884901888</td><td class=\"number\">50.00%</td>"),
            std::string::npos)
      << page;
}

}  // namespace
