// The quarvel binary on an endless download: the temporary file stays
// bounded, in TMPDIR, and a full disk or Ctrl-C ends the input cleanly.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "input/url_file_manager.h"
#include "input/url_test_servers.h"
#include "support/test_support.h"

namespace {

using quarvel_test::ServerProcess;
using testing_support::readFile;
using testing_support::TempDir;

class UrlDownloadBound : public ::testing::Test {
 protected:
  void SetUp() override {
    m_server = quarvel_test::startEndlessHttpServer();
    REQUIRE_SERVER(m_server);
  }

  // quarvel on the stream, in m_work, with TMPDIR at m_temp; fileSizeLimit
  // (RLIMIT_FSIZE) 0 for none.
  pid_t start(rlim_t fileSizeLimit = 0) {
    const std::string url = m_server->url("/stream.xml");
    pid_t child = fork();
    if (child == 0) {
      if (chdir(m_work.path().c_str()) != 0 || !freopen("stderr.txt", "w", stderr)) _exit(127);
      setenv("TMPDIR", m_temp.path().c_str(), 1);
      if (fileSizeLimit != 0) {
        // A write beyond the limit fails with EFBIG, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit bound{fileSizeLimit, fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(126);
      }
      execl(QUARVEL_BINARY, QUARVEL_BINARY, url.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }

  // The size of the child's open file in m_temp (the download's temporary
  // file); -1 while it has none.
  long long temporaryFileSize(pid_t child) const {
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      const auto target = std::filesystem::read_symlink(entry.path(), error);
      struct stat status {};
      if (!error && target.string().rfind(m_temp.path() + "/", 0) == 0 && stat(entry.path().c_str(), &status) == 0)
        return status.st_size;
    }
    return -1;
  }

  // Bytes the child has read through read() and pread() so far.
  static long long bytesRead(pid_t child) {
    const std::string io = readFile("/proc/" + std::to_string(child) + "/io");
    const std::size_t at = io.find("rchar: ");
    return at == std::string::npos ? 0 : std::atoll(io.c_str() + at + 7);
  }

  std::unique_ptr<ServerProcess> m_server;
  TempDir m_work;
  TempDir m_temp;
};

TEST_F(UrlDownloadBound, TemporaryFileStaysBoundedUntilCtrlC) {
  const long long bound = static_cast<long long>(CXmlUrlFileManager::kMaxAhead) + CURL_MAX_WRITE_SIZE;
  pid_t child = start();
  long long largest = -1;
  // Run until the parser has read well past one file's worth: only a file
  // emptied and refilled gives that much.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (bytesRead(child) < 2 * static_cast<long long>(CXmlUrlFileManager::kMaxAhead) &&
         std::chrono::steady_clock::now() < deadline) {
    largest = std::max(largest, temporaryFileSize(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GE(bytesRead(child), 2 * static_cast<long long>(CXmlUrlFileManager::kMaxAhead)) << "the download stalled";
  kill(child, SIGINT);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    largest = std::max(largest, temporaryFileSize(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130) << readFile(m_work.path() + "/stderr.txt");
  EXPECT_GT(largest, 0) << "no temporary file seen in TMPDIR";
  EXPECT_LE(largest, bound);
  // The portion read is reported.
  EXPECT_NE(readFile(m_work.path() + "/stream.stats.html").find("</html>"), std::string::npos);
}

TEST_F(UrlDownloadBound, FullDiskFailsTheInputWithItsReason) {
  pid_t child = start(4 << 20);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string reason =
      ": cannot write the temporary download file in " + m_temp.path() + ": " + std::strerror(EFBIG) + "\n";
  const std::string err = readFile(m_work.path() + "/stderr.txt");
  EXPECT_NE(err.find(reason), std::string::npos) << err;
  EXPECT_NE(readFile(m_work.path() + "/stream.stats.html").find("</html>"), std::string::npos);
}

}  // namespace
