// The analyser: analyses one input at a time and holds everything the
// reports need about the last input analysed (the structure tree and every
// statistic). One analysis at a time per process: while process() runs, the
// parser's events are replayed into the tree and the statistics on a thread
// of its own, and nothing else may touch them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "analyser/event_queue.h"
#include "analyser/parser_driver.h"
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

using CElementList = CGrowArray<CElement*>;
using CNodeList = CGrowArray<CNode*>;

class CAppLogic {
 public:
  CAppLogic();
  virtual ~CAppLogic();
  CAppLogic(const CAppLogic&) = delete;
  CAppLogic& operator=(const CAppLogic&) = delete;

  // COM-style face: the reference count starts at 0 and a Release to 0
  // deletes the object; the batch driver owns its analyser directly.
  virtual int32_t QueryInterface(const InterfaceId& iid, void** out);
  virtual int32_t AddRef();
  virtual int32_t Release();

  CElement* getRoot() const { return m_pRoot; }
  // The element the next parser event belongs to, moved by the handlers.
  CElement* getCurrentElement() const { return m_pCurrent; }
  void setCurrentElement(CElement* element) { m_pCurrent = element; }

  // Analyses one input (local path, http:// or ftp:// URL). 1 when it was
  // opened and parsed without error (also when a cancel ended it early); 0 on
  // every failure, with the code in g_nLastError and a short reason in
  // getFailureReason(). The tree and statistics stay until the next call.
  virtual int process(const char* name);
  // Ends the read loop after the chunk in hand (from a handler, or from the
  // progress listener while process() runs).
  virtual void stop() { m_bStop = 1; }
  // Composes the plain-text statistical dump and hands it to the log.
  virtual int writeStatisticalDump();
  // Forgets the previous analysis: tree, repeated-value table, prefixes.
  virtual void clearAnalysis();
  virtual void setUserData(int data) { m_nUserData = data; }
  virtual int getUserData() const { return m_nUserData; }

  // Reports reading progress to listener (null: none); the listener must
  // outlive every process() call made while it is set.
  void setProgressListener(CProgressListener* listener) { m_pProgress = listener; }

  // Why the last process() returned 0 ("" when it did not), for the user.
  const std::string& getFailureReason() const { return m_failureReason; }
  // A handler ran out of memory where nothing recovers: no further event is
  // replayed and process() fails with 4000.
  void noteOutOfMemory() { m_bOutOfMemory = 1; }
  bool isOutOfMemory() const { return m_bOutOfMemory != 0; }
  // True once stop() was called during this process().
  bool isStopped() const { return m_bStop != 0; }
  // The raw counts of one chunk read (chunk[length] is 0): its line feeds
  // and its attribute spacing.
  void countChunk(const char* chunk, int32_t length);
  // countChunk, or queued for the values thread while one runs, so that the
  // counts follow the chunks the tree was built from.
  void takeChunk(const char* chunk, int32_t length);
  // While process() runs, values go to a thread of their own (CNode::takeValue).
  bool queuesValues() const { return m_pValueQueue != nullptr; }
  void queueValue(CNode* node, const char* text, size_t length);

  // ---- Stream counters and depth ----
  void resetCounters();
  void resetDepth();
  void addStreamSize(int32_t n) { m_stream.m_nStreamSize += n; }
  void setFullStream(int32_t flag) { m_stream.m_bFullStream = flag; }
  void addLineFeeds(int32_t n) { m_stream.m_nLineFeeds += n; }
  void addElements(int32_t n) { m_stream.m_nElements += n; }
  void addAttributes(int32_t n) { m_stream.m_nAttributes += n; }
  void addComments(int32_t count, int32_t bytes) {
    m_stream.m_nComments += count;
    m_stream.m_nCommentBytes += bytes;
  }
  void addCData(int32_t count, int32_t bytes) {
    m_stream.m_nCDataSections += count;
    m_stream.m_nCDataBytes += bytes;
  }
  void addPInstructions(int32_t n) { m_stream.m_nPInstructions += n; }
  void setInCData(int32_t flag) { m_stream.m_bInCData = flag; }
  int32_t isInCData() const { return m_stream.m_bInCData; }
  void addDepth(int32_t delta);

  // The name given to the last process() call ("" when none was stored).
  const char* getInputName() const { return m_pszInputName.c_str(); }
  int32_t getStreamSize() const { return m_stream.m_nStreamSize; }
  int32_t isFullStream() const { return m_stream.m_bFullStream; }
  int32_t getLineFeeds() const { return m_stream.m_nLineFeeds; }
  int32_t getNbTotalElements() const { return m_stream.m_nElements; }
  int32_t getNbTotalAttributes() const { return m_stream.m_nAttributes; }
  int32_t getNbTotalComments() const { return m_stream.m_nComments; }
  int32_t getCommentBytes() const { return m_stream.m_nCommentBytes; }
  int32_t getNbTotalCDataSections() const { return m_stream.m_nCDataSections; }
  int32_t getCDataBytes() const { return m_stream.m_nCDataBytes; }
  int32_t getNbTotalPInstructions() const { return m_stream.m_nPInstructions; }
  int32_t getDepth() const { return m_stream.m_nDepth; }
  // Number of levels seen.
  int32_t getDepthMax() const { return m_stream.m_depthHistogram.highWater; }
  // Mean level counted from 0, and its mean absolute deviation.
  double getDepthMean() const;
  double getDepthStdDev() const;
  // Start tags at a level counted from 1 (0 outside 1..getDepthMax()).
  int32_t getDepthCount(int32_t level) const;
  // Appends the structure elements at a tree level (the document element is
  // level 1); the list does not own them.
  void listElementsAtDepth(int32_t level, CElementList& list) const;

  // ---- Node naming ----
  void resetStructureStats();
  void computeNaming(CElement* element);
  void addNameCount(int32_t length, int32_t n);
  void addNameBytes(int32_t length, int32_t n);
  int32_t getNamingTotalSize() const;
  int32_t getNamingMin() const;
  int32_t getNamingMax() const;
  double getNamingMean() const;
  double getNamingStdDev() const;
  int32_t getNamingCount(int32_t length) const;
  int32_t getNamingBytes(int32_t length) const;
  // Appends a copy of every node name of that length, in walk order; the
  // caller owns the copies.
  void listNamesOfSize(int32_t length, CStringList& list) const;
  // Adds the structure size with reduced names to size, numbering nodes from
  // index; both are in-out.
  void computeReducedSize(CElement* element, int32_t& index, int32_t& size) const;

  // ---- Attributes ----
  void computeAttributes(CElement* element);
  void addDisorderedAttributes(int32_t n) { m_attributeStats.m_nDisorderedAttributes += n; }
  int32_t getAttributesMin() const { return m_attributeStats.m_nMinAttributes; }
  int32_t getAttributesMax() const { return m_attributeStats.m_nMaxAttributes; }
  double getAttributesMean() const;
  double getAttributesStdDev();
  double getAttributesDisorder() const;

  // ---- Patterns ----
  void resetPatterns();
  void markFrequentNodes(CElement* element, int32_t threshold);
  void countPatterns(CElement* element, int32_t& counter);
  int32_t getDistinctPatterns() const { return m_patterns.m_nPatterns; }
  int32_t getPatternOccurences() const { return m_naming.m_nMaxCount; }
  void measurePattern(CElement* element, int flatten, int32_t& size, int32_t& lines) const;
  int32_t getPatternHeight() const;
  int32_t getPatternSize() const;
  int32_t getPatternFlattenSize() const;
  // Logs one line per marked element of the subtree (level 2).
  void dumpPattern(CElement* element, int32_t level) const;

  // ---- Value kinds ----
  void classifyValues(CElement* element);

  // ---- Content ----
  void resetContentStats();
  void setContentMin(int32_t n) { m_content.m_nMinContentSize = n; }
  void setContentMax(int32_t n) { m_content.m_nMaxContentSize = n; }
  int32_t getContentMin() const { return m_content.m_nMinContentSize; }
  int32_t getContentMax() const { return m_content.m_nMaxContentSize; }
  void addContentValue(int32_t size) {
    m_content.m_nContentBytes += size;
    m_content.m_nContentValues += 1;
  }
  void addMultiPartValue(int32_t n) { m_content.m_nMultiPartValues += n; }
  // Counts one more repeat of the value's text over all nodes.
  void countRepeatedValue(const COwnedString* value);
  void countRepeatedValue(const char* text);
  void computeRepeatRatios(CElement* element);
  double getContentMean() const;
  void collectEmptyNodes(CElement* element, int elements, CNodeList& list) const;
  int32_t getNbEmptyElements() const;
  int32_t getEmptyElementOccurences() const;
  void listEmptyElements(CNodeList& list) const;
  int32_t getNbEmptyAttributes() const;
  int32_t getEmptyAttributeOccurences() const;
  void listEmptyAttributes(CNodeList& list) const;
  double getContentMultipleParts() const;
  static const char* getMultiPartVerdict(double percent);
  double getContentDuplicationMax() const { return m_content.m_dMaxRepeatRatio; }
  double getContentDuplicationMean() const;
  static const char* getCorrelationVerdict(double percent);
  double getContentDuplicationStdDev();
  // Appends a copy of the most repeated value (nothing when none repeated).
  void getTopmostDuplicatedContent(CStringList& list) const;

  // ---- Indentation, spacing and namespaces ----
  void resetSpacing();
  void addIndentation(int32_t n) { m_spacing.m_nIndentation += n; }
  int32_t getIndentation() const { return m_spacing.m_nIndentation; }
  void addAttributeSpacing(int32_t n) { m_spacing.m_nAttributeSpacing += n; }
  int32_t getAttributeSpacing() const { return m_spacing.m_nAttributeSpacing; }
  void countNamespacePrefix(const char* name);
  int32_t getNbTotalNamespaces() const { return m_spacing.m_prefixes.size; }
  double getNamespacesRatio() const;
  // Appends a copy of each prefix in order of first use; the caller owns them.
  void listNamespaces(CStringList& list) const;

 protected:
  virtual void initialize();

 private:
  // Resets every statistic, in the order process() uses.
  void resetStatistics();
  // The post-passes over the tree, in their fixed order.
  void runPostPasses();
  int fail(int32_t code, std::string reason);
  // fail() with code 4000 after memory ran out mid-analysis; the tree goes.
  int failOutOfMemory();

  CElement* m_pRoot = nullptr;
  CElement* m_pCurrent = nullptr;
  CParserDriver m_parser;
  std::atomic<int> m_bStop{0};  // read by both threads of process()
  std::atomic<int> m_bOutOfMemory{0};  // set by any thread of process()
  CEventQueue* m_pValueQueue = nullptr;
  std::string m_pszInputName;
  int m_nUserData = 0;
  std::atomic<int32_t> m_nRefCount{0};
  std::string m_failureReason;
  CProgressListener* m_pProgress = nullptr;

  StreamCounters m_stream;
  NamingStats m_naming;
  AttributeStats m_attributeStats;
  PatternStats m_patterns;
  ContentStats m_content;
  SpacingStats m_spacing;
};
