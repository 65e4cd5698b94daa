/*
 * Keeps running totals for a stream while it is read, plus a histogram of start tags by nesting
 * level, and counts line feeds in raw bytes. addDepth moves the current depth and fills the slots
 * from which the depth getters work out their figures. Totals carry over from one input to the
 * next unless reset runs in between.
 */
#include "stats/stream_counters.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/tree_walk.h"
#include "stats/histogram.h"

void StreamCounters::reset() {
  m_nLineFeeds = m_nStreamSize = m_nElements = m_nAttributes = 0;
  m_nComments = m_nCDataSections = m_nPInstructions = 0;
  m_nCommentBytes = m_nCDataBytes = 0;
  m_bFullStream = m_bInCData = 0;
  m_nDepth = 0;
  m_depthHistogram.setSize(0);
  m_depthHistogram.setSize(128);
  m_depthHistogram.highWater = 0;
}

void StreamCounters::addDepth(int32_t delta) {
  if (delta > 0) {
    // The slot is the depth before the move: with b inside a, a goes to slot 0 and b to slot 1. At
    // a negative depth nothing is counted, but the depth still moves.
    int32_t d = m_nDepth;
    if (d >= 0 && d < m_depthHistogram.highWater)
      m_depthHistogram.data[d] += 1;
    else if (d >= 0)
      m_depthHistogram.setAtGrow(d, 1);
  }
  m_nDepth += delta;
}

double StreamCounters::getDepthMean() const { return histogramMean(m_depthHistogram); }

double StreamCounters::getDepthStdDev() const { return histogramMeanDeviation(m_depthHistogram, getDepthMean()); }

int64_t StreamCounters::getDepthCount(int32_t level) const {
  return level >= 1 && level <= m_depthHistogram.highWater ? m_depthHistogram.data[level - 1] : 0;
}

void StreamCounters::listElementsAtDepth(CElement* root, int32_t level, CElementList& list) {
  forEachElement(root, [&](CElement* element, int32_t elementLevel) {
    if (elementLevel == level) list.append(element);
  });
}

int64_t countLineFeeds(const char* chunk, size_t n) {
  size_t i = 0;
  int64_t total = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step, one byte counter per lane (at most 255 steps
  // before the lanes are summed), instead of widening every byte.
  const __m128i wanted = _mm_set1_epi8('\n');
  while (i + 16 <= n) {
    // 5000 bytes go as 4080 (255 steps), then 912 (57 steps), and the last 8 one by one below.
    const size_t last = std::min(n, i + 255 * 16);
    __m128i lanes = _mm_setzero_si128();
    for (; i + 16 <= last; i += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + i)), wanted));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    total += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  for (; i < n; ++i) total += chunk[i] == '\n' ? 1 : 0;
  return total;
}
