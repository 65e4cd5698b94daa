/*
 * Sorts the nodes of the structure tree into slots by level or by name length, and joins texts for
 * display. Each gathering function makes a single walk and drops whatever falls outside the
 * requested range. The results hold plain pointers into the tree.
 */
#include "report/report_listings.h"

#include "model/element.h"
#include "model/tree_walk.h"

std::vector<std::vector<CElement*>> elementsByLevel(CElement* root, int32_t maxLevel) {
  // One slot more than the maximum lets levels index directly; a zero or negative maximum still
  // gives slot 0.
  std::vector<std::vector<CElement*>> levels(static_cast<size_t>(maxLevel > 0 ? maxLevel : 0) + 1);
  forEachElement(root, [&](CElement* element, int32_t level) {
    if (level >= 1 && level <= maxLevel) levels[static_cast<size_t>(level)].push_back(element);
  });
  return levels;
}

std::vector<std::vector<const char*>> namesByLength(CElement* root, int32_t maxLength) {
  std::vector<std::vector<const char*>> lengths(static_cast<size_t>(maxLength > 0 ? maxLength : 0) + 1);
  auto add = [&](const CNode* node) {
    const char* name = node->getName();
    const size_t length = node->getNameLength();
    if (name != nullptr && length >= 1 && length <= static_cast<size_t>(maxLength > 0 ? maxLength : 0))
      lengths[length].push_back(name);
  };
  forEachElement(root, [&](CElement* element, int32_t level) {
    // The node at level 0 adds no name of its own, but its attributes are still visited.
    if (level > 0) add(element);
    for (const CAttribute* attribute : element->getAttributes())
      if (attribute != nullptr) add(attribute);
  });
  return lengths;
}

std::string joinTexts(const std::vector<const char*>& texts, const char* separator) {
  std::string joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

std::string joinPrefixes(const CStringList& prefixes, const char* separator) {
  std::string joined;
  for (const COwnedString* prefix : prefixes) {
    if (prefix == nullptr) continue;
    // Testing the text, not the position, avoids a leading separator after skipped slots: null, a,
    // b gives "a:, b:" with ", ".
    if (!joined.empty()) joined += separator;
    joined += prefix->str();
    joined += ':';
  }
  return joined;
}
