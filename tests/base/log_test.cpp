/*
 * Drives the log writer through its global switch and reads back logfile.log, which it makes in
 * the current directory; each test therefore enters a temporary directory before its first
 * message.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "support/test_support.h"

using testing_support::fileExists;
using testing_support::readFile;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

namespace {

class LogWriter : public ::testing::Test {
 protected:
  // The open log outlives a test, so it is closed here; otherwise the first message would not open
  // a new file in this test's directory.
  void SetUp() override { closeLogForTests(); }
  void TearDown() override {
    closeLogForTests();
    g_bLogEnabled = 0;
  }
};

TEST_F(LogWriter, OffWritesNothing) {
  TempDir dir;
  ScopedWorkingDirectory cd(dir.path());
  g_bLogEnabled = 0;
  logText(0, "anything\n");
  logError(0, "where", "what");
  EXPECT_FALSE(fileExists(dir.path() + "/logfile.log"));
}

TEST_F(LogWriter, FirstMessageTruncatesAndBytesBecomeBlanks) {
  TempDir dir;
  dir.write("logfile.log", "old content that must go\n");
  ScopedWorkingDirectory cd(dir.path());
  g_bLogEnabled = 1;
  // The literal is split because \xE9c would be read as one longer hex escape. Tab and \xE9 become
  // blanks, while \x7F, CR and LF stay.
  logText(0, "a\tb\xE9" "c\x7F\r\n");
  logError(0, "CAppLogic::process", "Bad URL");
  logText(3, "above the threshold\n");
  logText(0, "");
  EXPECT_EQ(readFile("logfile.log"), "a b c\x7F\r\nCAppLogic::processBad URL");
}

TEST_F(LogWriter, LongMessagesAreCutAt4095) {
  TempDir dir;
  ScopedWorkingDirectory cd(dir.path());
  g_bLogEnabled = 1;
  logText(0, std::string(5000, 'x').c_str());
  logError(0, std::string(4096, 'w').c_str(), "y");  // where too long: dropped
  // Where and what share the 4095 limit: 4000 bytes of w leave room for 95 of the 200 y.
  logError(0, std::string(4000, 'w').c_str(), std::string(200, 'y').c_str());
  std::string log = readFile("logfile.log");
  EXPECT_EQ(log.size(), 4095u * 2);
  EXPECT_EQ(log.substr(0, 4095), std::string(4095, 'x'));
  EXPECT_EQ(log.substr(4095), std::string(4000, 'w') + std::string(95, 'y'));
}

}  // namespace
