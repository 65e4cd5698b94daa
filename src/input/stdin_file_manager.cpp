/*
 * Replaces only the opening step of the local file manager; the inherited adopt and Read do the
 * rest.
 */
#include "input/stdin_file_manager.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int CXmlStdinFileManager::Open(const char* name) {
  Close();
  m_szName = name != nullptr ? name : "-";
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return failOpen(errno);
  return adopt(fd);
}
