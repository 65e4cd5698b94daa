// The raw markup scanner: surplus spaces inside the tags of one chunk.
#pragma once

#include <cstdint>

// Scans one zero-terminated chunk tag by tag and returns the surplus spaces
// found inside its tags (a run of k >= 2 spaces counts k - 1).
int32_t countAttributeSpacing(const char* text);
