#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "input/read_ahead.h"
#include "support/test_support.h"

using testing_support::TempDir;

namespace {

// An open descriptor, closed at the end of the scope.
struct OpenFile {
  explicit OpenFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY)) {}
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

TEST(ReadAhead, HandsOverTheWholeFileInOrder) {
  TempDir dir;
  // Sizes around the ring: empty, less than a block, many times the ring.
  for (size_t length : {size_t{0}, size_t{100}, size_t{9 * 128 * 1024 + 77}}) {
    SCOPED_TRACE(length);
    std::string content;
    for (size_t i = 0; content.size() < length; ++i) content += std::to_string(i) + ",";
    content.resize(length);
    OpenFile file(dir.write("f.xml", content));
    ASSERT_GE(file.fd, 0);
    CReadAhead reader(file.fd);
    ASSERT_TRUE(reader.start());
    std::string got;
    const char* data = nullptr;
    size_t size = 0;
    int error = 0;
    for (;;) {
      ASSERT_TRUE(reader.next(data, size, error));
      if (size == 0) break;
      got.append(data, size);
    }
    EXPECT_EQ(got, content);
    EXPECT_TRUE(reader.next(data, size, error));  // the end stays the end
    EXPECT_EQ(size, 0u);
  }
}

TEST(ReadAhead, AFailedReadIsReportedAndStays) {
  OpenFile file("/proc/self/mem");  // opens; reading at offset 0 fails
  ASSERT_GE(file.fd, 0);
  CReadAhead reader(file.fd);
  ASSERT_TRUE(reader.start());
  const char* data = nullptr;
  size_t size = 0;
  for (int i = 0; i < 2; ++i) {
    int error = 0;
    EXPECT_FALSE(reader.next(data, size, error));
    EXPECT_EQ(error, EIO);
  }
}

TEST(ReadAhead, StopsWhenDestroyedMidFile) {
  TempDir dir;
  OpenFile file(dir.write("f.xml", std::string(2 * 1024 * 1024, 'x')));
  ASSERT_GE(file.fd, 0);
  CReadAhead reader(file.fd);
  ASSERT_TRUE(reader.start());
  const char* data = nullptr;
  size_t size = 0;
  int error = 0;
  ASSERT_TRUE(reader.next(data, size, error));
  EXPECT_GT(size, 0u);
  // The destructor ends the thread, which is blocked on a full ring.
}

}  // namespace
