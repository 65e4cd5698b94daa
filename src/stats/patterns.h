// The repeated record structure (the pattern) and its flattening gain.
#pragma once

#include <cstdint>

class CElement;

class PatternStats {
 public:
  void reset() { m_nPatterns = 0; }

  // The post-pass, after the naming one: marks every node whose count is
  // above 80% of maxCount (the largest count of any node), then counts the
  // patterns the marks form, leaving only the first one marked.
  void computePatterns(CElement* root, int64_t maxCount);

  int64_t getDistinctPatterns() const { return m_nPatterns; }

  // The steps of computePatterns.
  // maxCount × 80 / 100, formed in 64 bits.
  static int64_t frequencyThreshold(int64_t maxCount) { return maxCount * 80 / 100; }
  static void markFrequentNodes(CElement* element, int64_t threshold);
  static void countPatterns(CElement* element, int64_t& counter);

  // Adds the marked elements' name bytes (doubled for those with an end tag
  // unless flatten) and attribute name bytes to size, and their lines to
  // lines.
  static void measurePattern(CElement* element, int flatten, int64_t& size, int64_t& lines);
  static int64_t getPatternHeight(CElement* root);
  static int64_t getPatternSize(CElement* root);
  static int64_t getPatternFlattenSize(CElement* root);
  // Logs one line per marked element of the subtree (level 2).
  static void dumpPattern(CElement* element, int32_t level);

 private:
  int64_t m_nPatterns = 0;
};
