// Reads standard input, the input named "-".
#pragma once

#include "input/local_file_manager.h"

// Reads a duplicate of file descriptor 0 the way the local file manager
// reads a file (a regular file redirected in is read ahead and has a size;
// a pipe is read as it comes), and never through a temporary file. Close
// closes the duplicate only, so standard input itself stays open; what was
// read from it is consumed.
class CXmlStdinFileManager : public CXmlLocalFileManager {
 public:
  // The name is not used to open anything. Fails (4001) when standard input
  // is closed or a directory.
  int Open(const char* name) override;
};
