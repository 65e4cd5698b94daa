// The analyser: analyses one input at a time and holds everything the
// reports need about the last input analysed (the structure tree and every
// statistic). One analysis at a time per process: while process() runs, the
// tree and the statistics belong to the analysis threads (see
// CAnalysisPipeline), and nothing else may touch them.
//
// The figures are kept by one statistics object per group (src/stats); the
// accessors below are the analyser's face for the reports and only read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "analyser/analysis_pipeline.h"
#include "analyser/expanded_names.h"
#include "analyser/progress_listener.h"
#include "model/element.h"
#include "model/string_list.h"
#include "stats/attributes.h"
#include "stats/content.h"
#include "stats/naming.h"
#include "stats/patterns.h"
#include "stats/spacing_namespaces.h"
#include "stats/stream_counters.h"

// A 16-byte interface id, compared byte for byte.
struct InterfaceId {
  uint8_t bytes[16];
};
extern const InterfaceId IID_IUnknown;
extern const InterfaceId IID_IAppLogic;

class CAppLogic final {
 public:
  CAppLogic();
  ~CAppLogic();
  CAppLogic(const CAppLogic&) = delete;
  CAppLogic& operator=(const CAppLogic&) = delete;

  // COM-style face: the reference count starts at 0 and a Release to 0
  // deletes the object; the batch driver owns its analyser directly.
  int32_t QueryInterface(const InterfaceId& iid, void** out);
  int32_t AddRef();
  int32_t Release();

  CElement* getRoot() const { return m_pRoot; }

  // Analyses one input (local path, http:// or ftp:// URL). 1 when it was
  // opened and parsed without error (also when a cancel ended it early); 0 on
  // every failure, with the code in g_nLastError and a short reason in
  // getFailureReason(). An input that ends before its document does (an
  // empty one too) fails as a parse error, with the figures of a complete
  // read. The tree and statistics stay until the next call.
  int process(const char* name);
  // Ends the read loop after the chunk in hand (from any thread while
  // process() runs, the progress listener's included).
  void stop() { m_pipeline.stop(); }
  // Forgets the previous analysis: tree, repeated-value table, prefixes.
  void clearAnalysis();
  void setUserData(int data) { m_nUserData = data; }
  int getUserData() const { return m_nUserData; }

  // Whether the analysis records what the corpus view needs, off by
  // default: the nodes test every value for the forms of the schema
  // datatypes (CNode::getValueForms) and keep their `enumerationLimit` + 1
  // smallest distinct values, and the names are recorded by namespace
  // (getExpandedNames).
  void setRecordValueForms(bool record, int enumerationLimit = kDefaultEnumerationLimit) {
    m_bRecordValueForms = record;
    m_nEnumerationLimit = enumerationLimit < 0 ? 0 : enumerationLimit;
  }
  bool recordsValueForms() const { return m_bRecordValueForms; }
  int getEnumerationLimit() const { return m_nEnumerationLimit; }
  // The names of the last input by namespace (recorded only with
  // setRecordValueForms), and whether it declared a document type.
  const CExpandedNames& getExpandedNames() const { return m_expandedNames; }
  bool declaredDoctype() const { return m_bDeclaredDoctype; }

  // Reports reading progress to listener (null: none); the listener must
  // outlive every process() call made while it is set.
  void setProgressListener(CProgressListener* listener) { m_pProgress = listener; }

  // Inputs of a known size below `bytes` are analysed on the calling
  // thread alone (no read-ahead, no analysis threads): for small documents
  // starting the threads costs more than they gain, and a batch that runs
  // several inputs at once has its cores busy already. 0 (the default):
  // every input gets its threads.
  void setThreadsFrom(int64_t bytes) { m_nThreadsFrom = bytes; }

  // Work on a finished analysis that may run while its post-passes do:
  // `work` (null: none) is called for each input analysed with threads
  // whose whole stream was read and parsed without error, once the
  // analysis threads are done, on a thread of its own beside the
  // post-passes (before them, on this thread, when no thread can be
  // started); process() returns only after it did. It may read the tree,
  // the expanded names and the stream's, content and spacing figures: the
  // post-passes change only the nodes' marks and value kinds (which it
  // must not read) and the naming, attribute, pattern and repeat figures.
  // It must leave everything it reads as it was, save the nodes' value
  // sets (only the corpus view reads those); what it throws is dropped.
  // Its thread adopts the calling thread's state (base/thread_state.h).
  using BesidePostPasses = std::function<void(const CAppLogic&)>;
  void setBesidePostPasses(BesidePostPasses work) { m_besidePostPasses = std::move(work); }

  // The size of the pieces the input is read and parsed in (default
  // kDefaultReadSize). No figure depends on it; only the tests set it, to
  // show just that.
  static constexpr int kDefaultReadSize = 1024;
  void setReadSize(int bytes) { m_nReadSize = bytes > 0 ? bytes : kDefaultReadSize; }

  // Why the last process() returned 0 ("" when it did not), for the user.
  const std::string& getFailureReason() const { return m_failureReason; }
  // The bytes the last process() read from its input, parsed or not (0 when
  // it could not open it or the input was empty).
  int64_t getBytesRead() const { return m_nBytesRead; }

  // ---- Stream counters and depth ----
  // The name given to the last process() call ("" when none was stored).
  const char* getInputName() const { return m_pszInputName.c_str(); }
  int64_t getStreamSize() const { return m_stream.getStreamSize(); }
  int32_t isFullStream() const { return m_stream.isFullStream(); }
  int64_t getLineFeeds() const { return m_stream.getLineFeeds(); }
  int64_t getNbTotalElements() const { return m_stream.getNbTotalElements(); }
  int64_t getNbTotalAttributes() const { return m_stream.getNbTotalAttributes(); }
  int64_t getNbTotalComments() const { return m_stream.getNbTotalComments(); }
  int64_t getCommentBytes() const { return m_stream.getCommentBytes(); }
  int64_t getNbTotalCDataSections() const { return m_stream.getNbTotalCDataSections(); }
  int64_t getCDataBytes() const { return m_stream.getCDataBytes(); }
  int64_t getNbTotalPInstructions() const { return m_stream.getNbTotalPInstructions(); }
  int32_t getDepth() const { return m_stream.getDepth(); }
  int32_t getDepthMax() const { return m_stream.getDepthMax(); }
  double getDepthMean() const { return m_stream.getDepthMean(); }
  double getDepthStdDev() const { return m_stream.getDepthStdDev(); }
  int64_t getDepthCount(int32_t level) const { return m_stream.getDepthCount(level); }
  void listElementsAtDepth(int32_t level, CElementList& list) const {
    StreamCounters::listElementsAtDepth(m_pRoot, level, list);
  }

  // ---- Node naming ----
  int64_t getNamingTotalSize() const { return m_naming.getNamingTotalSize(); }
  int32_t getNamingMin() const { return m_naming.getNamingMin(); }
  int32_t getNamingMax() const { return m_naming.getNamingMax(); }
  double getNamingMean() const { return m_naming.getNamingMean(); }
  double getNamingStdDev() const { return m_naming.getNamingStdDev(); }
  int64_t getNamingCount(int32_t length) const { return m_naming.getNamingCount(length); }
  int64_t getNamingBytes(int32_t length) const { return m_naming.getNamingBytes(length); }
  void listNamesOfSize(int32_t length, CStringList& list) const {
    NamingStats::listNamesOfSize(m_pRoot, length, list);
  }
  // The structure size with reduced names: from the naming post-pass, or
  // (when it did not run: a failed parse) by a walk of the tree.
  int64_t getReducedNameSize() const {
    int64_t size = 0;
    if (m_naming.getReducedSize(size)) return size;
    return NamingStats::computeReducedSize(m_pRoot);
  }

  // ---- Attributes ----
  int64_t getAttributesMin() const { return m_attributes.getAttributesMin(); }
  int64_t getAttributesMax() const { return m_attributes.getAttributesMax(); }
  bool hasAttributesMin() const { return m_attributes.hasAttributesMin(); }
  double getAttributesMean() const { return m_attributes.getAttributesMean(m_pRoot, getNbTotalElements()); }
  double getAttributesStdDev() const { return m_attributes.getAttributesStdDev(m_pRoot, getNbTotalElements()); }
  double getAttributesDisorder() const { return m_attributes.getAttributesDisorder(getNbTotalAttributes()); }

  // ---- Patterns ----
  int64_t getDistinctPatterns() const { return m_patterns.getDistinctPatterns(); }
  int64_t getPatternOccurences() const { return m_naming.getMaxCount(); }
  int64_t getPatternHeight() const { return PatternStats::getPatternHeight(m_pRoot); }
  int64_t getPatternSize() const { return PatternStats::getPatternSize(m_pRoot); }
  int64_t getPatternFlattenSize() const { return PatternStats::getPatternFlattenSize(m_pRoot); }
  void dumpPattern(CElement* element, int32_t level) const { PatternStats::dumpPattern(element, level); }

  // ---- Content ----
  int64_t getContentMin() const { return m_content.getContentMin(); }
  int64_t getContentMax() const { return m_content.getContentMax(); }
  double getContentMean() const { return m_content.getContentMean(); }
  int64_t getContentBytes() const { return m_content.getContentBytes(); }
  bool hasContentMin() const { return m_content.hasContentMin(); }
  int64_t getNbEmptyElements() const { return ContentStats::getNbEmptyElements(m_pRoot); }
  int64_t getEmptyElementOccurences() const { return ContentStats::getEmptyElementOccurences(m_pRoot); }
  void listEmptyElements(CNodeList& list) const { ContentStats::collectEmptyNodes(m_pRoot, 1, list); }
  int64_t getNbEmptyAttributes() const { return ContentStats::getNbEmptyAttributes(m_pRoot); }
  int64_t getEmptyAttributeOccurences() const { return ContentStats::getEmptyAttributeOccurences(m_pRoot); }
  void listEmptyAttributes(CNodeList& list) const { ContentStats::collectEmptyNodes(m_pRoot, 0, list); }
  double getContentMultipleParts() const { return m_content.getContentMultipleParts(getNbTotalElements()); }
  static const char* getMultiPartVerdict(double percent) { return ContentStats::getMultiPartVerdict(percent); }
  double getContentDuplicationMax() const { return m_content.getContentDuplicationMax(); }
  double getContentDuplicationMean() const { return m_content.getContentDuplicationMean(m_pRoot); }
  static const char* getCorrelationVerdict(double percent) { return ContentStats::getCorrelationVerdict(percent); }
  double getContentDuplicationStdDev() const { return m_content.getContentDuplicationStdDev(m_pRoot); }
  void getTopmostDuplicatedContent(CStringList& list) const { m_content.getTopmostDuplicatedContent(list); }

  // ---- Indentation, spacing and namespaces ----
  int64_t getIndentation() const { return m_spacing.getIndentation(); }
  int64_t getAttributeSpacing() const { return m_spacing.getAttributeSpacing(); }
  int64_t getNbTotalNamespaces() const { return m_spacing.getNbTotalNamespaces(); }
  double getNamespacesRatio() const {
    return m_spacing.getNamespacesRatio(getNbTotalElements(), getNbTotalAttributes());
  }
  void listNamespaces(CStringList& list) const { m_spacing.listNamespaces(list); }

 private:
  void initialize();
  // Resets every statistic, in the order process() uses.
  void resetStatistics();
  // The post-passes over the tree, in their fixed order.
  void runPostPasses();
  int fail(int64_t code, std::string reason);
  // fail() with code 4000 after memory ran out mid-analysis; the tree goes.
  int failOutOfMemory();

  CElement* m_pRoot = nullptr;
  std::string m_pszInputName;
  int m_nUserData = 0;
  bool m_bRecordValueForms = false;
  int m_nEnumerationLimit = kDefaultEnumerationLimit;
  bool m_bDeclaredDoctype = false;
  // The tree thread's while an input runs, like the tree.
  CExpandedNames m_expandedNames;
  std::atomic<int32_t> m_nRefCount{0};
  std::string m_failureReason;
  int64_t m_nBytesRead = 0;
  CProgressListener* m_pProgress = nullptr;
  int64_t m_nThreadsFrom = 0;
  int m_nReadSize = kDefaultReadSize;
  BesidePostPasses m_besidePostPasses;

  StreamCounters m_stream;
  NamingStats m_naming;
  AttributeStats m_attributes;
  PatternStats m_patterns;
  ContentStats m_content;
  SpacingStats m_spacing;

  // Feeds the statistics above while process() runs; the tree's nodes hand
  // their values to it.
  CAnalysisPipeline m_pipeline{m_stream, m_attributes, m_content, m_spacing};
};
