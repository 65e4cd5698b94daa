// Fuzz target: the raw markup scanner over one chunk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stats/markup_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Chunks are at most 1024 bytes and reach the scanner zero-terminated.
  std::string chunk(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024);
  volatile int32_t count = countAttributeSpacing(chunk.c_str());
  (void)count;
  return 0;
}
