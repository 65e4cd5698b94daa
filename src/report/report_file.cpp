/*
 * Wraps a stdio stream so that a whole report can be written without checking each call. The text
 * and row writers all end in writeBytes(), which stops at the first failure; fail() records that
 * failure's errno, and close() reports the overall result. The owner should call close() itself to
 * learn the outcome, because the destructor discards it.
 */
#include "report/report_file.h"

#include <cerrno>
#include <cstring>

#include "report/report_markup.h"

CReportFile::CReportFile(const char* path) {
  if (path == nullptr) return;
  errno = 0;
  m_pStream = std::fopen(path, "w+");
  if (m_pStream == nullptr) m_nError = errno != 0 ? errno : EIO;
  useLargeBuffer();
}

CReportFile::CReportFile(std::FILE* stream) : m_pStream(stream) { useLargeBuffer(); }

void CReportFile::useLargeBuffer() {
  constexpr std::size_t kBufferSize = 64 * 1024;
  if (m_pStream == nullptr) return;
  // setvbuf() must come before any other operation on the stream, so a stream handed to the
  // constructor must not have been used yet.
  m_pBuffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  // Without the buffer the stream keeps stdio's own: only slower.
  if (std::setvbuf(m_pStream, m_pBuffer.get(), _IOFBF, kBufferSize) != 0) m_pBuffer.reset();
}

CReportFile::~CReportFile() { close(); }

void CReportFile::fail() {
  // The first error is kept, as later ones are often its consequences. EIO stands in when the
  // library set no errno, so a failure never looks like 0.
  if (m_nError == 0) m_nError = errno != 0 ? errno : EIO;
}

void CReportFile::writeBytes(const void* data, long n) {
  if (data == nullptr || n <= 0 || !good()) return;
  errno = 0;
  const std::size_t count = static_cast<std::size_t>(n);
  if (std::fwrite(data, 1, count, m_pStream) != count) fail();
}

void CReportFile::writeText(const char* text) {
  if (text != nullptr) writeBytes(text, static_cast<long>(std::strlen(text)));
}

void CReportFile::writeString(std::string_view text) {
  if (!text.empty()) writeBytes(text.data(), static_cast<long>(text.size()));
}

void CReportFile::writeRow(std::string_view rowClass, std::string_view helpId,
                           std::string_view helpTitle, std::string_view cell,
                           std::string_view label, std::string_view value,
                           std::string_view comment, int firstRow) {
  writeString(formatRow(rowClass, helpId, helpTitle, cell, label, value, comment, firstRow));
}

bool CReportFile::close() {
  if (m_pStream == nullptr) return false;
  errno = 0;
  if (std::fflush(m_pStream) != 0) fail();
  // Cleared again so that a failed close is not recorded with an errno left by an earlier call.
  errno = 0;
  if (std::fclose(m_pStream) != 0) fail();
  // The stream is gone even when fclose() fails; the null pointer keeps the destructor from
  // closing it twice.
  m_pStream = nullptr;
  return m_nError == 0;
}
