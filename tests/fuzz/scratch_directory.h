// The scratch directory of a fuzz target: made in the temporary directory at
// start, removed with everything in it when the fuzzer exits. The working
// directory stays as it was, so that relative corpus paths and -jobs work;
// the target's files and the log go to the scratch directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "base/log.h"

inline std::string& fuzzScratchDirectory() {
  static std::string directory;
  return directory;
}

// Call once, from LLVMFuzzerInitialize; aborts when there is no directory.
inline void makeFuzzScratchDirectory() {
  std::string& directory = fuzzScratchDirectory();
  std::error_code error;
  directory = (std::filesystem::temp_directory_path(error) / "quarvel-fuzz-XXXXXX").string();
  if (error || mkdtemp(directory.data()) == nullptr) std::abort();
  const auto remove = [] {
    std::error_code ignored;
    std::filesystem::remove_all(fuzzScratchDirectory(), ignored);
  };
  if (std::atexit(remove) != 0) {
    remove();
    std::abort();
  }
  setLogDirectory(directory);
}
