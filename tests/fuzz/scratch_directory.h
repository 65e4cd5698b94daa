// The scratch directory of a fuzz target: made in the temporary directory at
// start, removed with everything in it when the fuzzer exits. The working
// directory stays as it was, so that relative corpus paths and -jobs work;
// the target's input file, what it writes and the log go to the scratch
// directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// The file each input is written to, named `name`, in the scratch directory.
inline std::string& fuzzInputPath() {
  static std::string path;
  return path;
}

// Call once, from LLVMFuzzerInitialize; aborts when there is no directory.
inline void makeFuzzScratchDirectory(const char* name) {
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
  fuzzInputPath() = directory + "/" + name;
}

// Writes the fuzzer's bytes to the input file; false when it cannot.
inline bool writeFuzzInput(const uint8_t* data, size_t size) {
  std::FILE* input = std::fopen(fuzzInputPath().c_str(), "wb");
  if (input == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, input) == size;
  return std::fclose(input) == 0 && written;
}
