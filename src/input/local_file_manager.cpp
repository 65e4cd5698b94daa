#include "input/local_file_manager.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/log.h"

CXmlLocalFileManager::~CXmlLocalFileManager() { Close(); }

int CXmlLocalFileManager::Open(const char* name) {
  Close();
  m_szName = name != nullptr ? name : "";
  m_pFile = name != nullptr ? std::fopen(name, "rb") : nullptr;
  int openErrno = errno;
  if (m_pFile != nullptr) {
    struct stat info {};
    if (fstat(fileno(m_pFile), &info) == 0 && S_ISDIR(info.st_mode)) {
      Close();
      openErrno = EISDIR;
    } else {
      m_nSize = S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1;
      // Chunks are 1 KiB; a larger stream buffer saves three read calls in four.
      if (S_ISREG(info.st_mode)) std::setvbuf(m_pFile, nullptr, _IOFBF, 256 * 1024);
    }
  }
  if (m_pFile != nullptr) return 1;

  m_szErrorText = std::string("cannot open file: ") + std::strerror(openErrno);
  logText(0, ("Can't open file " + m_szName + "\n").c_str());
  setResourceError(4001);
  logError(0, "CXmlLocalFileManager::Open\n", "Bad URL");
  return 0;
}

int CXmlLocalFileManager::Read(char* buffer, int capacity, int& count) {
  if (m_pFile == nullptr) {
    m_szErrorText = "read without an open file";
    setResourceError(4001);
    logError(0, "CXmlLocalFileManager::Read", "Bad URL");
    return 0;
  }
  pumpMessages();
  size_t got = capacity > 0 ? std::fread(buffer, 1, static_cast<size_t>(capacity), m_pFile) : 0;
  count = static_cast<int>(got);
  if (std::ferror(m_pFile) && errno == EINTR) {
    // Interrupted by Ctrl-C: the analyser sees the cancel flag.
    std::clearerr(m_pFile);
    pumpMessages();
    return 1;
  }
  if (got == 0 && std::ferror(m_pFile)) {
    m_szErrorText = std::string("read error: ") + std::strerror(errno);
    setResourceError(4001);
    logError(0, "CXmlLocalFileManager::Read", "Read error");
    return 0;
  }
  return 1;
}

int CXmlLocalFileManager::Close() {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
  return 1;
}
