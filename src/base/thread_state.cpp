/*
 * Swaps the calling thread's error code and log sink for another's, and puts back the pair saved
 * at construction.
 */
#include "base/thread_state.h"

#include "base/error_codes.h"
#include "base/log.h"

CThreadState currentThreadState() { return {&g_nLastError.shared(), currentLogSink()}; }

CThreadStateAdopted::CThreadStateAdopted(const CThreadState& state) : m_saved(currentThreadState()) {
  g_nLastError.shareWith(state.lastError);
  redirectLog(state.log);
}

CThreadStateAdopted::~CThreadStateAdopted() {
  g_nLastError.shareWith(m_saved.lastError);
  redirectLog(m_saved.log);
}
