// Listings that both reports show per depth level and per name length,
// gathered in one walk of the structure tree each. Asking the analyser for
// one level (or one length) at a time walks the whole tree per row, which
// deep or long-named documents cannot afford.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/string_list.h"

class CElement;

// Slot l (1 <= l <= maxLevel) holds the structure elements at tree level l
// (the document element is level 1), in walk order; slot 0 stays empty.
// The same elements, in the same order, as listElementsAtDepth(l).
std::vector<std::vector<CElement*>> elementsByLevel(CElement* root, int32_t maxLevel);

// Slot n (1 <= n <= maxLength) holds the names of n bytes of every element
// below the root and every attribute, in walk order, once per node; slot 0
// stays empty. The same names, in the same order, as listNamesOfSize(n).
// The names point into the tree, which must outlive the result.
std::vector<std::vector<const char*>> namesByLength(CElement* root, int32_t maxLength);

// The texts joined by `separator`.
std::string joinTexts(const std::vector<const char*>& texts, const char* separator);

// Namespace prefixes as both reports show them: each followed by ":", joined
// by `separator` (empty slots skipped).
std::string joinPrefixes(const CStringList& prefixes, const char* separator);
