/*
 * Passes blocks of bytes from a producer to a consumer callback, normally on a worker thread. The
 * producer fills m_current without a lock; a full block joins the ring of waiting ones, run()
 * takes it out, consumes it and gives it back for reuse. The mutex guards the ring, the free list
 * and the counters. finish() drains the ring before it joins the worker.
 */
#include "analyser/event_queue.h"

#include <new>
#include <utility>
#include <system_error>

#include "base/thread_state.h"
#include "input/interrupt.h"

CEventQueue::CEventQueue(Consumer consumer) : m_consumer(std::move(consumer)) {}

CEventQueue::~CEventQueue() { finish(); }

bool CEventQueue::start() {
  if (m_thread.joinable() || m_finished) return m_thread.joinable();
  try {
    // The worker leaves the signals to the main thread.
    CHandledSignalsBlocked blocked;
    // The consumer works for the producer's analysis: its failures and log
    // messages are that analysis's.
    m_thread = std::thread([this, state = currentThreadState()] {
      CThreadStateAdopted adopted(state);
      run();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

char* CEventQueue::reserveSlow(size_t size) {
  flush();
  m_current = takeFreeBlock(size);
  m_current->used = size;
  return m_current->data.get();
}

void CEventQueue::flush() {
  if (m_current == nullptr || m_current->used == 0) return;
  handOver(std::move(m_current));
}

std::unique_ptr<CEventQueue::Block> CEventQueue::takeFreeBlock(size_t size) {
  const size_t capacity = size > kBlockSize ? size : kBlockSize;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // With no block left, the producer has handed over its own, so at least a batch waits and the
    // worker is awake to free one. Inline, the last block is already back.
    m_freed.wait(lock, [this] { return m_nFree > 0 || m_nBlocks < kMaxBlocks; });
    if (m_nFree > 0) {
      std::unique_ptr<Block> block = std::move(m_free[--m_nFree]);
      if (block->capacity >= capacity) return block;
      // A record larger than a block travels in a block of its own, in the
      // place of a free one.
      --m_nBlocks;
    }
    ++m_nBlocks;
  }
  try {
    auto block = std::make_unique<Block>();
    block->data = std::make_unique<char[]>(capacity);
    block->capacity = capacity;
    return block;
  } catch (const std::bad_alloc&) {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nBlocks;
    throw;
  }
}

void CEventQueue::giveBack(std::unique_ptr<Block> block) {
  if (block->capacity == kBlockSize) {
    m_free[m_nFree++] = std::move(block);
  } else {
    block.reset();
    --m_nBlocks;
  }
}

void CEventQueue::consumeBlock(Block& block) {
  // After a stop, blocks still come through unread and are given back, so the producer does not
  // run out of them.
  if (!stopped()) {
    bool goOn = false;
    try {
      goOn = m_consumer(block.data.get(), block.used);
    } catch (const std::bad_alloc&) {
      goOn = false;
    }
    if (!goOn) m_stopped.store(true, std::memory_order_release);
  }
  block.used = 0;
}

void CEventQueue::handOver(std::unique_ptr<Block> block) {
  if (m_thread.joinable()) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_waiting[(m_nFirstWaiting + m_nWaiting++) % kMaxBlocks] = std::move(block);
      // Equality is enough: the worker sleeps only when the ring is empty, so the count must pass
      // through 4 while it sleeps.
      wake = m_nWaiting == kWakeBatch;
    }
    if (wake) m_filled.notify_one();
    return;
  }
  consumeBlock(*block);
  std::lock_guard<std::mutex> lock(m_mutex);
  giveBack(std::move(block));
}

void CEventQueue::run() {
  for (;;) {
    std::unique_ptr<Block> block;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_nWaiting == 0) m_filled.wait(lock, [this] { return m_nWaiting >= kWakeBatch || m_closing; });
      // Still empty after the wait means the queue is closing; blocks left at closing are consumed
      // first.
      if (m_nWaiting == 0) return;
      block = std::move(m_waiting[m_nFirstWaiting]);
      m_nFirstWaiting = (m_nFirstWaiting + 1) % kMaxBlocks;
      --m_nWaiting;
    }
    consumeBlock(*block);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      giveBack(std::move(block));
    }
    m_freed.notify_one();
  }
}

void CEventQueue::finish() {
  if (m_finished) return;
  m_finished = true;
  flush();
  m_current.reset();
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the lock, so that the worker cannot test the flag, miss the notification and sleep
    // on while join() waits.
    m_closing = true;
  }
  m_filled.notify_one();
  m_thread.join();
}
