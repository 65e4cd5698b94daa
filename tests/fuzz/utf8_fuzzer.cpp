// Fuzz target: UTF-8 narrowing never writes past strlen(source) + 1 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/utf8.h"

// Narrows each input into a heap buffer of exactly the allowed size, aborting on a negative count
// or overlong result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source(reinterpret_cast<const char*>(data), size);
  // Stops at the first zero byte: input "a\0b" gives 1, not 3.
  size_t length = std::strlen(source.c_str());
  std::vector<char> destination(length + 1);
  int replaced = narrowUtf8(source.c_str(), destination.data());
  if (replaced < 0 || std::strlen(destination.data()) > length) std::abort();
  return 0;
}
