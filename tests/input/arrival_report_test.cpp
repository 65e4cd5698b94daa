// The same document gives the same report whether it is read from a file,
// from a pipe written in small pieces, or over HTTP in small delayed pieces.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "input/url_test_servers.h"
#include "support/test_support.h"

namespace {

using testing_support::readFile;
using testing_support::runQuarvel;
using testing_support::TempDir;

// Indentation, blanks around texts and uneven spacing between attributes:
// the figures a read split at other places would count differently.
std::string spacedDocument() {
  std::string doc = "<?xml version=\"1.0\"?>\n<library>\n";
  const char* gaps[] = {" ", "  ", "\t", "\n      ", "   "};
  for (int i = 0; doc.size() < 12000; ++i) {
    std::string n = std::to_string(i);
    doc += std::string(2 + i % 3, ' ') + "<book id=\"" + n + "\"" + gaps[i % 5] + "lang=\"en\"" + gaps[(i + 2) % 5] +
           "year=\"" + std::to_string(1990 + i % 30) + "\">\n";
    doc += "      <title>  The book number " + n + "  </title>\n";
    doc += "      <price> " + n + ".50 </price><!-- note " + n + " -->\n";
    doc += "    </book>\n";
  }
  return doc + "</library>\n";
}

// The lines of a report but its title lines, which name the input.
std::vector<std::string> reportBody(const std::string& path) {
  std::istringstream in(readFile(path));
  std::vector<std::string> body;
  std::string line;
  while (std::getline(in, line))
    if (line.find("Statistical report for") == std::string::npos && line.find("<title>") == std::string::npos)
      body.push_back(line);
  return body;
}

// "" when the reports are the same, else where they first differ.
std::string firstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string e = i < expected.size() ? expected[i] : "<end>";
    const std::string a = i < actual.size() ? actual[i] : "<end>";
    if (e != a) return "line " + std::to_string(i + 1) + "\n  expected: " + e + "\n  actual:   " + a;
  }
  return "";
}

// Writes the text into the FIFO in pieces, pausing between them; runs in a
// child process and ends with it.
pid_t feedFifo(const std::string& path, const std::string& text, size_t piece) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int fd = open(path.c_str(), O_WRONLY);
  for (size_t at = 0; fd >= 0 && at < text.size(); at += piece) {
    size_t n = std::min(piece, text.size() - at);
    if (write(fd, text.data() + at, n) != static_cast<ssize_t>(n)) _exit(1);
    usleep(500);
  }
  _exit(fd >= 0 ? 0 : 1);
}

TEST(ArrivalReport, PipeAndSlowHttpGiveTheReportOfTheLocalFile) {
  const std::string document = spacedDocument();
  TempDir local, piped, remote;
  const std::string file = local.write("doc.xml", document);
  auto fromFile = runQuarvel({"doc.xml"}, local.path());
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  const auto expected = reportBody(local.path() + "/doc.stats.html");
  ASSERT_GT(expected.size(), 100u);

  {
    SCOPED_TRACE("pipe");
    const std::string fifo = piped.path() + "/doc.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t writer = feedFifo(fifo, document, 37);
    ASSERT_GT(writer, 0);
    auto run = runQuarvel({"doc.xml"}, piped.path());
    kill(writer, SIGKILL);  // in case it still waits for a reader
    int writerStatus = 0;
    waitpid(writer, &writerStatus, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(firstDifference(expected, reportBody(piped.path() + "/doc.stats.html")), "");
  }

  auto server = quarvel_test::startTrickleHttpServer(file, 41, 1);
  REQUIRE_SERVER(server);
  {
    SCOPED_TRACE("http");
    auto run = runQuarvel({server->url("/doc.xml")}, remote.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(firstDifference(expected, reportBody(remote.path() + "/doc.stats.html")), "");
  }
}

}  // namespace
