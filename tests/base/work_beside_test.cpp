#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "base/error_codes.h"
#include "base/work_beside.h"

namespace {

// The work runs on another thread that shares the starter's last-error
// code; what it threw comes back from join(), once.
TEST(WorkBeside, RunsElsewhereSharesTheErrorCodeAndRethrowsOnJoin) {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id ranOn;
  g_nLastError = 0;
  CWorkBeside work([&] {
    ranOn = std::this_thread::get_id();
    g_nLastError = 4000;
    throw std::runtime_error("failed beside");
  });
  EXPECT_THROW(work.join(), std::runtime_error);
  EXPECT_NE(ranOn, self);
  EXPECT_EQ(g_nLastError, 4000);
  EXPECT_NO_THROW(work.join());
  g_nLastError = 0;
}

}  // namespace
