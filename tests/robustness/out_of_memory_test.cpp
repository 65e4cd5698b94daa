// Documents too large for a memory limit (RLIMIT_AS): the input fails as out
// of memory (code 4000, "Out of memory" in the log, reason "out of memory"),
// its report is still written, and a directory batch goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "analyser/app_logic.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::kSanitizerBuild;
using testing_support::readFile;

constexpr unsigned long kLimitMiB = 128;

void writeRepeated(std::FILE* file, const std::string& text, long times) {
  std::string block;
  for (int i = 0; i < 4096; ++i) block += text;
  for (; times >= 4096; times -= 4096) std::fwrite(block.data(), 1, block.size(), file);
  for (; times > 0; --times) std::fwrite(text.data(), 1, text.size(), file);
}

struct MemoryCase {
  const char* name;
  std::function<void(std::FILE*)> write;
};

// Test names show the case, not its bytes.
void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

const MemoryCase kCases[] = {
    // The tree outgrows the limit: the handlers run out.
    {"TreeOfAMillionLevels",
     [](std::FILE* file) {
       writeRepeated(file, "<a>", 1000000);
       writeRepeated(file, "</a>", 1000000);
     }},
    // One token larger than the limit: expat's own buffer runs out.
    {"TokenLargerThanTheLimit",
     [](std::FILE* file) {
       std::fputs("<r a=\"", file);
       writeRepeated(file, "x", 192L << 20);
       std::fputs("\"/>", file);
     }},
};

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {
 protected:
  void SetUp() override {
    if (kSanitizerBuild) GTEST_SKIP() << "the sanitizer reserves more address space than RLIMIT_AS allows";
    std::FILE* file = std::fopen((m_dir.path() + "/big.xml").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    GetParam().write(file);
    std::fclose(file);
    m_dir.write("next.xml", "<doc><item>one</item><item>two</item></doc>");
  }
  TempDir m_dir;
};

// This process's address space in bytes.
unsigned long long currentAddressSpace() {
  unsigned long long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm != nullptr) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

TEST_P(OutOfMemory, AnalyserFailsWithCode4000AndLogsIt) {
  // With its analysis threads, and with every event applied at once on the
  // reading thread (as a batch runs its small inputs).
  for (const bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "threads" : "one thread");
    // In a child of this test, with the log on and the limit a little above
    // what the child already uses.
    const std::string big = m_dir.path() + "/big.xml";
    std::remove((m_dir.path() + "/logfile.log").c_str());
    pid_t child = fork();
    if (child == 0) {
      if (chdir(m_dir.path().c_str()) != 0) _exit(10);
      g_bLogEnabled = 1;
      unsigned long long limit = currentAddressSpace() + (kLimitMiB << 20);
      rlimit bound{limit, limit};
      if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(11);
      int code = 0;
      {
        CAppLogic analyser;
        if (!threads) analyser.setThreadsFrom(int64_t{1} << 40);
        if (analyser.process(big.c_str()) != 0) _exit(12);
        if (g_nLastError != 4000) _exit(13);
        if (analyser.getFailureReason() != "out of memory") _exit(14);
        // The same analyser goes on with the next input.
        if (analyser.process((m_dir.path() + "/next.xml").c_str()) != 1) _exit(15);
        code = analyser.getNbTotalElements() == 3 ? 0 : 16;
      }
      std::fflush(nullptr);
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the exit codes of the child above";
    EXPECT_NE(readFile(m_dir.path() + "/logfile.log").find("Out of memory"), std::string::npos);
  }
}

TEST_P(OutOfMemory, ProgramFailsTheInputAndTheBatchGoesOn) {
  testing_support::ChildLimits limits;
  limits.addressSpaceMiB = kLimitMiB;
  limits.cpuSeconds = 60;
  // The bound is that of one analysis: one input at a time.
  auto run = testing_support::runQuarvelLimited({"-j", "1", "-d", m_dir.path()}, m_dir.path(), limits);
  ASSERT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quarvel: " + m_dir.path() + "/big.xml: out of memory\n");
  // The report of the failed input is still complete, and so is the next.
  EXPECT_NE(readFile(m_dir.path() + "/big.stats.html").find("</html>"), std::string::npos);
  EXPECT_NE(readFile(m_dir.path() + "/next.stats.html").find("</html>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Documents, OutOfMemory, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
