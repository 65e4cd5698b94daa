// Fuzz target: the whole analysis of one document (parse, post-passes, text
// dump and HTML report), from bytes written to a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "analyser/app_logic.h"
#include "report/html_report.h"
#include "report/statistical_dump.h"

namespace {
// The fuzzer's scratch directory in the temporary directory, removed with
// everything in it when the fuzzer exits.
std::string g_szDirectory;

void removeScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(g_szDirectory, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reports land in the scratch directory.
  std::error_code error;
  g_szDirectory = (std::filesystem::temp_directory_path(error) / "quarvel-fuzz-XXXXXX").string();
  if (error || mkdtemp(g_szDirectory.data()) == nullptr) std::abort();
  if (std::atexit(removeScratchDirectory) != 0 || chdir(g_szDirectory.c_str()) != 0) {
    removeScratchDirectory();
    std::abort();
  }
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
