/*
 * Passes file blocks from a reading thread to one consumer through a ring. run fills the blocks in
 * order and next takes them in the same order; each block's filled flag, guarded by m_mutex, says
 * which side owns it, so the bytes themselves are read and used without the lock. start must
 * succeed before next is called, since next waits for a block that only the thread fills.
 */
#include "input/read_ahead.h"

#include <cerrno>
#include <new>
#include <system_error>
#include <unistd.h>

#include "input/interrupt.h"

CReadAhead::~CReadAhead() {
  {
    // Setting the flag under the lock keeps the worker from missing it between testing its
    // condition and going to sleep.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool CReadAhead::start() {
  for (Block& block : m_blocks) {
    block.data.reset(new (std::nothrow) char[kBlockSize]);
    if (block.data == nullptr) return false;
  }
  try {
    // The worker leaves the signals to the main thread.
    CHandledSignalsBlocked blocked;
    m_thread = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CReadAhead::run() {
  for (size_t at = 0;; at = (at + 1) % kBlocks) {
    Block& block = m_blocks[at];
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] { return m_bStopping || !block.filled; });
      if (m_bStopping) return;
    }
    // The block is free: the consumer does not look at it until it is
    // marked filled.
    size_t got = 0;
    int error = 0;
    bool atEnd = false;
    while (got < kBlockSize) {
      const ssize_t n = ::read(m_fd, block.data.get() + got, kBlockSize - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
      } else if (n == 0) {
        atEnd = true;
        break;
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      block.size = got;
      block.error = error;
      block.last = atEnd || error != 0;
      block.filled = true;
    }
    m_changed.notify_all();
    if (atEnd || error != 0) return;
  }
}

bool CReadAhead::next(const char*& data, size_t& size, int& error) {
  data = nullptr;
  size = 0;
  // The error is tested before m_bFinished because a failed block is also the last one and would
  // otherwise pass for the end of the file.
  if (m_nError != 0) {
    error = m_nError;
    return false;
  }
  if (m_bFinished) return true;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_bHolding) {
    // The block handed out last time goes back to the worker; with m_nNextToTake at 0 that is (0 +
    // 3) % 4 = 3.
    m_blocks[(m_nNextToTake + kBlocks - 1) % kBlocks].filled = false;
    m_bHolding = false;
    m_changed.notify_all();
  }
  Block& block = m_blocks[m_nNextToTake];
  m_changed.wait(lock, [&] { return block.filled; });
  m_nNextToTake = (m_nNextToTake + 1) % kBlocks;
  m_bHolding = true;
  m_bFinished = block.last;
  // A failure comes after the bytes read before it, and stays.
  m_nError = block.error;
  if (block.size == 0 && block.error != 0) {
    error = block.error;
    return false;
  }
  data = block.data.get();
  size = block.size;
  return true;
}
