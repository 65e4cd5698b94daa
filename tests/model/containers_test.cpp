/*
 * Pins the string-keyed hash table and the growable array down to slot positions and capacities,
 * so a changed hash, probe order or growth rule fails here even if plain lookups still work. The
 * second argument of a table lookup decides its role: 0 only asks, while any other value creates a
 * missing key with that value and still returns null, so a test must look the key up again to read
 * it. A randomized test feeds the same lookups to the table and to a plain model of its rules and
 * compares both after each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/grow_array.h"
#include "model/string_hash_table.h"
#include "support/test_support.h"

using testing_support::numbered;

namespace {

// The iterator goes from slot 0 upward, so the list shows where probing put the keys, not when
// they were added.
std::vector<std::string> keysInSlotOrder(const StringHashTable<int32_t>& table) {
  std::vector<std::string> keys;
  StringHashIter<int32_t> iter;
  for (auto* e = StringHashTable<int32_t>::iterStart(iter, table); e; e = StringHashTable<int32_t>::iterNext(iter))
    keys.push_back(e->key.str());
  return keys;
}

TEST(StringHashTable, FirstLookupAllocatesAndCreatingLookupReturnsNone) {
  StringHashTable<int32_t> table;
  EXPECT_EQ(table.lookup("a", 0), nullptr);
  EXPECT_EQ(table.size, 64u);
  EXPECT_EQ(table.used, 0u);
  EXPECT_EQ(table.lookup("a", 7), nullptr);
  ASSERT_NE(table.lookup("a", 0), nullptr);
  EXPECT_EQ(table.lookup("a", 0)->value, 7);
  // Of the four lookups only the one with 7 adds a key.
  EXPECT_EQ(table.count(), 1u);
}

TEST(StringHashTable, CollidingKeysProbeDownwardWithWrap) {
  // These two checks guard the premise: if the hash changed, the collision tested below would no
  // longer happen.
  EXPECT_EQ(hashString("a") & 63, 33u);
  EXPECT_EQ(hashString("xi") & 63, 33u);
  StringHashTable<int32_t> table;
  table.lookup("a", 1);
  table.lookup("xi", 2);
  EXPECT_EQ(table.at(33)->key.str(), "a");
  EXPECT_EQ(table.at(32)->key.str(), "xi");
  EXPECT_EQ(keysInSlotOrder(table), (std::vector<std::string>{"xi", "a"}));

  // With gy in slot 0, the probe for iw steps down past 0 to the top slot, 63.
  StringHashTable<int32_t> wrap;
  wrap.lookup("gy", 1);
  wrap.lookup("iw", 2);
  EXPECT_EQ(wrap.at(0)->key.str(), "gy");
  EXPECT_EQ(wrap.at(63)->key.str(), "iw");
  EXPECT_EQ(keysInSlotOrder(wrap), (std::vector<std::string>{"gy", "iw"}));
}

TEST(StringHashTable, ThirtyThirdKeyDoublesBeforeItIsCreated) {
  StringHashTable<int32_t> table;
  // Values start at 1 because 0 would only ask. The 32 keys reach the limit, half of 64 slots,
  // without passing it.
  for (int i = 0; i < 32; ++i) table.lookup(numbered("k", i).c_str(), i + 1);
  EXPECT_EQ(table.size, 64u);
  table.lookup("extra", 0);  // a miss that only asks still grows the full table
  EXPECT_EQ(table.size, 128u);
  EXPECT_EQ(table.usedLimit, 64u);
  table.lookup("k32", 33);
  // The mask is 127 now that the table has doubled. The way down from the home slot to k32 must
  // lead over occupied slots alone, since a gap would end a lookup early.
  uint32_t home = hashString("k32") & 127;
  uint32_t slot = home;
  while (table.at(slot)->key.str() != "k32") slot = slot == 0 ? 127 : slot - 1;
  EXPECT_EQ(table.count(), 33u);
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(table.lookup(numbered("k", i).c_str(), 0)->value, i + 1);
  table.destroy();
  EXPECT_EQ(table.size, 0u);
  EXPECT_TRUE(keysInSlotOrder(table).empty());
}

// The table as its rules state it, with a real slot array from the first
// lookup: the model that the compact form of small tables must match.
class ReferenceTable {
 public:
  // A hit returns before the fill check, so it never grows the table. A miss checks the fill
  // before it looks at create, so with 32 of 64 slots used even an asking miss doubles the array.
  void lookup(const std::string& key, bool create) {
    if (m_slots.empty()) m_slots.assign(64, std::string());
    uint32_t h = hashString(key.c_str());
    uint32_t i = h & (size() - 1);
    // An empty string marks a free slot, so keys must not be empty. The loop ends because at most
    // half of the slots are in use.
    while (!m_slots[i].empty()) {
      if (m_slots[i] == key) return;
      i = i == 0 ? size() - 1 : i - 1;
    }
    if (m_used == size() / 2) {
      std::vector<std::string> old = std::move(m_slots);
      m_slots.assign(old.size() * 2, std::string());
      // Old slots move in ascending order. That order decides which of two colliding keys gets the
      // home slot, so it is part of the rule.
      for (const std::string& moved : old)
        if (!moved.empty()) m_slots[freeSlot(hashString(moved.c_str()) & (size() - 1))] = moved;
      // The slot found above belongs to the old array and must be searched again with the new
      // mask.
      i = freeSlot(h & (size() - 1));
    }
    if (!create) return;
    m_slots[i] = key;
    ++m_used;
  }
  uint32_t size() const { return static_cast<uint32_t>(m_slots.size()); }
  const std::string& slot(uint32_t i) const { return m_slots[i]; }

 private:
  uint32_t freeSlot(uint32_t i) const {
    while (!m_slots[i].empty()) i = i == 0 ? size() - 1 : i - 1;
    return i;
  }
  std::vector<std::string> m_slots;
  uint32_t m_used = 0;
};

TEST(StringHashTable, SmallTablesKeepTheSlotsAndOrderOfTheFullTable) {
  // Keys from a tiny alphabet collide and wrap often; tables of every size
  // from the compact form through its conversion and the first doublings.
  uint32_t seed = 12345;
  // The comma operator updates the seed first, then yields 15 of its bits. The fixed seed makes
  // each failure repeatable.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 300; ++round) {
    StringHashTable<int32_t> table;
    ReferenceTable reference;
    int keys = 1 + static_cast<int>(next() % 80);
    for (int n = 0; n < keys; ++n) {
      std::string key;
      for (uint32_t length = 1 + next() % 3; length > 0; --length) key += static_cast<char>('a' + next() % 5);
      bool create = next() % 4 != 0;  // some lookups only ask
      table.lookup(key.c_str(), create ? n + 1 : 0);
      reference.lookup(key, create);
      ASSERT_EQ(table.size, reference.size()) << "round " << round << ", key " << n;
      std::vector<std::string> expected;
      for (uint32_t i = 0; i < reference.size(); ++i) {
        const std::string& want = reference.slot(i);
        if (!want.empty()) expected.push_back(want);
        // A null entry is read as an empty string, the model's mark for a free slot.
        ASSERT_EQ(table.at(i) != nullptr ? table.at(i)->key.str() : std::string(), want)
            << "round " << round << ", key " << n << ", slot " << i;
      }
      ASSERT_EQ(keysInSlotOrder(table), expected) << "round " << round << ", key " << n;
    }
    table.destroy();
    EXPECT_TRUE(keysInSlotOrder(table).empty());
    EXPECT_EQ(table.lookup("a", 1), nullptr);  // reusable after destroy
    ASSERT_NE(table.lookup("a", 0), nullptr);
  }
}

TEST(CGrowArray, AppendCapacitiesFollowTheGrowthRule) {
  CGrowArray<int32_t> array;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 128; ++i) {
    int32_t before = array.capacity;
    array.append(i);
    if (array.capacity != before) capacities.push_back(array.capacity);
  }
  // After the first, each capacity adds an eighth of the one before, rounded down, but at least 4:
  // 37 + 4 = 41, 41 + 5 = 46, 114 + 14 = 128.
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64, 72, 81, 91,
                                               102, 114, 128}));
  EXPECT_EQ(array.highWater, 128);
}

TEST(CGrowArray, HighWaterAndBounds) {
  CGrowArray<int32_t> array;
  array.setAtGrow(4, 9);
  EXPECT_EQ(array.size, 5);
  EXPECT_EQ(array.highWater, 5);
  EXPECT_EQ(array.getAt(0), 0);  // grown slots are zero
  EXPECT_EQ(array.getAt(-1), 0);
  EXPECT_EQ(array.getAt(5), 0);
  array.setAt(5, 1);  // at size: nothing
  EXPECT_EQ(array.size, 5);
  array.setSize(-1);
  EXPECT_EQ(array.size, 5);
  array.setSize(2);  // shrinking keeps the block
  EXPECT_EQ(array.capacity, 5);
  // Size 0, unlike a smaller size above it, gives the block up, yet the high-water mark stays at
  // 5.
  array.setSize(0);
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.highWater, 5);
}

}  // namespace
