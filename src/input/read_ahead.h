// Reads a file on a thread of its own, a few blocks ahead of its consumer,
// so that the kernel's copy of the bytes runs beside the parse. Meant for
// regular files, whose reads never wait for a writer: the thread is always
// near its next read's end, and stopping it never hangs.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class CReadAhead {
 public:
  // fd must stay open until the read-ahead is destroyed; it is not closed.
  explicit CReadAhead(int fd) : m_fd(fd) {}
  // Stops the thread (after the read in progress) and waits for it.
  ~CReadAhead();
  CReadAhead(const CReadAhead&) = delete;
  CReadAhead& operator=(const CReadAhead&) = delete;

  // Allocates the blocks and starts the thread, which never takes the
  // handled signals (interrupt.h); false when either fails (nothing was read
  // then, and the caller reads the file itself).
  bool start();

  // The next block of the file, in order: `size` bytes at `data`, valid
  // until the next call. size 0 at the end of the file (and every call
  // after). false when the read failed, with its errno in `error`.
  bool next(const char*& data, size_t& size, int& error);

 private:
  static constexpr size_t kBlockSize = 128 * 1024;
  static constexpr size_t kBlocks = 4;
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    int error = 0;      // errno of a failed read
    bool last = false;  // the end of the file, or a failure: nothing follows
    bool filled = false;
  };

  void run();

  const int m_fd;
  std::array<Block, kBlocks> m_blocks;
  size_t m_nNextToTake = 0;
  bool m_bHolding = false;  // the consumer holds the block before m_nNextToTake
  bool m_bFinished = false;  // the consumer has taken the last block
  int m_nError = 0;          // the failure the consumer has seen
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bStopping = false;
  std::thread m_thread;
};
