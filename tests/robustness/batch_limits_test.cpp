// A batch under a memory limit (RLIMIT_AS) or a file-size limit
// (RLIMIT_FSIZE) with JSON and several jobs: the outputs that do not fit
// fail their inputs, with the reason, and leave no temporary file; the
// batch goes on and ends with its index.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildLimits;
using testing_support::readFile;
using testing_support::TempDir;

// An element with many attributes (300,000 make 5 MB, whose outputs take
// some hundreds of MB while they are written) among small documents.
void writeBatch(const TempDir& dir, int attributes) {
  std::string wide = "<r";
  for (int i = 0; i < attributes; ++i) wide += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  dir.write("in/a-wide.xml", wide + "/>");
  for (int i = 0; i < 20; ++i) {
    std::string doc = "<r>";
    for (int k = 0; k < 400; ++k) doc += "<item n=\"" + std::to_string(k) + "\">text</item>";
    dir.write(testing_support::numbered("in/small", 100 + i) + ".xml", doc + "</r>");
  }
  fs::create_directory(dir.path() + "/out");
}

void expectNoTemporaryFile(const std::string& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(BatchLimits, MemoryLimitFailsTheInputsThatExceedItAndTheBatchEndsWithItsIndex) {
  if (testing_support::kSanitizerBuild)
    GTEST_SKIP() << "the sanitizer reserves more address space than RLIMIT_AS allows";
  TempDir dir;
  writeBatch(dir, 300000);
  ChildLimits limits;
  limits.addressSpaceMiB = 500;
  limits.cpuSeconds = 120;
  const auto run = testing_support::runQuarvelLimited({"-j", "8", "--json", "-o", "out", "-d", "in"}, dir.path(),
                                                      limits);
  ASSERT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("out of memory\n"), std::string::npos) << run.err;
  EXPECT_NE(readFile(dir.path() + "/out/quarvel-index.json").find("in/small119.xml"), std::string::npos);
  EXPECT_NE(readFile(dir.path() + "/out/small119.stats.json").find("\"analysed\""), std::string::npos);
  expectNoTemporaryFile(dir.path());
}

TEST(BatchLimits, FileSizeLimitFailsTheOutputsThatExceedItWithTheReason) {
  TempDir dir;
  // A report of some 180 KB and JSON figures of some 3 MB; those of the
  // small documents stay below 100 KB.
  writeBatch(dir, 5000);
  ChildLimits limits;
  limits.fileSizeBytes = 128 << 10;
  const auto run = testing_support::runQuarvelLimited({"-j", "8", "--json", "-o", "out", "-d", "in"}, dir.path(),
                                                      limits);
  ASSERT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("quarvel: in/a-wide.xml: cannot write report out/a-wide.stats.html: File too large\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("quarvel: in/a-wide.xml: cannot write out/a-wide.stats.json: File too large\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(testing_support::fileExists(dir.path() + "/out/a-wide.stats.html"));
  EXPECT_NE(readFile(dir.path() + "/out/quarvel-index.html").find("small119.xml"), std::string::npos);
  EXPECT_NE(readFile(dir.path() + "/out/small119.stats.json").find("\"analysed\""), std::string::npos);
  expectNoTemporaryFile(dir.path());
}

}  // namespace
