#include "stats/patterns.h"

#include <algorithm>
#include <string>

#include "base/log.h"
#include "model/tree_walk.h"
#include "stats/naming.h"

namespace {
// "(=kind)" for a node with a value kind, "" otherwise.
std::string kindSuffix(const CNode* node) {
  if (node->getValueKind() == 0) return "";
  const char* kind = node->getValueKindName();
  return std::string("(=") + (kind != nullptr ? kind : "") + ")";
}

const char* nameOf(const CNode* node) { return node->getName() != nullptr ? node->getName() : ""; }

// The log keeps the first 4095 characters of a message, so deeper blanks
// would only be cut off again; a deep structure must not cost quadratic time.
constexpr int32_t kMaxIndent = 4096;
}  // namespace

void PatternStats::computePatterns(CElement* root, int64_t maxCount) {
  markFrequentNodes(root, frequencyThreshold(maxCount));
  m_nPatterns = 0;
  countPatterns(root, m_nPatterns);
}

void PatternStats::markFrequentNodes(CElement* element, int64_t threshold) {
  forEachElement(element, [&](CElement* node, int32_t) {
    if (node->getCount() > threshold) node->setMarked(1);
    for (CAttribute* attribute : node->getAttributes())
      if (attribute != nullptr && attribute->getCount() > threshold) attribute->setMarked(1);
  });
}

void PatternStats::countPatterns(CElement* element, int64_t& counter) {
  // The walk visits a parent before its children, so an element unmarked
  // here is seen unmarked by its children: each of them then starts a
  // pattern of its own.
  forEachElement(element, [&](CElement* node, int32_t) {
    if (!node->isMarked()) return;
    CElement* parent = node->getParent();
    if (parent != nullptr && !parent->isMarked()) counter += 1;
    if (counter > 1) node->setMarked(0);
  });
}

void PatternStats::measurePattern(CElement* element, int flatten, int64_t& size, int64_t& lines) {
  forEachElement(element, [&](CElement* node, int32_t) {
    if (!node->isMarked()) return;
    int64_t length = static_cast<int64_t>(node->getNameLength());
    if (flatten == 0 && hasEndTag(node)) length *= 2;
    size += length;
    lines += node->getChildCount() > 0 ? 2 : 1;
    for (const CAttribute* attribute : node->getAttributes())
      if (attribute != nullptr) size += static_cast<int64_t>(attribute->getNameLength());
  });
}

int64_t PatternStats::getPatternHeight(CElement* root) {
  int64_t size = 0;
  int64_t lines = 0;
  measurePattern(root, 0, size, lines);
  return lines;
}

int64_t PatternStats::getPatternSize(CElement* root) {
  int64_t size = 0;
  int64_t lines = 0;
  measurePattern(root, 0, size, lines);
  return size;
}

int64_t PatternStats::getPatternFlattenSize(CElement* root) {
  int64_t size = 0;
  int64_t lines = 0;
  measurePattern(root, 1, size, lines);
  return size;
}

void PatternStats::dumpPattern(CElement* element, int32_t level) {
  forEachElement(element, [&](CElement* node, int32_t depth) {
    if (!node->isMarked()) return;
    int32_t indent = level + depth;
    std::string line(static_cast<size_t>(std::clamp(indent, 0, kMaxIndent)), ' ');
    line += "<";
    line += nameOf(node);
    line += kindSuffix(node);
    for (const CAttribute* attribute : node->getAttributes()) {
      if (attribute == nullptr) continue;
      line += " ";
      line += nameOf(attribute);
      line += kindSuffix(attribute);
    }
    line += ">\n";
    logText(2, line.c_str());
  });
}
