#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "analyser/app_logic.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "model/value_kind.h"
#include "support/test_support.h"

using testing_support::analyseDocument;
using testing_support::TempDir;

namespace {

TEST(Process, EmptyFileFailsAsAFullEmptyAnalysis) {
  CAppLogic logic;
  g_nLastError = 0;
  EXPECT_EQ(analyseDocument(logic, ""), 0);
  EXPECT_EQ(g_nLastError, 5001);
  EXPECT_EQ(logic.getFailureReason(), "no element found at line 1, column 0");
  EXPECT_EQ(logic.isFullStream(), 1);
  EXPECT_EQ(logic.getStreamSize(), 0);
  EXPECT_EQ(logic.getNbTotalElements(), 0);
  ASSERT_NE(logic.getRoot(), nullptr);
  EXPECT_STREQ(logic.getRoot()->getName(), "__root__");
  EXPECT_EQ(logic.getRoot()->getChildCount(), 0);
}

TEST(Process, InputThatEndsBeforeItsDocumentFailsAfterAFullRead) {
  struct Case {
    std::string doc;
    const char* message;
    int32_t line;
    int32_t column;
    int32_t elements;
  };
  const Case cases[] = {
      {"  \n ", "no element found", 2, 1, 0},
      {"<?xml version='1.0'?>\n", "no element found", 2, 0, 0},
      {"<r><a>", "no element found", 1, 6, 2},
      {"<r><!-- open", "unclosed token", 1, 3, 1},
      {"<r>\xC3", "partial character", 1, 3, 1},
      {"<r>\n<a>12</a>\n<a>13</a>\n", "no element found", 4, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    CAppLogic logic;
    g_nLastError = 0;
    EXPECT_EQ(analyseDocument(logic, c.doc), 0);
    EXPECT_EQ(logic.getFailureReason(), std::string(c.message) + " at line " + std::to_string(c.line) + ", column " +
                                            std::to_string(c.column));
    EXPECT_EQ(g_nLastError, 5000 + c.line);
    EXPECT_EQ(logic.isFullStream(), 1);
    EXPECT_EQ(logic.getStreamSize(), static_cast<int32_t>(c.doc.size()));
    EXPECT_EQ(logic.getNbTotalElements(), c.elements);
  }
  // The post-passes ran: the values have their kind, the names their sizes.
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<r>\n<a>12</a>\n<a>13</a>\n"), 0);
  EXPECT_EQ(logic.getRoot()->findChild("r")->findChild("a")->getValueKind(), kValueNumber);
  EXPECT_EQ(logic.getNamingMax(), 8);
  // A complete document still succeeds.
  EXPECT_EQ(analyseDocument(logic, "<r>\n<a>12</a>\n<a>13</a>\n</r>"), 1);
  EXPECT_EQ(logic.getFailureReason(), "");
}

TEST(Process, SyntaxErrorFiguresCoverTheBytesBeforeTheError) {
  // 1024 bytes holding 10 line feeds and a tag with 4 surplus spaces (3
  // after its name, counted twice), then the error: the name of </oops> at
  // offset 1031, behind 2 more line feeds; the tag with surplus spaces after
  // the error does not count. A start tag cut by the first boundary: with a
  // "<" in a value, the stream ends there (offset 1030, inside the tag); with
  // a repeated attribute, at the repeat (offset 1020), before the chunk that
  // was rejected; the same at every read size.
  std::string first = "<doc>\n";
  for (int i = 0; i < 9; ++i) first += "<e>x</e>\n";
  first += "<pad   q=\"1\">" + std::string(1024 - first.size() - 19, 'p') + "</pad>";
  ASSERT_EQ(first.size(), 1024u);
  const std::string second = "\n<e>\n</oops>\n<e   f=\"1\"/>\n</doc>\n";
  const std::string cutTag = first.substr(0, 1014) + "<e   f=\"1\"   g=\"<\"/></doc>";
  const std::string repeated =
      first.substr(0, 1010) + "<e a=\"1\"  a=\"2\"   b=\"" + std::string(40, 'v') + "\"/></doc>";
  struct Row {
    std::string xml;
    int64_t streamSize, lineFeeds, spacing;
    const char* reason;
  };
  const Row rows[] = {
      {first + second, 1031, 12, 4, "mismatched tag at line 13, column 2"},
      {cutTag, 1030, 10, 4 + 4 + 2, "not well-formed (invalid token) at line 11, column 943"},
      {repeated, 1020, 10, 4 + 1, "duplicate attribute at line 11, column 933"},
  };
  for (const Row& row : rows) {
    for (int size : {1024, 7, 65536}) {
      SCOPED_TRACE(size);
      CAppLogic logic;
      logic.setReadSize(size);
      g_nLastError = 0;
      EXPECT_EQ(analyseDocument(logic, row.xml), 0);
      EXPECT_EQ(logic.getStreamSize(), row.streamSize);
      EXPECT_EQ(logic.getLineFeeds(), row.lineFeeds);
      EXPECT_EQ(logic.getAttributeSpacing(), row.spacing);
      EXPECT_EQ(logic.isFullStream(), 0);
      EXPECT_EQ(logic.getFailureReason(), row.reason);
    }
  }
}

// Calls stop() as soon as the first chunk has been read.
class StopAtFirstChunk : public CProgressListener {
 public:
  explicit StopAtFirstChunk(CAppLogic& logic) : m_logic(logic) {}
  void onInputStart(const char*, int64_t) override {}
  void onInputProgress(int64_t, int64_t) override { m_logic.stop(); }
  void onInputEnd() override {}

 private:
  CAppLogic& m_logic;
};

TEST(Process, StopEndsTheAnalysisAfterTheChunkInHand) {
  // 11 elements and 10 line feeds in the first chunk; many more after it.
  std::string first = "<doc>\n";
  for (int i = 0; i < 9; ++i) first += "<e>x</e>\n";
  first += "<pad>" + std::string(1024 - first.size() - 11, 'p') + "</pad>";
  ASSERT_EQ(first.size(), 1024u);
  std::string rest;
  for (int i = 0; i < 20000; ++i) rest += "\n<e a='1'>y</e>";
  rest += "</doc>";
  CAppLogic logic;
  StopAtFirstChunk listener(logic);
  logic.setProgressListener(&listener);
  EXPECT_EQ(analyseDocument(logic, first + rest), 1);
  EXPECT_EQ(logic.getStreamSize(), 1024);
  EXPECT_EQ(logic.getLineFeeds(), 10);
  EXPECT_EQ(logic.getNbTotalElements(), 11);
  EXPECT_EQ(logic.getNbTotalAttributes(), 0);
  EXPECT_EQ(logic.isFullStream(), 0);
  // The next input is analysed whole.
  logic.setProgressListener(nullptr);
  EXPECT_EQ(analyseDocument(logic, first + rest), 1);
  EXPECT_EQ(logic.getNbTotalElements(), 20011);
  EXPECT_EQ(logic.isFullStream(), 1);
}

// Records what the progress listener is told.
class ProgressRecorder : public CProgressListener {
 public:
  void onInputStart(const char*, int64_t expectedSize) override { started = expectedSize; }
  void onInputProgress(int64_t bytesRead, int64_t expectedSize) override {
    if (bytesRead < last) backwards = true;
    last = bytesRead;
    expected = expectedSize;
  }
  void onInputEnd() override {}
  int64_t started = -2, expected = -2, last = 0;
  bool backwards = false;
};

// The progress of a compressed input counts the compressed bytes against
// the file's size; its figures count the decoded bytes.
TEST(Process, CompressedInputProgressCountsTheCompressedBytes) {
  std::string doc = "<r>\n";
  for (int i = 0; doc.size() < 500000; ++i) doc += "<e n=\"" + std::to_string(i * 7919 % 100003) + "\"/>\n";
  doc += "</r>\n";
  std::string failure;
  const std::string compressed = testing_support::compressWith("gzip", doc, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  TempDir dir;
  const std::string path = dir.write("doc.xml.gz", compressed);
  CAppLogic logic;
  ProgressRecorder progress;
  logic.setProgressListener(&progress);
  ASSERT_EQ(logic.process(path.c_str()), 1) << logic.getFailureReason();
  EXPECT_EQ(logic.getStreamSize(), static_cast<int64_t>(doc.size()));
  const auto size = static_cast<int64_t>(compressed.size());
  EXPECT_EQ(progress.started, size);
  EXPECT_EQ(progress.expected, size);
  EXPECT_FALSE(progress.backwards);
  EXPECT_LE(progress.last, size);
  EXPECT_GT(progress.last, size / 2);
}

TEST(Process, MissingFileAndEmptyNameFail) {
  CAppLogic logic;
  g_nLastError = 0;
  EXPECT_EQ(logic.process("/nonexistent/quarvel.xml"), 0);
  EXPECT_EQ(g_nLastError, 4001);
  EXPECT_NE(logic.getFailureReason().find("cannot open file"), std::string::npos);
  EXPECT_EQ(logic.process(""), 0);
  EXPECT_EQ(g_nLastError, 4001);
  TempDir dir;
  EXPECT_EQ(logic.process(dir.path().c_str()), 0);  // a directory is no input
  EXPECT_EQ(g_nLastError, 4001);
}

TEST(Process, SecondAnalysisForgetsTheFirst) {
  CAppLogic logic;
  ASSERT_EQ(analyseDocument(logic, "<a x='1'><b/><b/>\n</a>"), 1);
  EXPECT_EQ(logic.getNbTotalElements(), 3);
  ASSERT_EQ(analyseDocument(logic, "<z/>"), 1);
  EXPECT_EQ(logic.getNbTotalElements(), 1);
  EXPECT_EQ(logic.getNbTotalAttributes(), 0);
  EXPECT_EQ(logic.getLineFeeds(), 0);
  EXPECT_EQ(logic.getRoot()->getChildCount(), 1);
  EXPECT_STREQ(logic.getRoot()->getChild(0)->getName(), "z");
  // A failed input shows an empty analysis, not the previous one.
  EXPECT_EQ(logic.process("/nonexistent/quarvel.xml"), 0);
  EXPECT_EQ(logic.getNbTotalElements(), 0);
}

TEST(Process, LongTokenAcrossChunksIsParsedToTheEnd) {
  // The mismatched end tag sits behind a token longer than a chunk: it must
  // be seen although the parser is never given a final call.
  std::string doc = "<r><e a=\"" + std::string(2500, 'v') + "\">" + std::string(600, 't') + "</x></r>";
  CAppLogic logic;
  EXPECT_EQ(analyseDocument(logic, doc), 0);
  EXPECT_EQ(logic.getNbTotalElements(), 2);
  EXPECT_EQ(g_nLastError, 5001);
}

TEST(Process, HugeAttributeValueIsAnalysed) {
  std::string doc = "<r><e a=\"" + std::string(64 << 20, 'v') + "\"/><f>tail</f></r>\n";
  CAppLogic logic;
  EXPECT_EQ(analyseDocument(logic, doc), 1);
  EXPECT_EQ(logic.getNbTotalElements(), 3);
  EXPECT_EQ(logic.getContentMax(), 64 << 20);
  EXPECT_EQ(logic.getStreamSize(), static_cast<int32_t>(doc.size()));
}

TEST(Process, HugeTokenAtTheEndIsStillParsed) {
  // Deferral is on when the input ends: the final call parses what the
  // parser held back, then finds r left open.
  std::string doc = "<r><e a=\"" + std::string(3 << 20, 'v') + "\"/>";
  CAppLogic logic;
  EXPECT_EQ(analyseDocument(logic, doc), 0);
  EXPECT_EQ(logic.getNbTotalElements(), 2);
  EXPECT_EQ(logic.getFailureReason(), "no element found at line 1, column 3145740");
  EXPECT_EQ(logic.isFullStream(), 1);
  EXPECT_EQ(analyseDocument(logic, doc + "</r>"), 1);
}

// The work beside the post-passes runs on a thread of its own, on the
// finished tree, for whole inputs parsed without error and with threads.
TEST(Process, WorkBesidePostPassesOnlyForAWholeInputWithThreads) {
  const struct {
    const char* document;
    bool threads;
    int calls;
  } cases[] = {
      {"<r><a/><b/></r>", true, 1},
      {"<r><a/><b/></r>", false, 0},
      {"<r><a/><b></r>", true, 0},
      {"<r><a/><b/>", true, 0},
  };
  for (const auto& c : cases) {
    CAppLogic logic;
    if (!c.threads) logic.setThreadsFrom(int64_t{1} << 40);
    int calls = 0;
    bool elsewhere = false;
    int64_t children = -1;
    const std::thread::id self = std::this_thread::get_id();
    logic.setBesidePostPasses([&](const CAppLogic& analysis) {
      ++calls;
      elsewhere = std::this_thread::get_id() != self;
      children = analysis.getRoot()->getChild(0)->getChildCount();
    });
    analyseDocument(logic, c.document);
    EXPECT_EQ(calls, c.calls) << c.document;
    if (calls == 0) continue;
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(children, 2);
  }
}

TEST(Process, InterfaceQuery) {
  CAppLogic logic;
  void* out = nullptr;
  EXPECT_EQ(logic.QueryInterface(IID_IAppLogic, &out), 0);
  EXPECT_EQ(out, &logic);
  EXPECT_EQ(logic.QueryInterface(InterfaceId{{1}}, &out), static_cast<int32_t>(0x80004002u));
  EXPECT_EQ(out, nullptr);
  auto* counted = new CAppLogic;
  EXPECT_EQ(counted->AddRef(), 1);
  EXPECT_EQ(counted->Release(), 0);  // deletes itself
}

}  // namespace
