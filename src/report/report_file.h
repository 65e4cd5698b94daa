// The output stream of one HTML report.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Owns one buffered file stream. Every write is silently dropped when the
// stream never opened or an earlier write failed, so nothing ever goes to a
// stream that failed; good() and error() tell the owner afterwards.
class CReportFile final {
 public:
  // Opens `path` with mode "w+" (created, or emptied when it exists); a null
  // path opens nothing.
  explicit CReportFile(const char* path);
  // Takes ownership of an already open stream (null: nothing open).
  explicit CReportFile(std::FILE* stream);
  // Flushes and closes the stream when close() has not done so.
  ~CReportFile();

  CReportFile(const CReportFile&) = delete;
  CReportFile& operator=(const CReportFile&) = delete;

  // Writes a zero-terminated text; null writes nothing.
  void writeText(const char* text);
  // Writes n bytes as they are; nothing when data is null or n <= 0.
  void writeBytes(const void* data, long n);
  // Writes the string unless it is empty.
  void writeString(std::string_view text);
  // Writes one statistics row (see formatRow in report_markup.h).
  void writeRow(std::string_view rowClass, std::string_view helpId, std::string_view helpTitle,
                std::string_view cell, std::string_view label, std::string_view value,
                std::string_view comment, int firstRow);

  // Flushes and closes the stream. True when it was open and every write,
  // the flush and the close succeeded. Later writes are dropped.
  bool close();

  bool isOpen() const { return m_pStream != nullptr; }
  // True while the stream is open and no write has failed.
  bool good() const { return m_pStream != nullptr && m_nError == 0; }
  // errno of the first failure (open, write, flush or close); 0 when none.
  int error() const { return m_nError; }

 private:
  void fail();
  // Gives the stream m_pBuffer: a report of some 60 KB then goes out in one
  // or two writes instead of fifteen of stdio's 4 KiB.
  void useLargeBuffer();

  std::FILE* m_pStream = nullptr;
  // The stream's buffer: freed after the destructor's close().
  std::unique_ptr<char[]> m_pBuffer;
  int m_nError = 0;
};
