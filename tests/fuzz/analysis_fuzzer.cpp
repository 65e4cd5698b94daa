// Fuzz target: the whole analysis of one document (parse, post-passes, text
// dump and HTML report), from bytes written to a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analyser/app_logic.h"
#include "fuzz/scratch_directory.h"
#include "report/html_report.h"
#include "report/statistical_dump.h"

namespace {
std::string g_szInput;  // in the scratch directory, with the report beside it
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeFuzzScratchDirectory();
  g_szInput = fuzzScratchDirectory() + "/input.xml";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* input = std::fopen(g_szInput.c_str(), "wb");
  if (input == nullptr) return 0;
  std::fwrite(data, 1, size, input);
  std::fclose(input);

  CAppLogic analyser;
  analyser.process(g_szInput.c_str());
  writeStatisticalDump(analyser);
  std::string failure;
  writeHtmlReport(analyser, g_szInput.c_str(), failure);
  return 0;
}
