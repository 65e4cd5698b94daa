#include <gtest/gtest.h>

#include <string>

#include "analyser/app_logic.h"
#include "corpus/document_facts.h"
#include "report/corpus_outputs.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

std::string pageOf(const char* document, int limit) {
  CAppLogic logic;
  logic.setRecordValueForms(true, limit);
  EXPECT_EQ(analyseDocument(logic, document), 1);
  CCorpusTree tree(limit);
  std::string fault;
  EXPECT_TRUE(corpusTreeOf(logic, "doc.xml", tree, fault)) << fault;
  CCorpusSummary summary;
  summary.merged = tree.root().documents;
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

}  // namespace
