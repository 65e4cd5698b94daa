#include "stats/markup_scanner.h"

int32_t countAttributeSpacing(const char*) { return 0; }
