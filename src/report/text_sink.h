// Where a long output goes piece by piece, so that it never has to be held
// whole in memory (a corpus page of a million paths).
#pragma once

#include <functional>
#include <string>
#include <string_view>

using CTextSink = std::function<void(std::string_view)>;

// Gathers appended text and hands it to the sink in blocks of about 64 KiB;
// the rest on flush() or destruction.
class CChunkedText {
 public:
  explicit CChunkedText(const CTextSink& sink) : m_sink(sink) {}
  ~CChunkedText() { flush(); }
  CChunkedText(const CChunkedText&) = delete;
  CChunkedText& operator=(const CChunkedText&) = delete;

  CChunkedText& operator+=(std::string_view text) {
    m_buffer += text;
    if (m_buffer.size() >= kBlock) flush();
    return *this;
  }
  void flush() {
    if (!m_buffer.empty()) m_sink(m_buffer);
    m_buffer.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  const CTextSink& m_sink;
  std::string m_buffer;
};

// The whole of what `write` hands to a sink, as one string.
inline std::string collectText(const std::function<void(const CTextSink&)>& write) {
  std::string text;
  const CTextSink sink = [&text](std::string_view piece) { text += piece; };
  write(sink);
  return text;
}
