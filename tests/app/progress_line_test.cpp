// The progress line: its text, when it shows and redraws, that it ends
// cleared; and the program under a pseudo-terminal, on large local files and
// downloads, and with standard error to a file.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/progress_line.h"
#include "input/unsized_server.h"
#include "input/url_test_servers.h"
#include "support/test_support.h"

namespace {

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runQuarvel;
using testing_support::TempDir;

constexpr int64_t kMiB = 1024 * 1024;

// What a terminal shows on its current line after the output: carriage
// return moves to column 0, every other byte overwrites one column (the
// progress line never holds a line feed; one would start a new line).
std::string visibleLine(const std::string& output) {
  std::string line;
  size_t column = 0;
  for (char c : output) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      line.clear();
      column = 0;
    } else {
      if (column < line.size())
        line[column] = c;
      else
        line.push_back(c);
      ++column;
    }
  }
  return line;
}

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

TEST(ProgressLineTest, ByteCounts) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {1024 * 1024 - 1, "1.0 MiB"},  // not "1024.0 KiB"
      {16 * kMiB, "16.0 MiB"},
      {5 * 1024 * kMiB / 2, "2.5 GiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatByteCount(c.bytes), c.text) << c.bytes;
}

TEST(ProgressLineTest, TimeLeft) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0:00 left"}, {0.4, "0:00 left"}, {59.6, "1:00 left"}, {3599, "59:59 left"},
      {3600, "1:00:00 left"}, {100 * 3600 + 61, "100:01:01 left"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatTimeLeft(c.seconds), c.text) << c.seconds;
}

TEST(ProgressLineTest, LineText) {
  const struct {
    const char* name;
    int64_t bytesRead, expectedSize;
    double seconds;
    int width;
    const char* text;
  } cases[] = {
      {"big.xml", 0, 20 * kMiB, 0, 0, "big.xml    0%  0 B of 20.0 MiB"},
      {"big.xml", 5 * kMiB, 20 * kMiB, 2, 0, "big.xml   25%  5.0 MiB of 20.0 MiB  2.5 MiB/s  0:06 left"},
      {"big.xml", 20 * kMiB, 20 * kMiB, 4, 0, "big.xml  100%  20.0 MiB of 20.0 MiB  5.0 MiB/s  0:00 left"},
      // The time left at the rate so far, with hours when it takes that long.
      {"big.xml", 1024 * kMiB, 100 * 1024 * kMiB, 60, 0, "big.xml    1%  1.0 GiB of 100.0 GiB  17.1 MiB/s  1:39:00 left"},
      {"big.xml", 1024 * kMiB, 100 * 1024 * kMiB, 0, 0, "big.xml    1%  1.0 GiB of 100.0 GiB"},
      // Unknown size, and a size that turned out too small: bytes and rate.
      {"http://h/x", 17 * kMiB, -1, 2, 0, "http://h/x  17.0 MiB  8.5 MiB/s"},
      {"grown.xml", 21 * kMiB, 20 * kMiB, 1, 0, "grown.xml  21.0 MiB  21.0 MiB/s"},
      // Control bytes of a name never reach the terminal as such, nor a password.
      {"a\x1b[2Jb\n.xml", 1024, -1, 0, 0, "a\\e[2Jb\\n.xml  1.0 KiB"},
      {"http://u:s3cret@h/x", 1024, -1, 0, 0, "http://u:***@h/x  1.0 KiB"},
      // A line too wide for the terminal keeps the end of the name.
      {"/data/very/long/path/big.xml", 0, -1, 0, 20, "...ath/big.xml  0 B"},
      {"dossier/\xc3\xa9t\xc3\xa9.xml", 0, -1, 0, 14, "...\xc3\xa9.xml  0 B"},  // whole characters
      {"big.xml", 5 * kMiB, 20 * kMiB, 2, 10, " 25%  5.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatProgressLine(c.name, c.bytesRead, c.expectedSize, c.seconds, c.width), c.text)
        << c.name << " width " << c.width;
}

// A progress line over a fake terminal and a clock the test moves.
struct FakeTerminal {
  std::string output;
  double now = 100;
  int clockReads = 0;
  int width = 0;
  CProgressLine line{[this](const std::string& text) { output += text; },
                     [this] {
                       ++clockReads;
                       return now;
                     },
                     [this] { return width; }};

  // Feeds the reads of size bytes in 1024-byte chunks, the way the analyser
  // reports them, from `from` on.
  void read(int64_t from, int64_t to, int64_t expectedSize) {
    for (int64_t done = from + 1024; done <= to; done += 1024) line.onInputProgress(done, expectedSize);
  }
};

TEST(ProgressLineTest, SmallInputsShowNothing) {
  FakeTerminal terminal;
  const int64_t sizes[] = {1024, kProgressThreshold};
  for (int64_t size : sizes) {
    terminal.line.onInputStart("small.xml", size);
    terminal.read(0, size, size);
    terminal.line.onInputEnd();
  }
  // Unknown size, ending at the threshold.
  terminal.line.onInputStart("http://h/x", -1);
  terminal.read(0, kProgressThreshold, -1);
  terminal.line.onInputEnd();
  EXPECT_EQ(terminal.output, "");
}

TEST(ProgressLineTest, LargeInputShowsAtOnceRedrawsAtMostTenTimesASecondAndEndsCleared) {
  FakeTerminal terminal;
  const int64_t size = 20 * kMiB;
  terminal.line.onInputStart("big.xml", size);
  EXPECT_EQ(terminal.output, "\rbig.xml    0%  0 B of 20.0 MiB");

  // Without time passing, no redraw, however much is read.
  terminal.read(0, 4 * kMiB, size);
  EXPECT_EQ(terminal.output, "\rbig.xml    0%  0 B of 20.0 MiB");
  // The clock is looked at once per checkpoint, not per chunk.
  EXPECT_LE(terminal.clockReads, 1 + 4 * kMiB / CProgressLine::kCheckBytes);

  terminal.now += CProgressLine::kRedrawSeconds;
  terminal.read(4 * kMiB, 5 * kMiB, size);
  EXPECT_EQ(visibleLine(terminal.output), "big.xml   20%  4.0 MiB of 20.0 MiB  40.2 MiB/s  0:00 left");

  terminal.line.onInputEnd();
  EXPECT_TRUE(isBlank(visibleLine(terminal.output))) << visibleLine(terminal.output);
  // The next input starts on a clean slate: small, so nothing more.
  std::string before = terminal.output;
  terminal.line.onInputStart("small.xml", 2048);
  terminal.read(0, 2048, 2048);
  terminal.line.onInputEnd();
  EXPECT_EQ(terminal.output, before);
}

TEST(ProgressLineTest, ShorterRedrawLeavesNothingBehind) {
  FakeTerminal terminal;
  terminal.line.onInputStart("/a/rather/long/name/of/a/big/input.xml", 20 * kMiB);
  ASSERT_EQ(visibleLine(terminal.output).size(), 61u);
  terminal.width = 60;
  terminal.now += 1;
  terminal.read(0, 16 * 1024, 20 * kMiB);
  EXPECT_EQ(visibleLine(terminal.output), "....xml    0%  16.0 KiB of 20.0 MiB  16.0 KiB/s  21:19 left  ");
  terminal.line.onInputEnd();
  EXPECT_TRUE(isBlank(visibleLine(terminal.output)));
}

TEST(ProgressLineTest, SizeLearnedDuringTheRead) {
  const struct {
    const char* what;
    int64_t announced;  // what the transfer learns after its first chunk
    const char* shown;
  } cases[] = {
      {"announced large", 30 * kMiB, "http://h/x    0%  16.0 KiB of 30.0 MiB"},
      {"never announced", -1, "http://h/x  16.0 MiB  16.0 MiB/s"},  // right past 16 MiB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal terminal;
    terminal.line.onInputStart("http://h/x", -1);
    terminal.read(0, 1024, -1);
    EXPECT_EQ(terminal.output, "");
    // Unknown size: nothing until the threshold is passed.
    terminal.now += 1;
    terminal.read(1024, c.announced > 0 ? 16 * 1024 : kProgressThreshold + 1024, c.announced);
    EXPECT_NE(terminal.output, "");
    EXPECT_EQ(visibleLine(terminal.output).rfind(c.shown, 0), 0u) << visibleLine(terminal.output);
    terminal.line.onInputEnd();
    EXPECT_TRUE(isBlank(visibleLine(terminal.output)));
  }
}

// ---- The program on a pseudo-terminal ----

struct TerminalRun {
  int status = -1;
  std::string output;  // everything written to the terminal
};

// Runs quarvel with standard error on a pseudo-terminal 100 columns wide
// (standard input and output on /dev/null).
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  TerminalRun run;
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 100;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  pid_t child = fork();
  if (child == 0) {
    close(master);
    int devNull = open("/dev/null", O_RDWR);
    if (chdir(workingDirectory.c_str()) != 0 || devNull < 0) _exit(127);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(slave, 2);
    close(slave);
    std::vector<char*> argv{const_cast<char*>(QUARVEL_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(QUARVEL_BINARY, argv.data());
    _exit(127);
  }
  close(slave);
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0)
      run.output.append(buffer, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;  // EIO once the program closed its side
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// A well-formed document of a little more than the threshold, mostly comments.
void writeLargeDocument(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "<catalogue>\n";
  const std::string comment = "<!--" + std::string(1000, 'x') + "-->\n";
  for (int64_t written = 0; written <= kProgressThreshold; written += static_cast<int64_t>(comment.size()))
    out << comment;
  out << "<item>last</item>\n</catalogue>\n";
}

class ProgressOnTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeLargeDocument(m_dir.path() + "/big.xml");
    m_dir.write("small.xml", "<a><b>1</b></a>\n");
  }
  TempDir m_dir;
};

TEST_F(ProgressOnTerminalTest, LargeInputsShowOneLineThatEndsCleared) {
  std::unique_ptr<quarvel_test::ServerProcess> http = quarvel_test::startHttpServer(m_dir.path());
  std::unique_ptr<quarvel_test::ServerProcess> unsized =
      quarvel_test::startUnsizedHttpServer(m_dir.path() + "/big.xml");
  struct Case {
    std::string what, input, report;
    bool share;
  };
  std::vector<Case> cases = {{"local file", "big.xml", "big.stats.html", true}};
  // The downloads need the servers; the local file is checked regardless.
  const bool network = !testing_support::skippedGroup("network");
  if (network) {
    ASSERT_TRUE(http->running()) << http->failure();
    ASSERT_TRUE(unsized->running()) << unsized->failure();
    cases.push_back({"download of announced size", http->url("/big.xml"), "big.stats.html", true});
    cases.push_back({"download of unknown size", unsized->url("/big.xml"), "big.stats.html", false});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path report = std::filesystem::path(m_dir.path()) / c.report;
    std::filesystem::remove(report);
    TerminalRun run = runOnTerminal({c.input}, m_dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.output.rfind('\r', 0), 0u) << "no progress line: " << run.output;
    EXPECT_EQ(run.output.find('\n'), std::string::npos) << "more than one line: " << run.output;
    // The first drawing of the line: the name, then the figures.
    std::string first = run.output.substr(1, run.output.find('\r', 1) - 1);
    EXPECT_EQ(first.rfind(c.input + "  ", 0), 0u) << first;
    EXPECT_NE(first.find("MiB"), std::string::npos) << first;
    EXPECT_EQ(run.output.find('%') != std::string::npos, c.share) << run.output;
    EXPECT_TRUE(isBlank(visibleLine(run.output))) << "not cleared: " << run.output;
    // None of it reaches the report.
    std::string html = readFile(report.string());
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.find(first), std::string::npos);
  }
  if (!network) GTEST_SKIP() << testing_support::skipNote("network") << " (the local file passed)";
}

TEST_F(ProgressOnTerminalTest, NothingForSmallInputsNorWhenStandardErrorIsNoTerminal) {
  TerminalRun small = runOnTerminal({"small.xml"}, m_dir.path());
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(small.output, "");

  RunResult toFile = runQuarvel({"big.xml"}, m_dir.path());
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.err, "");
  EXPECT_TRUE(testing_support::fileExists(m_dir.path() + "/big.stats.html"));
}

}  // namespace
