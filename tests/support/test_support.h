// Helpers shared by the tests: temporary directories, files, running the
// program, and analysing a document from memory.
#pragma once

#include <string>
#include <vector>

class CAppLogic;

namespace testing_support {

// A fresh directory under /tmp, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return m_path; }
  // Writes a file below the directory and returns its full path.
  std::string write(const std::string& name, const std::string& content) const;

 private:
  std::string m_path;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the quarvel binary with the arguments, in the working directory.
RunResult runQuarvel(const std::vector<std::string>& arguments, const std::string& workingDirectory);

// Analyses the document text as a local file named name; returns process().
int analyseDocument(CAppLogic& analyser, const std::string& xml, const std::string& name = "doc.xml");

// Runs a body with the working directory changed, restoring it afterwards.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path);
  ~ScopedWorkingDirectory();

 private:
  std::string m_saved;
};

}  // namespace testing_support
