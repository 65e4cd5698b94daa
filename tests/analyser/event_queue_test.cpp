/*
 * Checks that CEventQueue hands length-prefixed records to its consumer whole, in order and once.
 * put writes records into space the queue reserves, and Collector takes apart the blocks it is
 * given, so a record split between two blocks would show up as wrong text. Each test runs with
 * start called and without it, and both ways must give the same result.
 */
#include "analyser/event_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Records are a 32-bit length and that many bytes.
void put(CEventQueue& queue, const std::string& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  char* at = queue.reserve(sizeof length + text.size());
  std::memcpy(at, &length, sizeof length);
  std::memcpy(at + sizeof length, text.data(), text.size());
}

// Collects the records; stops after `limit` of them (0: never).
struct Collector {
  std::vector<std::string> seen;
  size_t limit = 0;
  bool consume(const char* data, size_t size) {
    for (size_t at = 0; at < size;) {
      uint32_t length;
      // Texts of any size come before a length, so it may sit at an unaligned address; memcpy can
      // read it there.
      std::memcpy(&length, data + at, sizeof length);
      at += sizeof length;
      seen.emplace_back(data + at, length);
      at += length;
      if (limit != 0 && seen.size() == limit) return false;
    }
    return true;
  }
};

// Small records, records that fill blocks unevenly, and records larger than
// a block, mixed.
std::vector<std::string> mixedRecords() {
  std::vector<std::string> records;
  for (int i = 0; i < 20000; ++i) {
    // Record 100 is three w's and "100"; record 999 has 200999 filler bytes. The number at the end
    // makes every record distinct, so a swap or a repeat shows.
    size_t size = i % 1000 == 999 ? 200000 + i : static_cast<size_t>(i % 97);
    records.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
  }
  return records;
}

class EventQueueModes : public ::testing::TestWithParam<bool> {};

TEST_P(EventQueueModes, DeliversEveryRecordWholeAndInOrder) {
  Collector collector;
  CEventQueue queue([&collector](const char* data, size_t size) { return collector.consume(data, size); });
  if (GetParam()) {
    ASSERT_TRUE(queue.start());
  }
  const std::vector<std::string> records = mixedRecords();
  for (size_t i = 0; i < records.size(); ++i) {
    put(queue, records[i]);
    if (i % 5000 == 0) queue.flush();
  }
  queue.finish();
  // A second finish must change nothing: no record may arrive twice.
  queue.finish();
  EXPECT_FALSE(queue.stopped());
  EXPECT_EQ(collector.seen, records);
}

TEST_P(EventQueueModes, AConsumerThatStopsGetsNothingMore) {
  Collector collector;
  collector.limit = 3000;
  CEventQueue queue([&collector](const char* data, size_t size) { return collector.consume(data, size); });
  if (GetParam()) {
    ASSERT_TRUE(queue.start());
  }
  const std::vector<std::string> records = mixedRecords();
  for (const std::string& record : records) put(queue, record);
  queue.finish();
  EXPECT_TRUE(queue.stopped());
  // Records are still put after the consumer has refused more; exactly 3000 seen shows that none
  // of them reached it.
  ASSERT_EQ(collector.seen.size(), 3000u);
  EXPECT_EQ(collector.seen.back(), records[2999]);
}

TEST_P(EventQueueModes, DestructionHandsOverWhatIsLeft) {
  Collector collector;
  {
    // The inner scope destroys the queue before the collector is read, with neither flush nor
    // finish called.
    CEventQueue queue([&collector](const char* data, size_t size) { return collector.consume(data, size); });
    if (GetParam()) {
    ASSERT_TRUE(queue.start());
  }
    put(queue, "last");
  }
  EXPECT_EQ(collector.seen, std::vector<std::string>{"last"});
}

INSTANTIATE_TEST_SUITE_P(Consumer, EventQueueModes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OnItsThread" : "Inline");
                         });

}  // namespace
