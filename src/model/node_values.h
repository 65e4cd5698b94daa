// What a node keeps of its values: their number, the kind of each (half a
// byte per value, in arrival order), and the 40 newest texts for the repeat
// test. The texts themselves are not kept beyond those 40, so the memory of
// a node grows by half a byte per value, not by its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CNodeValues {
 public:
  // How far back a new value is compared: the 40 newest values.
  static constexpr int32_t kRecentWindow = 40;
  static_assert(kRecentWindow <= 64, "isRecent keeps one bit per slot in 64 bits");

  // Number of values recorded.
  int32_t count() const { return m_count; }
  // The kind code of value `index` (0 <= index < count()).
  int kindAt(int32_t index) const {
    return (m_kinds[static_cast<size_t>(index) >> 1] >> ((index & 1) * 4)) & 0x0F;
  }

  // 1 when the text equals one of the 40 newest recorded values.
  int isRecent(const char* text, size_t length, uint32_t hash) const;
  // Records a value: its kind, and its text among the newest.
  void append(const char* text, size_t length, uint32_t hash, int kind);

  // The newest values (up to 40), oldest first.
  std::vector<std::string> recentTexts() const;

  // Forgets every value and frees the storage.
  void clear();

  // Hash kept beside each recent text, so that most comparisons stop there.
  static uint32_t hashText(const char* text, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h;
  }

 private:
  int32_t m_count = 0;
  // Ring of the newest values, their hashes side by side so that a search
  // reads one small block; m_next is the slot the next value takes once the
  // ring holds kRecentWindow values.
  int32_t m_next = 0;
  std::vector<uint32_t> m_hashes;
  std::vector<std::string> m_texts;
  std::vector<uint8_t> m_kinds;
};
