// A one-way hand-over of byte records from one producer to one consumer that
// runs on a thread of its own: the parser writes its events while the
// analysis of earlier ones goes on. Records travel in blocks, in order, and
// the consumer sees every block whole. When no thread can be started the
// consumer runs inline, on the producer's thread, as each block is handed
// over; the records and their order are the same either way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CEventQueue {
 public:
  // Consumes the records of one block (`size` bytes, whole records only);
  // false stops the consumer for good: every block after it is dropped.
  using Consumer = std::function<bool(const char* data, size_t size)>;

  // The consumer must stay valid until finish() returned.
  explicit CEventQueue(Consumer consumer);
  // Finishes (drops nothing that was handed over) when finish() was not called.
  ~CEventQueue();
  CEventQueue(const CEventQueue&) = delete;
  CEventQueue& operator=(const CEventQueue&) = delete;

  // Starts the consumer's thread, which never takes the handled signals
  // (input/interrupt.h) and shares the calling thread's last-error code and
  // log (base/thread_state.h); false when none could be started, in which
  // case blocks are consumed inline.
  bool start();

  // Producer side. Space for one record of `size` bytes, which the caller
  // fills at once; it stays valid until the next reserve. Hands the current
  // block over first when the record does not fit; throws std::bad_alloc
  // when no block can be had.
  char* reserve(size_t size) {
    if (m_current != nullptr && m_current->capacity - m_current->used >= size) {
      char* at = m_current->data.get() + m_current->used;
      m_current->used += size;
      return at;
    }
    return reserveSlow(size);
  }
  // Hands the records written so far over to the consumer, which sees them
  // by finish() at the latest.
  void flush();
  // True once the consumer stopped; what is handed over then is dropped.
  bool stopped() const { return m_stopped.load(std::memory_order_acquire); }
  // Hands over what is left, waits until the consumer has seen every block,
  // and ends its thread. After this the consumer's work is visible to the
  // caller. Further calls do nothing.
  void finish();

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t used = 0;
  };
  static constexpr size_t kBlockSize = 64 * 1024;
  // Blocks in existence at once (written, waiting, being consumed, free);
  // the producer waits when all are in use. Fixed, so that handing a block
  // over or back never allocates.
  static constexpr size_t kMaxBlocks = 16;
  // A consumer with nothing to do sleeps until this many blocks wait (or the
  // producer finishes), so that it is not woken for every block.
  static constexpr size_t kWakeBatch = 4;
  static_assert(kWakeBatch < kMaxBlocks, "a producer out of blocks leaves a batch waiting");

  char* reserveSlow(size_t size);
  void handOver(std::unique_ptr<Block> block);
  std::unique_ptr<Block> takeFreeBlock(size_t size);
  // Gives a consumed block back (under m_mutex): kept for reuse when it is
  // of the usual size, else freed.
  void giveBack(std::unique_ptr<Block> block);
  void consumeBlock(Block& block);
  void run();

  Consumer m_consumer;
  std::unique_ptr<Block> m_current;
  std::atomic<bool> m_stopped{false};
  bool m_finished = false;

  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_filled;  // the consumer waits for blocks
  std::condition_variable m_freed;   // the producer waits for free blocks
  std::array<std::unique_ptr<Block>, kMaxBlocks> m_waiting;  // a ring
  size_t m_nFirstWaiting = 0;
  size_t m_nWaiting = 0;
  std::array<std::unique_ptr<Block>, kMaxBlocks> m_free;
  size_t m_nFree = 0;
  size_t m_nBlocks = 0;
  bool m_closing = false;
};
