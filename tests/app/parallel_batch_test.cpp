// A batch run on several jobs shows the user exactly what one job shows:
// the same reports, JSON, index, log (the summary's seconds aside), standard
// error and exit status; and Ctrl-C still ends it with complete reports.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::runQuarvel;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// A few hundred documents of mixed shapes and sizes (some above the size
// from which an input gets its own threads in a parallel run), with
// failing ones among them: not well-formed, cut short, empty, unreadable,
// a directory.
void writeBatch(const TempDir& dir) {
  std::mt19937 rng(7);
  const char* const words[] = {"alpha", "12", "3.5", "2024-01-02", "http://example.org/x", "a@b.org", "$4.00"};
  for (int i = 0; i < 300; ++i) {
    std::string doc = "<?xml version=\"1.0\"?>\n<root n=\"" + std::to_string(i) + "\">\n";
    const int records = (i % 50 == 0) ? 12000 : static_cast<int>(rng() % 200);
    for (int r = 0; r < records; ++r) {
      switch (i % 4) {
        case 0:  // records with typed values, sampled at random
          doc += " <item id=\"" + std::to_string(r) + "\"><v>" + words[rng() % 7] + "</v><w>" + words[rng() % 7] +
                 "</w></item>\n";
          break;
        case 1:  // deep
          doc += "<a><b><c><d k=\"" + std::to_string(rng() % 9) + "\">" + words[rng() % 7] + "</d></c></b></a>";
          break;
        case 2:  // wide, with namespaces
          doc += " <p:f" + std::to_string(rng() % 400) + " xmlns:p=\"urn:p\">x</p:f" +
                 std::to_string(rng() % 400 == 0 ? 1 : 0) + ">\n";
          break;
        default:  // mixed content
          doc += "<para>text <em>" + std::string(words[rng() % 7]) + "</em> more<!-- c --></para>\n";
      }
    }
    // Every eleventh ends before its root does; the wide ones mostly do
    // not match their end tags.
    if (i % 11 != 0) doc += "</root>\n";
    dir.write(testing_support::numbered("doc", 1000 + i) + ".xml", doc);
  }
  dir.write("doc0500-empty.xml", "");
  dir.write("doc0501-binary.xml", std::string("\x00\xff\xfe<a>", 6));
  dir.write("doc0502-unreadable.xml", "<a/>");
  chmod((dir.path() + "/doc0502-unreadable.xml").c_str(), 0);
  fs::create_directory(dir.path() + "/doc0503-directory.xml");
}

// Every file below root, by its path relative to root, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = readFile(entry.path().string());
  return files;
}

std::string withoutSeconds(const std::string& log) {
  return std::regex_replace(log, std::regex("[0-9]+ seconds total process time"), "N seconds total process time");
}

TEST(ParallelBatch, ShowsWhatOneJobShows) {
  TempDir dir;
  writeBatch(dir);
  RunSetup logged;
  logged.binary = QUARVEL_LOGGED_BINARY;
  std::map<std::string, RunResult> runs;
  std::map<std::string, std::map<std::string, std::string>> outputs;
  for (const std::string jobs : {"1", "8"}) {
    // The same output directory for both, so that the lines naming it agree.
    const std::string out = dir.path() + "/out";
    fs::create_directory(out);
    runs[jobs] = runQuarvel({"-j", jobs, "-v", "--json", "-o", out, "-d", dir.path()}, dir.path(), logged);
    outputs[jobs] = filesBelow(out);
    fs::remove_all(out);
  }
  EXPECT_EQ(runs["1"].status, 1);
  EXPECT_EQ(runs["8"].status, runs["1"].status);
  EXPECT_EQ(runs["8"].err, runs["1"].err);
  EXPECT_NE(runs["1"].err.find("doc0503-directory.xml: cannot open file"), std::string::npos) << runs["1"].err;
  ASSERT_GT(outputs["1"].size(), 600u);  // HTML and JSON of each input, the index, the log
  ASSERT_EQ(outputs["8"].size(), outputs["1"].size());
  for (const auto& [name, bytes] : outputs["1"]) {
    const std::string& parallel = outputs["8"][name];
    if (name == "logfile.log") {
      EXPECT_NE(bytes.find("Finished processing of 304 files"), std::string::npos);
      EXPECT_EQ(withoutSeconds(parallel), withoutSeconds(bytes)) << "the log differs";
    } else {
      EXPECT_TRUE(parallel == bytes) << name << " differs";
    }
  }
}

// Ctrl-C while inputs are in flight, one of them waiting on a FIFO: the run
// ends with 130, and every report written is a complete page.
TEST(ParallelBatch, InterruptEndsWithCompleteReports) {
  TempDir dir;
  writeBatch(dir);
  const std::string fifo = dir.path() + "/doc1150-fifo.xml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0 || !freopen("/dev/null", "w", stderr)) _exit(127);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    execl(QUARVEL_BINARY, QUARVEL_BINARY, "-j", "4", "-d", ".", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Opening blocks until quarvel opens the FIFO; then it waits in a read.
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "<a><b>", 6), 6);
  usleep(200 * 1000);
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  close(writer);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  int reports = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    if (name.size() < 11 || name.compare(name.size() - 11, 11, ".stats.html") != 0) continue;
    ++reports;
    EXPECT_NE(readFile(entry.path().string()).find("</html>"), std::string::npos) << name;
  }
  EXPECT_GT(reports, 0);
  EXPECT_NE(readFile(dir.path() + "/doc1150-fifo.stats.html").find("(portion only)"), std::string::npos);
}

// The lines of an input behind the front are held while the front input
// runs, and go out as soon as it ends, not when the batch does: here the
// front and the last input are FIFOs the test feeds.
TEST(ParallelBatch, HeldLinesGoOutAsSoonAsTheFrontInputEnds) {
  TempDir dir;
  const std::string front = dir.path() + "/a.xml";
  const std::string last = dir.path() + "/c.xml";
  ASSERT_EQ(mkfifo(front.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(last.c_str(), 0600), 0);
  dir.write("b.xml", "<b></a>");
  const std::string errors = dir.path() + "/stderr.txt";
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0 || !freopen(errors.c_str(), "w", stderr)) _exit(127);
    execl(QUARVEL_BINARY, QUARVEL_BINARY, "-j", "3", "-v", "a.xml", "b.xml", "c.xml", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int frontWriter = open(front.c_str(), O_WRONLY);
  const int lastWriter = open(last.c_str(), O_WRONLY);
  ASSERT_GE(frontWriter, 0);
  ASSERT_GE(lastWriter, 0);
  const std::string held = "quarvel: b.xml: mismatched tag at line 1, column 5\n";
  usleep(300 * 1000);  // b.xml has long failed by now
  EXPECT_EQ(readFile(errors), "") << "a line went out before the front input ended";

  ASSERT_EQ(write(frontWriter, "<a/>", 4), 4);
  close(frontWriter);
  std::string seen;
  for (int wait = 0; wait < 200 && seen.find(held) == std::string::npos; ++wait) {
    usleep(50 * 1000);
    seen = readFile(errors);
  }
  EXPECT_EQ(seen, "quarvel: a.xml: wrote a.stats.html\n" + held) << "while the last input still runs";
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the batch ended before the last input did";

  ASSERT_EQ(write(lastWriter, "<c/>", 4), 4);
  close(lastWriter);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(readFile(errors), seen + "quarvel: c.xml: wrote c.stats.html\n");
}

// Every file a parallel run creates takes its mode from the umask, however
// many workers create files at once.
TEST(ParallelBatch, EveryOutputTakesItsModeFromTheUmask) {
  TempDir dir;
  for (int i = 0; i < 400; ++i) dir.write(testing_support::numbered("in/doc", 1000 + i) + ".xml", "<a><b/></a>");
  const std::string out = dir.path() + "/out";
  fs::create_directory(out);
  const mode_t saved = ::umask(027);
  const RunResult run = runQuarvel({"-j", "8", "--json", "-o", out, "-d", dir.path() + "/in"}, dir.path());
  ::umask(saved);
  ASSERT_EQ(run.status, 0) << run.err;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    EXPECT_EQ(entry.status().permissions(), fs::perms(0640)) << entry.path().filename();
  }
  EXPECT_EQ(files, 2 * 400 + 5);  // reports, JSON, the index page and JSON, the corpus page, schema and JSON
}

}  // namespace
