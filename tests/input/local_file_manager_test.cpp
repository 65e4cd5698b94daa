#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "input/local_file_manager.h"
#include "support/test_support.h"

using testing_support::TempDir;

namespace {

// Reads the whole input in chunks of `capacity`, keeping each chunk's size.
std::string readAll(CXmlLocalFileManager& manager, int capacity, std::vector<int>& sizes) {
  std::string text;
  std::vector<char> chunk(static_cast<size_t>(capacity));
  for (;;) {
    int count = -1;
    EXPECT_EQ(manager.Read(chunk.data(), capacity, count), 1);
    if (count <= 0) break;
    sizes.push_back(count);
    text.append(chunk.data(), static_cast<size_t>(count));
  }
  return text;
}

void expectFullChunksUntilTheLast(const std::vector<int>& sizes, int capacity) {
  for (size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_EQ(sizes[i], capacity) << "chunk " << i;
}

TEST(LocalFileManager, DeliversFullChunksAcrossItsOwnBuffer) {
  TempDir dir;
  std::string content;
  for (int i = 0; content.size() < 2 * 256 * 1024 + 1500; ++i) content += "<v>" + std::to_string(i) + "</v>\n";
  const std::string path = dir.write("big.xml", content);
  CXmlLocalFileManager manager;
  ASSERT_EQ(manager.Open(path.c_str()), 1);
  EXPECT_EQ(manager.getExpectedSize(), static_cast<int64_t>(content.size()));
  std::vector<int> sizes;
  EXPECT_EQ(readAll(manager, 1024, sizes), content);
  expectFullChunksUntilTheLast(sizes, 1024);
  int count = -1;
  char byte;
  EXPECT_EQ(manager.Read(&byte, 1, count), 1);  // the end stays the end
  EXPECT_EQ(count, 0);
}

TEST(LocalFileManager, APipeFedInSmallPiecesStillGivesFullChunks) {
  TempDir dir;
  const std::string path = dir.path() + "/fifo.xml";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const std::string piece(100, 'x');
  std::thread writer([&] {
    int fd = open(path.c_str(), O_WRONLY);
    for (int i = 0; i < 30 && fd >= 0; ++i) {
      if (write(fd, piece.data(), piece.size()) < 0) break;
      usleep(1000);
    }
    if (fd >= 0) close(fd);
  });
  CXmlLocalFileManager manager;
  ASSERT_EQ(manager.Open(path.c_str()), 1);  // waits for the writer
  EXPECT_EQ(manager.getExpectedSize(), -1);
  std::vector<int> sizes;
  const std::string text = readAll(manager, 1024, sizes);
  writer.join();
  EXPECT_EQ(text.size(), 3000u);
  expectFullChunksUntilTheLast(sizes, 1024);
}

TEST(LocalFileManager, FailuresSayWhy) {
  TempDir dir;
  struct Case {
    std::string name;
    int opened;
    std::string error;
  };
  const std::vector<Case> cases = {
      {dir.path() + "/missing.xml", 0, "cannot open file: No such file or directory"},
      {dir.path(), 0, "cannot open file: Is a directory"},
      // Opens, then every read fails.
      {"/proc/self/mem", 1, "read error: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlLocalFileManager manager;
    ASSERT_EQ(manager.Open(c.name.c_str()), c.opened);
    if (c.opened) {
      char chunk[1024];
      int count = -1;
      EXPECT_EQ(manager.Read(chunk, sizeof chunk, count), 0);
      EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(manager.getErrorText(), c.error);
    EXPECT_EQ(getResourceError(), 4001);
  }
}

}  // namespace
