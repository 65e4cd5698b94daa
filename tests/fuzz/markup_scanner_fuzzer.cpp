// Fuzz target: the raw markup scanner over a stream, whole and cut in two at
// a place the first byte chooses; both counts must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "stats/markup_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  const size_t cut = length == 0 ? 0 : data[0] % (length + 1);
  CMarkupScanner whole;
  whole.scan(bytes, length);
  whole.end();
  CMarkupScanner cutInTwo;
  cutInTwo.scan(bytes, cut);
  cutInTwo.scan(bytes + cut, length - cut);
  cutInTwo.end();
  if (whole.count() != cutInTwo.count()) std::abort();
  return 0;
}
