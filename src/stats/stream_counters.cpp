#include "analyser/app_logic.h"
#include "model/tree_walk.h"
#include "stats/histogram.h"

void CAppLogic::resetCounters() {
  StreamCounters& s = m_stream;
  s.m_nLineFeeds = s.m_nStreamSize = s.m_nElements = s.m_nAttributes = 0;
  s.m_nComments = s.m_nCDataSections = s.m_nPInstructions = 0;
  s.m_nCommentBytes = s.m_nCDataBytes = 0;
  s.m_bFullStream = s.m_bInCData = 0;
  m_spacing.m_nPrefixedNames = 0;
}

void CAppLogic::resetDepth() {
  m_stream.m_nDepth = 0;
  CGrowArray<int32_t>& histogram = m_stream.m_depthHistogram;
  histogram.setSize(0);
  histogram.setSize(128);
  histogram.highWater = 0;
}

void CAppLogic::addDepth(int32_t delta) {
  if (delta > 0) {
    CGrowArray<int32_t>& histogram = m_stream.m_depthHistogram;
    int32_t d = m_stream.m_nDepth;
    if (d >= 0 && d < histogram.highWater)
      histogram.data[d] += 1;
    else if (d >= 0)
      histogram.setAtGrow(d, 1);
  }
  m_stream.m_nDepth += delta;
}

double CAppLogic::getDepthMean() const { return histogramMean(m_stream.m_depthHistogram, true); }

double CAppLogic::getDepthStdDev() const { return histogramMeanDeviation(m_stream.m_depthHistogram, getDepthMean()); }

int32_t CAppLogic::getDepthCount(int32_t level) const {
  const CGrowArray<int32_t>& histogram = m_stream.m_depthHistogram;
  return level >= 1 && level <= histogram.highWater ? histogram.data[level - 1] : 0;
}

void CAppLogic::listElementsAtDepth(int32_t level, CElementList& list) const {
  forEachElement(m_pRoot, [&](CElement* element, int32_t elementLevel) {
    if (elementLevel == level) list.append(element);
  });
}
