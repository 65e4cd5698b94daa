// Fuzz target: the whole analysis of one document (parse, post-passes, text
// dump and HTML report), from bytes written to a file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analyser/app_logic.h"
#include "fuzz/scratch_directory.h"
#include "report/html_report.h"
#include "report/statistical_dump.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeFuzzScratchDirectory("input.xml");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writeFuzzInput(data, size)) return 0;
  const std::string& path = fuzzInputPath();

  CAppLogic analyser;
  analyser.process(path.c_str());
  writeStatisticalDump(analyser);
  std::string failure;
  writeHtmlReport(analyser, path.c_str(), failure);
  return 0;
}
