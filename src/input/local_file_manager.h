// Reads a local file as bytes.
#pragma once

#include <cstdio>

#include "input/file_manager.h"

class CXmlLocalFileManager : public CXmlFileManager {
 public:
  CXmlLocalFileManager() = default;
  ~CXmlLocalFileManager() override;

  // Opens the file for reading; fails (4001) when it cannot be opened or is
  // a directory.
  int Open(const char* name) override;
  // Reads up to capacity bytes; count 0 at the end of the file. Fails (4001)
  // when no file is open or the read itself fails.
  int Read(char* buffer, int capacity, int& count) override;
  int Close() override;
  // The size of a regular file; -1 for pipes, devices and the like.
  int64_t getExpectedSize() const override { return m_nSize; }

 private:
  FILE* m_pFile = nullptr;
  int64_t m_nSize = -1;
};
