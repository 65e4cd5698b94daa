/*
 * Puts the output of inputs running on several threads back into batch order. An input's text goes
 * through hold, which buffers it until release has run for that input and writes it directly
 * afterwards. end marks an input done, and advance moves the front past finished inputs, releasing
 * the ones it reaches.
 */
#include "app/ordered_output.h"

#include <new>

COrderedOutput::COrderedOutput(size_t inputs, ErrorWriter writeError)
    : m_writeError(std::move(writeError)), m_done(inputs, 0) {
  m_inputs.reserve(inputs);
  for (size_t i = 0; i < inputs; ++i) m_inputs.push_back(std::make_unique<CInputOutput>(*this));
  if (!m_inputs.empty()) m_inputs.front()->release();
}

COrderedOutput::~COrderedOutput() { flushAll(); }

void COrderedOutput::begin(size_t index) { redirectLog(m_inputs[index].get()); }

void COrderedOutput::error(size_t index, const std::string& line) { m_inputs[index]->writeError(line); }

void COrderedOutput::end(size_t index) {
  redirectLog(nullptr);
  std::lock_guard<std::mutex> lock(m_frontMutex);
  m_done[index] = 1;
  advance();
}

void COrderedOutput::flushAll() {
  std::lock_guard<std::mutex> lock(m_frontMutex);
  for (; m_nFront < m_inputs.size(); ++m_nFront) m_inputs[m_nFront]->release();
}

void COrderedOutput::advance() {
  // With three inputs, if 2 ends first nothing moves; when 0 ends, 1 is released; when 1 ends, 2
  // is released and, being done already, passed too.
  while (m_nFront < m_inputs.size() && m_done[m_nFront]) {
    ++m_nFront;
    if (m_nFront < m_inputs.size()) m_inputs[m_nFront]->release();
  }
}

template <typename Direct>
void COrderedOutput::CInputOutput::hold(std::string& buffer, const char* text, size_t length, Direct&& direct) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_bDirect) {
    try {
      // A failed append leaves the buffer unchanged, so the text can still go out whole below.
      buffer.append(text, length);
      return;
    } catch (const std::bad_alloc&) {
      // Earlier inputs never wait for later ones: the front comes.
      m_released.wait(lock, [this] { return m_bDirect; });
    }
  }
  direct();
}

void COrderedOutput::CInputOutput::writeLog(const char* text, size_t length) {
  hold(m_log, text, length, [&] { writeLogFile(text, length); });
}

void COrderedOutput::CInputOutput::writeError(const std::string& line) {
  hold(m_errors, line.data(), line.size(), [&] { m_owner.m_writeError(line); });
}

void COrderedOutput::CInputOutput::release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bDirect) return;
    if (!m_log.empty()) writeLogFile(m_log.data(), m_log.size());
    if (!m_errors.empty()) m_owner.m_writeError(m_errors);
    // Swapping gives the memory back, which clear() need not do.
    std::string().swap(m_log);
    std::string().swap(m_errors);
    // Set under the same lock as the writes above, so that newer text cannot overtake held text.
    m_bDirect = true;
  }
  m_released.notify_all();
}
