// Reads a local file as bytes.
#pragma once

#include <cstddef>
#include <memory>

#include "input/file_manager.h"
#include "input/read_ahead.h"

class CXmlLocalFileManager : public CXmlFileManager {
 public:
  CXmlLocalFileManager() = default;
  ~CXmlLocalFileManager() override;

  // Opens the file for reading; fails (4001) when it cannot be opened or is
  // a directory, and (4000) without memory for the reading buffers.
  int Open(const char* name) override;
  // Reads up to capacity bytes, fewer only at the end of the file (count 0
  // there). Ctrl-C during a read ends it with what arrived and the manager
  // cancelled. Fails (4001) when no file is open or the read itself fails;
  // bytes read before a failure are delivered first, the failure on the
  // next call.
  int Read(char* buffer, int capacity, int& count) override;
  int Close() override;
  // The size of a regular file; -1 for pipes, devices and the like.
  int64_t getExpectedSize() const override { return m_nSize; }

 protected:
  // Reads from fd, which the manager now owns (closed by Close); the rest
  // of Open. Fails like Open for a directory or without memory.
  int adopt(int fd);
  // Fails the open with errno `error` (4001).
  int failOpen(int error);

 private:
  // Gets the next piece of the file; false on a failure (errno kept in
  // m_nReadErrno) or when Ctrl-C interrupted the read.
  bool refill();

  // The file is read in large pieces and handed out in the caller's small
  // chunks (a stdio stream's bookkeeping cost more than the copy): a regular
  // file by a read-ahead thread, anything else (a pipe, a device, whose reads
  // may wait) into a buffer of the manager's own.
  static constexpr size_t kBufferSize = 256 * 1024;
  int m_fd = -1;
  int64_t m_nSize = -1;
  std::unique_ptr<CReadAhead> m_pReadAhead;
  std::unique_ptr<char[]> m_pBuffer;
  const char* m_pData = nullptr;  // the piece being handed out
  size_t m_nBuffered = 0;
  size_t m_nTaken = 0;
  bool m_bAtEnd = false;
  int m_nReadErrno = 0;
};
