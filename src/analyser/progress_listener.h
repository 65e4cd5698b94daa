// Told how far the read of an input has come; never touches the analysis.
// Called on the thread that runs CAppLogic::process, while it runs.
#pragma once

#include <cstdint>

class CProgressListener {
 public:
  virtual ~CProgressListener() = default;
  // An input starts: its name and its size in bytes, -1 when unknown.
  virtual void onInputStart(const char* name, int64_t expectedSize) = 0;
  // bytesRead bytes of it have been read so far; expectedSize is its size as
  // known now (a download learns it once the transfer started), -1 when unknown.
  virtual void onInputProgress(int64_t bytesRead, int64_t expectedSize) = 0;
  // The input ended, however it ended.
  virtual void onInputEnd() = 0;
};
