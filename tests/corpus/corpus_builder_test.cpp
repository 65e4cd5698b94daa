/*
 * Checks that two ways of building a corpus from the same inputs agree. One corpus takes each
 * input after its analysis has finished; the others have it prepared by a callback during the
 * analysis and add the result afterwards. Both are flattened to text by one function and compared
 * as strings, so a difference in a count, a name or an order shows up in the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analyser/app_logic.h"
#include "corpus/corpus_builder.h"
#include "support/test_support.h"

using testing_support::analyseDocument;

namespace {

struct Input {
  // The status is handed to the corpus as given, not derived from the document: e.xml is
  // well-formed, and only its "parse error" keeps it from being merged.
  const char* name;
  const char* document;
  const char* status;  // as the index would show it
};

// Documents that merge (namespaces, values, child orders, a DOCTYPE), one
// listed for its names and one that failed.
const Input kInputs[] = {
    {"a.xml", "<!DOCTYPE r><r xmlns:p='urn:p'><a k='open'>1</a><p:b/><a k='paid'>2</a></r>", "analysed"},
    {"b.xml", "<r xmlns='urn:d'><a k='open'>x</a><c/></r>", "analysed"},
    {"c.xml", "<r><a k='open'>3</a><c>2024-02-29</c><a/></r>", "analysed"},
    {"d.xml", "<r><q:x/></r>", "analysed"},
    {"e.xml", "<r><a>4</a></r>", "parse error"},
};

// Everything the outputs read of a corpus, as text.
std::string corpusText(const CCorpusBuilder& corpus) {
  // A field left out of this text is a field the comparison cannot see, so whatever the outputs
  // start to read from a corpus belongs here too.
  std::string text;
  const CCorpusTree& tree = corpus.tree();
  corpus.read([&](const CCorpusListing& listing, const CCorpusSummary&) {
    listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder* order) {
      text += std::to_string(level) + " " + node.name + " d" + std::to_string(node.documents) + " o" +
              std::to_string(node.occurrences) + " " + std::to_string(node.minPerParent()) + "-" +
              std::to_string(node.maxPerParent) + " f" + std::to_string(node.forms) + " b" +
              std::to_string(node.nameBytes) + (node.hadText ? " text" : "") + (node.mixed ? " mixed" : "") +
              (node.emptyValue ? " empty" : "") + " kinds";
      for (const int64_t count : node.kindCounts) text += " " + std::to_string(count);
      text += " values";
      for (const CValueCount& value : node.values.values())
        text += " " + value.text + "=" + std::to_string(value.count);
      for (const auto& [prefix, binding] : node.namespaces)
        for (const std::string& uri : binding.uris) text += " xmlns:" + prefix + "=" + uri;
      // The order is null for some nodes; the word before the children tells a sequence from a
      // mere order, so two corpora with the same children but a different verdict still differ.
      if (order != nullptr) {
        text += order->sequence ? " sequence" : " order";
        for (const CCorpusNode* child : order->children) text += " " + child->name;
      }
      text += "\n";
    });
  });
  const CCorpusDocuments& documents = tree.documents();
  text += "doctypes " + std::to_string(documents.doctypes) + " names";
  for (const std::string& name : documents.firstNames) text += " " + name;
  for (const auto& [uri, prefixes] : documents.prefixUses)
    for (const auto& [prefix, uses] : prefixes) text += " " + uri + ":" + prefix + "=" + std::to_string(uses);
  text += " bytes " + std::to_string(documents.indentationBytes) + " " + std::to_string(documents.valueBytes) + " " +
          std::to_string(documents.commentBytes);
  const CCorpusSummary summary = corpus.summary();
  text += "\nmerged " + std::to_string(summary.merged) + " bytes " + std::to_string(summary.bytes);
  for (const CUnmergedInput& input : summary.unmerged) text += "\nlisted " + input.name + ": " + input.status;
  return text;
}

// Inputs prepared beside their post-passes (the first becomes the corpus,
// the others merge into it) give the corpus that adding each input after
// its analysis gives, whether their value sets are taken or copied, and
// whether the first came with its listing (which the next input drops).
TEST(CorpusBuilder, PreparedInputsGiveWhatAddedInputsGive) {
  // The reference corpus: its text is what the prepared corpora below must reproduce exactly.
  CCorpusBuilder added;
  for (const Input& input : kInputs) {
    CAppLogic logic;
    logic.setRecordValueForms(true);
    analyseDocument(logic, input.document, input.name);
    added.addInput(logic, input.name, input.status);
  }
  const std::string expected = corpusText(added);
  // These two checks keep the comparison from passing on corpora that are wrong in the same way.
  // The prefix q in d.xml is never declared, so that input is listed though its status is
  // "analysed"; with e.xml failed, a.xml, b.xml and c.xml make the 3 merged.
  EXPECT_NE(expected.find("listed d.xml: not namespace-well-formed: "), std::string::npos) << expected;
  EXPECT_NE(expected.find("merged 3 "), std::string::npos) << expected;
  for (const auto& [takeValues, withListing] : {std::pair{true, false}, {false, false}, {true, true}}) {
    CCorpusBuilder prepared;
    // One turn serves all the inputs in sequence, so it must be emptied before each analysis and
    // again once its content is added.
    CPreparedInput turn;
    for (const Input& input : kInputs) {
      CAppLogic logic;
      logic.setRecordValueForms(true);
      // Must be set before the analysis starts, since the analysis is what runs it. It captures by
      // reference, so the corpus, the turn and the input have to outlive that call.
      logic.setBesidePostPasses(
          [&](const CAppLogic& analysis) { prepared.prepare(analysis, input.name, takeValues, withListing, turn); });
      turn.reset();
      analyseDocument(logic, input.document, input.name);
      ASSERT_TRUE(turn.ready) << input.name;
      // The size comes from the analysis only now, after it has ended; the turn was filled while
      // it was still under way.
      prepared.addPrepared(turn, input.name, input.status, logic.getStreamSize());
      // Adding uses the turn up: it is no longer ready and holds no tree, so the same input cannot
      // be added twice by mistake.
      EXPECT_FALSE(turn.ready);
      EXPECT_EQ(turn.tree, nullptr);
    }
    EXPECT_EQ(corpusText(prepared), expected) << (takeValues ? "taken" : "copied") << withListing;
  }
}

}  // namespace
