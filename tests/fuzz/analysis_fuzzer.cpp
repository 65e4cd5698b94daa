// Fuzz target: the whole analysis of one document (parse, post-passes, text
// dump and HTML report), from bytes written to a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "analyser/app_logic.h"
#include "report/html_report.h"
#include "report/statistical_dump.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reports land in a scratch directory of the fuzzer's own.
  static char directory[] = "/tmp/quarvel-fuzz-XXXXXX";
  if (mkdtemp(directory) == nullptr || chdir(directory) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* input = std::fopen("input.xml", "wb");
  if (input == nullptr) return 0;
  std::fwrite(data, 1, size, input);
  std::fclose(input);

  CAppLogic analyser;
  analyser.process("input.xml");
  writeStatisticalDump(analyser);
  std::string failure;
  writeHtmlReport(analyser, "input.xml", failure);
  return 0;
}
