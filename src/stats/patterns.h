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
  void computePatterns(CElement* root, int32_t maxCount);

  int32_t getDistinctPatterns() const { return m_nPatterns; }

  // The steps of computePatterns.
  static void markFrequentNodes(CElement* element, int32_t threshold);
  static void countPatterns(CElement* element, int32_t& counter);

  // Adds the marked elements' name bytes (doubled for those with an end tag
  // unless flatten) and attribute name bytes to size, and their lines to
  // lines.
  static void measurePattern(CElement* element, int flatten, int32_t& size, int32_t& lines);
  static int32_t getPatternHeight(CElement* root);
  static int32_t getPatternSize(CElement* root);
  static int32_t getPatternFlattenSize(CElement* root);
  // Logs one line per marked element of the subtree (level 2).
  static void dumpPattern(CElement* element, int32_t level);

 private:
  int32_t m_nPatterns = 0;
};
