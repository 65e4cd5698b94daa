// Work done on a thread of its own while the thread that started it goes
// on: the helper adopts the starting thread's state (thread_state.h), so
// that its failures and log messages count for the same work. Without a
// thread to be had, the work is done at once, in the constructor.
#pragma once

#include <exception>
#include <functional>
#include <thread>

class CWorkBeside {
 public:
  // Starts `work`, which may throw: join() rethrows it. The objects `work`
  // reads or writes must stay until join() returns.
  explicit CWorkBeside(std::function<void()> work);
  // Waits for the work (what it threw is dropped: join() first to see it).
  ~CWorkBeside();
  CWorkBeside(const CWorkBeside&) = delete;
  CWorkBeside& operator=(const CWorkBeside&) = delete;

  // Waits for the work, then rethrows what it threw (once).
  void join();

 private:
  void run();

  std::function<void()> m_work;
  std::exception_ptr m_threw;  // the helper's until joined
  std::thread m_thread;
};
