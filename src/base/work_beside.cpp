/*
 * Runs a function on a helper thread, or in the constructor when none can start, and carries its
 * exception to join().
 */
#include "base/work_beside.h"

#include <system_error>
#include <utility>

#include "base/thread_state.h"

CWorkBeside::CWorkBeside(std::function<void()> work) : m_work(std::move(work)) {
  try {
    m_thread = std::thread([this, state = currentThreadState()] {
      CThreadStateAdopted adopted(state);
      run();
    });
  } catch (const std::system_error&) {
    run();  // no thread to be had: one after the other
  }
}

CWorkBeside::~CWorkBeside() {
  if (m_thread.joinable()) m_thread.join();
}

void CWorkBeside::run() {
  try {
    m_work();
  } catch (...) {
    // Caught here because an exception leaving the helper's thread function would end the process.
    m_threw = std::current_exception();
  }
}

void CWorkBeside::join() {
  if (m_thread.joinable()) m_thread.join();
  if (m_threw) std::rethrow_exception(std::exchange(m_threw, nullptr));
}
