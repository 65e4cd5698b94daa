// The handled signals reach the main thread only: every worker thread the
// program starts has them blocked from its first instruction.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "analyser/event_queue.h"
#include "input/interrupt.h"
#include "input/read_ahead.h"
#include "support/test_support.h"

namespace {

const int kHandled[] = {SIGINT, SIGTERM, SIGHUP};

// The blocked-signal mask of each thread of this process, by thread id.
std::map<std::string, unsigned long long> blockedMasks() {
  std::map<std::string, unsigned long long> masks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string status = testing_support::readFile(task.path().string() + "/status");
    const std::size_t at = status.find("SigBlk:");
    if (at != std::string::npos)
      masks[task.path().filename().string()] = std::strtoull(status.c_str() + at + 7, nullptr, 16);
  }
  return masks;
}

bool blocksAllHandled(unsigned long long mask) {
  for (int signal : kHandled)
    if ((mask & (1ULL << (signal - 1))) == 0) return false;
  return true;
}

TEST(HandledSignals, WorkerThreadsBlockThem) {
  const auto before = blockedMasks();
  testing_support::TempDir dir;
  const int fd = open(dir.write("doc.xml", std::string(1 << 20, 'x')).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    CReadAhead readAhead(fd);
    ASSERT_TRUE(readAhead.start());
    CEventQueue queue([](const char*, size_t) { return true; });
    ASSERT_TRUE(queue.start());

    const auto during = blockedMasks();
    const std::string self = std::to_string(syscall(SYS_gettid));
    ASSERT_FALSE(blocksAllHandled(during.at(self))) << "the main thread must take them";
    int workers = 0;
    for (const auto& [thread, mask] : during) {
      if (before.count(thread) != 0) continue;
      ++workers;
      EXPECT_TRUE(blocksAllHandled(mask)) << "thread " << thread << " mask " << std::hex << mask;
    }
    // ThreadSanitizer starts a thread of its own with the first one.
    EXPECT_GE(workers, 2);
    queue.finish();
  }
  close(fd);
}

}  // namespace
