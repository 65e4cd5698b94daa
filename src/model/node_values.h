// What a node keeps of its values: their number, the kind of each (half a
// byte per value, in arrival order), and the 40 newest texts for the repeat
// test. The texts themselves are not kept beyond those 40, so the memory of
// a node grows by half a byte per value, not by its text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CNodeValues {
 public:
  // How far back a new value is compared: the 40 newest values.
  static constexpr int32_t kRecentWindow = 40;
  static_assert(kRecentWindow <= 48, "isRecent reads the tags as three 16-byte blocks");

  CNodeValues() = default;
  ~CNodeValues() { release(); }
  CNodeValues(const CNodeValues&) = delete;
  CNodeValues& operator=(const CNodeValues&) = delete;

  // Number of values recorded.
  int64_t count() const { return m_count; }
  // The kind code of value `index` (0 <= index < count()).
  int kindAt(int64_t index) const {
    const uint8_t* kinds = m_pKinds != nullptr ? m_pKinds : m_inlineKinds;
    return (kinds[static_cast<size_t>(index) >> 1] >> ((index & 1) * 4)) & 0x0F;
  }

  // Adds the number of values of each kind code, by its low three bits.
  void countKinds(std::array<int64_t, 8>& counts) const;

  // 1 when the text equals one of the 40 newest recorded values.
  int isRecent(const char* text, size_t length, uint32_t hash) const;
  // Records a value: its kind, and its text among the newest.
  void append(const char* text, size_t length, uint32_t hash, int kind);

  // The newest values (up to 40), oldest first.
  std::vector<std::string> recentTexts() const;

  // Forgets every value and frees the storage.
  void clear();

  // Hash kept beside each recent text, so that most comparisons stop there.
  // Eight bytes a step: texts run to 16 KiB, and this runs for every value.
  static uint32_t hashText(const char* text, size_t length) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t h = length * kMultiplier;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
      uint64_t word;
      std::memcpy(&word, text + i, 8);
      h = (h ^ word) * kMultiplier;
      h ^= h >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text + i, length - i);
    h = (h ^ tail) * kMultiplier;
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

 private:
  // One recent text: up to kInline bytes are held in the slot itself, longer
  // ones in a block of their own (whose capacity is then kept in `inl`).
  struct Slot {
    static constexpr size_t kInline = 16;
    uint32_t hash;
    uint32_t length;
    char* heap;  // null: the text is in `inl`
    char inl[kInline];
    const char* data() const { return heap != nullptr ? heap : inl; }
  };
  static_assert(sizeof(Slot) == 32, "two slots a cache line");

  // Frees the storage, leaving the fields as they are.
  void release();
  // Stores the text in a slot that holds one already (or was just zeroed).
  static void assign(Slot& slot, const char* text, size_t length, uint32_t hash);

  // Ring of the newest values: m_held slots in use out of m_capacity, and
  // m_next the slot the next value takes once the ring holds kRecentWindow
  // values. One byte of each hash is kept here, in the node itself, so that
  // the repeat test only leaves it for the slots whose byte matches. They
  // come first: the tags then share the node's first cache line.
  uint8_t m_held = 0;
  uint8_t m_capacity = 0;
  uint8_t m_next = 0;
  uint8_t m_tags[48] = {};
  int64_t m_count = 0;
  Slot* m_slots = nullptr;
  // The kinds, two a byte: in the node itself for the first
  // 2 * kInlineKindBytes values (most nodes never have more), then in a
  // block of m_nKindBytes bytes. Bytes past the values are 0.
  static constexpr size_t kInlineKindBytes = 8;
  uint8_t* m_pKinds = nullptr;  // null: m_inlineKinds
  size_t m_nKindBytes = 0;
  uint8_t m_inlineKinds[kInlineKindBytes] = {};

  // Room for the kind byte of value m_count; throws std::bad_alloc.
  uint8_t* kindByteForNext();
};
