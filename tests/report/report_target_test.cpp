// Putting a finished report in place of what stood at its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/report_target.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

// Only the report itself is left in the directory: no temporary file.
void expectOnlyFile(const TempDir& dir, const std::string& name) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{name});
}

TEST(ReportTarget, ReplacesAnEarlierReportAsARenameWould) {
  TempDir dir;
  const std::string path = dir.write("r.stats.html", "old report");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  std::string failure;
  ASSERT_EQ(writeWholeFile(path, "new report", failure), 1) << failure;
  EXPECT_EQ(readFile(path), "new report");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "a new file's mode, not the old one's";
  expectOnlyFile(dir, "r.stats.html");
}

// A link at the report's name is replaced, not followed; another name of the
// old file keeps its content.
TEST(ReportTarget, ReplacesLinksWithoutWritingThroughThem) {
  TempDir dir;
  const std::string elsewhere = dir.write("other.html", "other content");
  const std::string report = dir.path() + "/r.stats.html";
  fs::create_symlink("other.html", report);
  std::string failure;
  ASSERT_EQ(writeWholeFile(report, "report", failure), 1) << failure;
  EXPECT_FALSE(fs::is_symlink(report));
  EXPECT_EQ(readFile(report), "report");
  EXPECT_EQ(readFile(elsewhere), "other content");

  fs::remove(report);
  fs::create_hard_link(elsewhere, report);
  ASSERT_EQ(writeWholeFile(report, "second report", failure), 1) << failure;
  EXPECT_EQ(readFile(report), "second report");
  EXPECT_EQ(readFile(elsewhere), "other content");
}

// What cannot be replaced by a file stays as it was, and the temporary file
// goes.
TEST(ReportTarget, LeavesADirectoryAtTheNameAlone) {
  TempDir dir;
  const std::string report = dir.path() + "/r.stats.html";
  fs::create_directory(report);
  std::string failure;
  EXPECT_EQ(writeWholeFile(report, "report", failure), 0);
  EXPECT_EQ(failure, "cannot write " + report + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(report));
  expectOnlyFile(dir, "r.stats.html");
}

}  // namespace
