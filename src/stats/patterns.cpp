#include "stats/patterns.h"

#include <algorithm>
#include <string>

#include "base/log.h"
#include "model/tree_walk.h"
#include "stats/naming.h"
#include "stats/wrapping.h"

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

void PatternStats::computePatterns(CElement* root, int32_t maxCount) {
  // Wide arithmetic, so that a count above 26,843,545 does not overflow.
  int32_t threshold = static_cast<int32_t>(static_cast<int64_t>(maxCount) * 80 / 100);
  markFrequentNodes(root, threshold);
  m_nPatterns = 0;
  countPatterns(root, m_nPatterns);
}

void PatternStats::markFrequentNodes(CElement* element, int32_t threshold) {
  forEachElement(element, [&](CElement* node, int32_t) {
    if (node->getCount() > threshold) node->setMarked(1);
    for (CAttribute* attribute : node->getAttributes())
      if (attribute != nullptr && attribute->getCount() > threshold) attribute->setMarked(1);
  });
}

void PatternStats::countPatterns(CElement* element, int32_t& counter) {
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

void PatternStats::measurePattern(CElement* element, int flatten, int32_t& size, int32_t& lines) {
  forEachElement(element, [&](CElement* node, int32_t) {
    if (!node->isMarked()) return;
    int32_t length = static_cast<int32_t>(node->getNameLength());
    if (flatten == 0 && hasEndTag(node)) length = wrapMul(length, 2);
    size = wrapAdd(size, length);
    lines = wrapAdd(lines, node->getChildCount() > 0 ? 2 : 1);
    for (const CAttribute* attribute : node->getAttributes())
      if (attribute != nullptr) size = wrapAdd(size, static_cast<int32_t>(attribute->getNameLength()));
  });
}

int32_t PatternStats::getPatternHeight(CElement* root) {
  int32_t size = 0;
  int32_t lines = 0;
  measurePattern(root, 0, size, lines);
  return lines;
}

int32_t PatternStats::getPatternSize(CElement* root) {
  int32_t size = 0;
  int32_t lines = 0;
  measurePattern(root, 0, size, lines);
  return size;
}

int32_t PatternStats::getPatternFlattenSize(CElement* root) {
  int32_t size = 0;
  int32_t lines = 0;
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
