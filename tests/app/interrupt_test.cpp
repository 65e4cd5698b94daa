#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

using testing_support::fileExists;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

// Starts quarvel on arguments in dir with standard error to stderr.txt, or to
// `errorFd` when that is given (then also standard output).
pid_t spawnQuarvel(const std::vector<std::string>& arguments, const std::string& dir, int errorFd = -1) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (errorFd >= 0) {
      if (dup2(errorFd, STDOUT_FILENO) < 0 || dup2(errorFd, STDERR_FILENO) < 0) _exit(127);
    } else if (!freopen("stderr.txt", "w", stderr)) {
      _exit(127);
    }
    // Whatever the test runner ignores, quarvel starts from the defaults.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    std::vector<char*> argv{const_cast<char*>(QUARVEL_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUARVEL_BINARY, argv.data());
    _exit(127);
  }
  return child;
}

// The names in dir that are temporary report files.
std::vector<std::string> temporaryReports(const std::string& dir) {
  std::vector<std::string> found;
  if (DIR* listing = opendir(dir.c_str())) {
    while (dirent* entry = readdir(listing))
      if (std::string(entry->d_name).find(".tmp") != std::string::npos) found.push_back(entry->d_name);
    closedir(listing);
  }
  return found;
}

// Feeds `part` into the FIFO the child reads, lets it read the part and
// block again, then sends `signal`; the child's wait status.
int interruptWhileReading(pid_t child, const std::string& fifo, const std::string& part, int signal) {
  // Opening blocks until quarvel opens the FIFO for reading.
  const int writer = open(fifo.c_str(), O_WRONLY);
  EXPECT_GE(writer, 0);
  EXPECT_EQ(write(writer, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  usleep(200 * 1000);
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  close(writer);
  return status;
}

struct HandledSignal {
  int number;
  const char* name;
};
void PrintTo(const HandledSignal& handled, std::ostream* out) { *out << handled.name; }
const HandledSignal kHandledSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

class Interrupt : public ::testing::TestWithParam<HandledSignal> {};

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, ::testing::ValuesIn(kHandledSignals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Interrupt, DuringTheParseEndsTheInputAndTheBatch) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "/a.xml").c_str(), 0600), 0);
  dir.write("b.xml", "<b/>");
  pid_t child = spawnQuarvel({"-j", "1", "-d", "."}, dir.path());
  const int status = interruptWhileReading(child, dir.path() + "/a.xml", "<a><item>one</item>", GetParam().number);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().number);
  // The cut input is still reported, as a portion of its stream; no
  // further input starts.
  const std::string report = readFile(dir.path() + "/a.stats.html");
  EXPECT_NE(report.find("</html>"), std::string::npos) << "no complete report";
  EXPECT_NE(report.find("(portion only)"), std::string::npos);
  EXPECT_FALSE(fileExists(dir.path() + "/b.stats.html"));
  EXPECT_EQ(temporaryReports(dir.path()), std::vector<std::string>{});
}

// An interrupted run still writes its index over the earlier one: every
// input has a row, those never started say so, and the index and the
// corpus page say at their top how far the run came.
TEST(InterruptedRun, IndexHasARowForEveryInputAndSaysItWasCutShort) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "/a.xml").c_str(), 0600), 0);
  dir.write("b.xml", "<b/>");
  dir.write("c.xml", "<c/>");
  dir.write("quarvel-index.json", "earlier");
  pid_t child = spawnQuarvel({"-j", "1", "--json", "-d", "."}, dir.path());
  const int status = interruptWhileReading(child, dir.path() + "/a.xml", "<a><b>", SIGINT);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);

  const std::string page = readFile(dir.path() + "/quarvel-index.html");
  const std::string said = "<p class=\"interrupted\"><strong>interrupted: 1 of 3 inputs analysed</strong></p>";
  EXPECT_NE(page.find(said), std::string::npos);
  EXPECT_NE(page.find("<td>3 inputs: 0 analysed, 1 portion only, 0 failed, 2 not started</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>./b.xml</td><td>none</td><td>not started</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>./c.xml</td><td>none</td><td>not started</td>"), std::string::npos);
  EXPECT_NE(readFile(dir.path() + "/quarvel-corpus.html").find(said), std::string::npos);

  const nlohmann::json index = nlohmann::json::parse(readFile(dir.path() + "/quarvel-index.json"));
  EXPECT_EQ(index["interrupted"],
            nlohmann::json({{"text", "interrupted: 1 of 3 inputs analysed"}, {"analysed", 1}, {"inputs", 3}}));
  EXPECT_EQ(index["totals"]["notStarted"], 2);
  ASSERT_EQ(index["inputs"].size(), 3u);
  EXPECT_EQ(index["inputs"][0]["status"], "portion only");
  EXPECT_EQ(index["inputs"][1]["status"], "not started");
  EXPECT_EQ(index["inputs"][2]["input"], "./c.xml");
  EXPECT_EQ(index["inputs"][2]["status"], "not started");
  EXPECT_TRUE(index["inputs"][2]["report"].is_null());
}

// Every element and attribute name distinct: the report lists them all,
// and takes a while to write.
void writeBigDocument(const TempDir& dir) {
  std::FILE* file = std::fopen((dir.path() + "/big.xml").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("<r>", file);
  for (int i = 0; i < 300000; ++i) std::fprintf(file, "<e%d a%d=\"v%d\">t%d</e%d>\n", i, i, i, i, i);
  std::fputs("</r>", file);
  std::fclose(file);
}

// Sends `signal` to the child as soon as a temporary file shows in `dir`;
// false when the child ended first. `status`: its wait status.
bool interruptWhileWriting(pid_t child, const std::string& dir, int signal, int& status) {
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (!temporaryReports(dir).empty()) {
      kill(child, signal);
      waitpid(child, &status, 0);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// A signal while a report of several MB is being written: the report is
// finished and put in place, no temporary file stays.
TEST_P(Interrupt, DuringTheReportWriteLeavesNoTemporaryFile) {
  TempDir dir;
  writeBigDocument(dir);
  pid_t child = spawnQuarvel({"big.xml"}, dir.path());
  int status = 0;
  const bool caught = interruptWhileWriting(child, dir.path(), GetParam().number, status);
  ASSERT_TRUE(caught) << "the report was written before the test saw its temporary file";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().number);
  EXPECT_NE(readFile(dir.path() + "/big.stats.html").find("</html>"), std::string::npos);
  EXPECT_EQ(temporaryReports(dir.path()), std::vector<std::string>{});
}

// The input is in the corpus view before its report is written, and the
// view's outputs are written beside that report: a signal then still has
// the corpus page say that the run was cut short.
TEST(InterruptedRun, AfterEveryInputIsInTheCorpusPageStillSaysSo) {
  TempDir dir;
  writeBigDocument(dir);
  pid_t child = spawnQuarvel({"--corpus", "big.xml"}, dir.path());
  int status = 0;
  ASSERT_TRUE(interruptWhileWriting(child, dir.path(), SIGINT, status)) << "written before the test saw a file";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string page = readFile(dir.path() + "/quarvel-corpus.html");
  EXPECT_NE(page.find("<p class=\"interrupted\"><strong>interrupted: 1 of 1 input analysed</strong></p>"),
            std::string::npos);
  EXPECT_NE(page.find("not merged: more than 100000 distinct paths"), std::string::npos);  // it was in
  EXPECT_EQ(temporaryReports(dir.path()), std::vector<std::string>{});
}

// A closed standard error (`quarvel -d dir 2>&1 | head -n 0`): the failure
// lines go nowhere, but every report is written and the status tells of the
// failed input.
TEST(ClosedStandardError, BatchWritesEveryReport) {
  TempDir dir;
  dir.write("a-bad.xml", "<a><b></a>");
  dir.write("b.xml", "<b/>");
  dir.write("c-bad.xml", "<c>");
  dir.write("d.xml", "<d><e/></d>");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // nobody reads: every write fails with EPIPE
  pid_t child = spawnQuarvel({"-d", "."}, dir.path(), ends[1]);
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  for (const char* report : {"a-bad", "b", "c-bad", "d"})
    EXPECT_TRUE(fileExists(dir.path() + "/" + report + ".stats.html")) << report;
}

}  // namespace
