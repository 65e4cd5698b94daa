// Replaces a report file only once its new content is complete.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "report/report_file.h"
#include "report/text_sink.h"

// Creates a temporary file beside `path` and hands out a CReportFile on it.
// commit() closes it and renames it over `path`; when the target is not
// committed, or anything fails, the temporary file is removed and whatever
// stood at `path` before is left untouched.
class CReportTarget {
 public:
  explicit CReportTarget(std::string path);
  ~CReportTarget();

  CReportTarget(const CReportTarget&) = delete;
  CReportTarget& operator=(const CReportTarget&) = delete;

  // False when the temporary file could not be created; error() says why.
  bool isOpen() const { return m_pFile != nullptr && m_pFile->isOpen(); }
  // The file to write the report into. Valid until commit() or destruction.
  CReportFile& file() { return *m_pFile; }

  // Closes the file and moves it to the target path. True when every write,
  // the close and the rename succeeded; otherwise error() says why.
  bool commit();

  int error() const { return m_nError; }
  const std::string& path() const { return m_szPath; }

 private:
  void discard();

  std::string m_szPath;
  std::string m_szTempPath;
  std::unique_ptr<CReportFile> m_pFile;
  int m_nError = 0;
};

// The reason for an error() of a target: errno's text, or "write error".
std::string writeErrorText(int error);

// Writes what `content` hands to its sink as the whole new content of
// `path`, through a CReportTarget. 1 on success; 0 with
// "cannot write PATH: REASON" in `failure`.
int writeFileFrom(const std::string& path, const std::function<void(const CTextSink&)>& content,
                  std::string& failure);
// The same with `text` as the content.
int writeWholeFile(const std::string& path, std::string_view text, std::string& failure);

// `name` inside `directory` ("" for the working directory).
std::string pathInDirectory(const std::string& directory, std::string_view name);
