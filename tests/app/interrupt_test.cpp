#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

using testing_support::fileExists;
using testing_support::TempDir;

namespace {

// Starts quarvel on arguments in dir with standard error to a file.
pid_t spawnQuarvel(const std::vector<std::string>& arguments, const std::string& dir) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("stderr.txt", "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(QUARVEL_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUARVEL_BINARY, argv.data());
    _exit(127);
  }
  return child;
}

TEST(Interrupt, CtrlCEndsTheInputAndTheBatch) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "/a.xml").c_str(), 0600), 0);
  dir.write("b.xml", "<b/>");
  pid_t child = spawnQuarvel({"-d", "."}, dir.path());
  // Opening blocks until quarvel opens the FIFO for reading.
  int writer = open((dir.path() + "/a.xml").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const char part[] = "<a><item>one</item>";
  ASSERT_EQ(write(writer, part, sizeof part - 1), static_cast<ssize_t>(sizeof part - 1));
  usleep(200 * 1000);  // let it read the piece and block again
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  close(writer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // The cut input is still reported, as a portion of its stream.
  const std::string report = testing_support::readFile(dir.path() + "/a.stats.html");
  EXPECT_NE(report.find("</html>"), std::string::npos) << "no complete report";
  EXPECT_NE(report.find("(portion only)"), std::string::npos);
  EXPECT_FALSE(fileExists(dir.path() + "/b.stats.html"));  // no further input starts
}

}  // namespace
