/*
 * Multiplies by 33 and adds each unsigned byte: "ab" gives 3299.
 */
#include "model/string_hash_table.h"

uint32_t hashString(const char* text) {
  uint32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) h = h * 33 + *p;
  return h;
}
