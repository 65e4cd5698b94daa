// What the inputs of a batch write to the log and to standard error, in
// batch order whatever order they run in: an input's output goes out as it
// is written while every earlier input's output is out (the input is at the
// front), and is held back until then otherwise.
//
// Thread use: begin(), error() and end() for one input come from the thread
// that runs it (log messages also from the threads helping it, through the
// log sink); inputs run on any threads. Each input's buffers are guarded by
// its own mutex, the front by m_frontMutex (taken before an input's).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"

class COrderedOutput {
 public:
  // Writes a line to standard error.
  using ErrorWriter = std::function<void(const std::string&)>;

  COrderedOutput(size_t inputs, ErrorWriter writeError);
  // Writes out whatever is still held back, in order.
  ~COrderedOutput();
  COrderedOutput(const COrderedOutput&) = delete;
  COrderedOutput& operator=(const COrderedOutput&) = delete;

  // Input `index` starts on the calling thread: the thread's log messages
  // are its own until end().
  void begin(size_t index);
  // A line of input `index` for standard error.
  void error(size_t index, const std::string& line);
  // Input `index` is done (called on the thread that called begin): its
  // output, and that of the finished inputs behind it, goes out once every
  // earlier input's has.
  void end(size_t index);
  // Everything held back goes out, in order, inputs not done included
  // (after an interrupt, when no input runs any more).
  void flushAll();

 private:
  class CInputOutput final : public CLogSink {
   public:
    explicit CInputOutput(COrderedOutput& owner) : m_owner(owner) {}
    void writeLog(const char* text, size_t length) override;
    void writeError(const std::string& line);
    // Writes what is held and lets what comes go straight out.
    void release();

   private:
    // Appends to a buffer; when memory runs out, waits until the input is
    // at the front and writes straight out.
    template <typename Direct>
    void hold(std::string& buffer, const char* text, size_t length, Direct&& direct);

    COrderedOutput& m_owner;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_bDirect = false;  // at the front: nothing is held any more
    std::string m_log;
    std::string m_errors;
  };

  // Releases the inputs from m_nFront on while they are done, then the new
  // front. Under m_frontMutex.
  void advance();

  ErrorWriter m_writeError;
  std::vector<std::unique_ptr<CInputOutput>> m_inputs;
  std::vector<char> m_done;  // guarded by m_frontMutex
  std::mutex m_frontMutex;
  size_t m_nFront = 0;  // guarded by m_frontMutex
};
