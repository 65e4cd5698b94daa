// Counters raised while the input is read and parsed, and the depth
// histogram kept by the start-tag handler.
#pragma once

#include <cstdint>

#include "model/element.h"
#include "model/grow_array.h"

class StreamCounters {
 public:
  // Every counter to 0; the depth histogram starts afresh with 128 slots.
  void reset();

  void addStreamSize(int64_t n) { m_nStreamSize += n; }
  void setStreamSize(int64_t n) { m_nStreamSize = n; }
  void setFullStream(int32_t flag) { m_bFullStream = flag; }
  void addLineFeeds(int64_t n) { m_nLineFeeds += n; }
  void addElements(int64_t n) { m_nElements += n; }
  void addAttributes(int64_t n) { m_nAttributes += n; }
  void addComments(int64_t count, int64_t bytes) {
    m_nComments += count;
    m_nCommentBytes += bytes;
  }
  void addCData(int64_t count, int64_t bytes) {
    m_nCDataSections += count;
    m_nCDataBytes += bytes;
  }
  void addPInstructions(int64_t n) { m_nPInstructions += n; }
  void setInCData(int32_t flag) { m_bInCData = flag; }
  int32_t isInCData() const { return m_bInCData; }
  // A start tag (+1) counts one more tag at the current level and goes one
  // level down; an end tag (-1) goes one up.
  void addDepth(int32_t delta);

  int64_t getStreamSize() const { return m_nStreamSize; }
  int32_t isFullStream() const { return m_bFullStream; }
  int64_t getLineFeeds() const { return m_nLineFeeds; }
  int64_t getNbTotalElements() const { return m_nElements; }
  int64_t getNbTotalAttributes() const { return m_nAttributes; }
  int64_t getNbTotalComments() const { return m_nComments; }
  int64_t getCommentBytes() const { return m_nCommentBytes; }
  int64_t getNbTotalCDataSections() const { return m_nCDataSections; }
  int64_t getCDataBytes() const { return m_nCDataBytes; }
  int64_t getNbTotalPInstructions() const { return m_nPInstructions; }
  int32_t getDepth() const { return m_nDepth; }
  // Number of levels seen.
  int32_t getDepthMax() const { return m_depthHistogram.highWater; }
  // Mean level counted from 0, and its mean absolute deviation.
  double getDepthMean() const;
  double getDepthStdDev() const;
  // Start tags at a level counted from 1 (0 outside 1..getDepthMax()).
  int64_t getDepthCount(int32_t level) const;
  // Appends the structure elements at a tree level below root (the document
  // element is level 1); the list does not own them.
  static void listElementsAtDepth(CElement* root, int32_t level, CElementList& list);

 private:
  int64_t m_nStreamSize = 0;
  int32_t m_bFullStream = 0;
  int64_t m_nLineFeeds = 0;
  int64_t m_nElements = 0;
  int64_t m_nAttributes = 0;
  int64_t m_nComments = 0;
  int64_t m_nCommentBytes = 0;
  int64_t m_nCDataSections = 0;
  int64_t m_nCDataBytes = 0;
  int64_t m_nPInstructions = 0;
  int32_t m_bInCData = 0;
  int32_t m_nDepth = 0;
  // Slot d: start tags at level d + 1; highWater: the number of levels seen.
  CGrowArray<int64_t> m_depthHistogram;
};

// The line feeds among `length` bytes.
int64_t countLineFeeds(const char* bytes, size_t length);
