// The analyser's error codes and its last-error code.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kErrorOutOfMemory = 4000;
// A bad input name, or a local file that cannot be read.
constexpr int32_t kErrorBadInput = 4001;
// Set while a parse error is reported, before its line is known.
constexpr int32_t kErrorParse = 4002;
// A parser event that has no element to belong to.
constexpr int32_t kErrorNoElement = 4003;
// A compressed input that cannot be decoded: damaged, cut short, or its
// decoder missing. The input failed, however much of it was decoded.
constexpr int32_t kErrorCompressedData = 4005;
// A parse error is this plus the line (from 1) the parser stopped at.
constexpr int32_t kErrorParseAtLine = 5000;
// That code for a parse error at `line`, formed in 64 bits: a document may
// have more lines than 32 bits hold.
constexpr int64_t parseErrorCode(int64_t line) { return kErrorParseAtLine + line; }

// One thread's last-error code, read and set like an integer. A thread that
// works for another's analysis (see base/thread_state.h) reads and sets that
// thread's code instead of its own, so that all the threads of one analysis
// share one code and analyses on other threads keep theirs apart.
class CLastError {
 public:
  CLastError() = default;
  CLastError(const CLastError&) = delete;
  CLastError& operator=(const CLastError&) = delete;

  CLastError& operator=(int64_t code) {
    m_pShared->store(code);
    return *this;
  }
  operator int64_t() const { return m_pShared->load(); }

  // The code this thread reads and sets.
  std::atomic<int64_t>& shared() { return *m_pShared; }
  // Reads and sets `code` from now on (null: this thread's own again).
  void shareWith(std::atomic<int64_t>* code) { m_pShared = code != nullptr ? code : &m_own; }

 private:
  std::atomic<int64_t> m_own{0};
  std::atomic<int64_t>* m_pShared = &m_own;
};

// Last failure of the analyser or its handlers on this thread: one of the
// codes above, or the resource managers' own code. Never cleared.
extern thread_local CLastError g_nLastError;
