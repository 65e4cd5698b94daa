#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/stats_fixture.h"

namespace {

using stats_test::analyse;

std::vector<std::string> namespaces(const CAppLogic& logic) {
  CStringList list;
  logic.listNamespaces(list);
  std::vector<std::string> out;
  for (const COwnedString* prefix : list) out.push_back(prefix->str());
  destroyStringList(list);
  return out;
}

TEST(Namespaces, PrefixedNamesAndDistinctPrefixes) {
  struct Row {
    const char* xml;
    std::vector<std::string> prefixes;
    double ratio;
  };
  const std::vector<Row> rows = {
      // 3 prefixed start tags and 1 prefixed attribute of 4 tags and 2
      // attributes; the declaration is not counted.
      {"<p:a xmlns:p=\"urn:x\"><p:b/><p:c p:d=\"2\"/><e/></p:a>", {"p"}, 4.0 / 6},
      {"<a XMLNS:x=\"1\" XmlNs:y=\"2\" xmlns=\"u\"/>", {}, 0.0},
      {"<r P:a=\"1\" p:b=\"2\"/>", {"P", "p"}, 2.0 / 3},
      {"<r :x=\"1\" y:=\"2\"/>", {"y"}, 1.0 / 3},       // a leading colon is no prefix
      {"<a:b:c q:r=\"1\"><q:s/></a:b:c>", {"a", "q"}, 1.0},  // the part before the first colon
      {"<r><s/></r>", {}, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(namespaces(logic), row.prefixes);
    EXPECT_EQ(logic.getNbTotalNamespaces(), static_cast<int32_t>(row.prefixes.size()));
    EXPECT_DOUBLE_EQ(logic.getNamespacesRatio(), row.ratio);
  }
}

TEST(Namespaces, EmptyDocumentHasNoRatio) {
  CAppLogic logic;
  ASSERT_EQ(analyse(logic, ""), 0);  // fails, with the figures of a complete read
  EXPECT_EQ(logic.getNamespacesRatio(), 0.0);
}

TEST(Indentation, BlankPiecesAndLeadingBlanksOfText) {
  struct Row {
    std::string xml;
    int32_t indentation;
  };
  const std::vector<Row> rows = {
      {"<r>\n  <a/>\n  <b/>\n</r>", 3 + 3 + 1},
      {"<r>  x</r>", 2},
      {"<r>x  </r>", 0},                  // trailing blanks are content
      {"<r>\xC3\xA9</r>", 0},              // an accented letter alone is text
      {"<r>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</r>", 0},
      {"<r>  \xE6\x97\xA5</r>", 2},      // two blanks, then a CJK letter
      {"<r>\t\r\n x</r>", 3},             // the parser reports CR LF as one line feed
      {"<r><![CDATA[  x]]></r>", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    CAppLogic logic;
    ASSERT_EQ(analyse(logic, row.xml), 1);
    EXPECT_EQ(logic.getIndentation(), row.indentation);
  }
}

}  // namespace
