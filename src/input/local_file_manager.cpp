/*
 * Serves a file's bytes to Read out of large pieces that refill fetches, either from a CReadAhead
 * thread or with plain reads into the manager's own buffer. adopt chooses between the two, and
 * after a successful open exactly one of m_pReadAhead and m_pBuffer is set. m_pData, m_nBuffered
 * and m_nTaken describe the piece being handed out, while m_bAtEnd and m_nReadErrno, once set,
 * last until Close and keep Read from going on.
 */
#include "input/local_file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/log.h"

CXmlLocalFileManager::~CXmlLocalFileManager() { Close(); }

int CXmlLocalFileManager::Open(const char* name) {
  Close();
  m_nSize = -1;
  m_szName = name != nullptr ? name : "";
  if (name == nullptr) return failOpen(ENOENT);
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failOpen(errno);
  return adopt(fd);
}

int CXmlLocalFileManager::adopt(int fd) {
  m_fd = fd;
  m_nSize = -1;
  struct stat info {};
  // Opening a directory read-only succeeds, so it is refused here. If fstat fails, info stays
  // zeroed and the file counts as not regular: size -1 and no thread.
  if (fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    Close();
    return failOpen(EISDIR);
  }
  const bool regular = S_ISREG(info.st_mode);
  m_nSize = regular ? static_cast<int64_t>(info.st_size) : -1;
  // A threshold of 0 or less gives every regular file a thread; otherwise only files of at least
  // m_nThreadsFrom bytes get one.
  if (regular && (m_nThreadsFrom <= 0 || m_nSize >= m_nThreadsFrom)) {
    m_pReadAhead.reset(new (std::nothrow) CReadAhead(m_fd));
    // A failed start has read nothing, so the descriptor's offset is untouched and the plain
    // buffer can take over.
    if (m_pReadAhead != nullptr && !m_pReadAhead->start()) m_pReadAhead.reset();
  }
  if (m_pReadAhead == nullptr) m_pBuffer.reset(new (std::nothrow) char[kBufferSize]);
  if (m_pReadAhead == nullptr && m_pBuffer == nullptr) {
    Close();
    m_szErrorText = "out of memory";
    setResourceError(4000);
    logError(0, "CXmlLocalFileManager::Open", "Out of memory");
    return 0;
  }
  return 1;
}

int CXmlLocalFileManager::failOpen(int error) {
  m_szErrorText = std::string("cannot open file: ") + std::strerror(error);
  logText(0, ("Can't open file " + m_szName + "\n").c_str());
  setResourceError(4001);
  logError(0, "CXmlLocalFileManager::Open\n", "Bad URL");
  return 0;
}

bool CXmlLocalFileManager::refill() {
  m_nTaken = 0;
  m_nBuffered = 0;
  if (m_pReadAhead != nullptr) {
    size_t size = 0;
    if (!m_pReadAhead->next(m_pData, size, m_nReadErrno)) return false;
    m_nBuffered = size;
    m_bAtEnd = size == 0;
    return true;
  }
  m_pData = m_pBuffer.get();
  for (;;) {
    const ssize_t got = ::read(m_fd, m_pBuffer.get(), kBufferSize);
    if (got >= 0) {
      m_nBuffered = static_cast<size_t>(got);
      m_bAtEnd = got == 0;
      return true;
    }
    if (errno != EINTR) {
      m_nReadErrno = errno;
      return false;
    }
    // Interrupted: by Ctrl-C the read ends (the analyser sees the cancel
    // flag), by anything else it goes on.
    pumpMessages();
    // m_nReadErrno stays 0 here, so Read reports success with the bytes it already has.
    if (isCancelled()) return false;
  }
}

int CXmlLocalFileManager::Read(char* buffer, int capacity, int& count) {
  count = 0;
  if (m_fd < 0) {
    m_szErrorText = "read without an open file";
    setResourceError(4001);
    logError(0, "CXmlLocalFileManager::Read", "Bad URL");
    return 0;
  }
  pumpMessages();
  size_t delivered = 0;
  const size_t wanted = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  while (delivered < wanted && m_nReadErrno == 0 && !m_bAtEnd) {
    if (m_nTaken == m_nBuffered && (!refill() || m_bAtEnd)) break;
    const size_t n = std::min(m_nBuffered - m_nTaken, wanted - delivered);
    std::memcpy(buffer + delivered, m_pData + m_nTaken, n);
    m_nTaken += n;
    delivered += n;
  }
  count = static_cast<int>(delivered);
  // With 100 bytes copied before a failed refill, this call returns them; the kept errno stops the
  // next call's loop at once and is reported then.
  if (delivered == 0 && m_nReadErrno != 0) {
    m_szErrorText = std::string("read error: ") + std::strerror(m_nReadErrno);
    setResourceError(4001);
    logError(0, "CXmlLocalFileManager::Read", "Read error");
    return 0;
  }
  return 1;
}

int CXmlLocalFileManager::Close() {
  m_pReadAhead.reset();  // before its file is closed
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_pBuffer.reset();
  m_pData = nullptr;
  m_nBuffered = 0;
  m_nTaken = 0;
  m_bAtEnd = false;
  m_nReadErrno = 0;
  return 1;
}
