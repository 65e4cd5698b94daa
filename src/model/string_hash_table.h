// A string-keyed open-addressing hash table (linear probing downward,
// doubling at half load) whose iteration order is its slot order. That order
// decides the order in which children are visited, so it is fixed exactly.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "model/owned_string.h"

uint32_t hashString(const char* text);

// strcmp(a, b) == 0, the first 16 bytes compared inline: names are short, and
// this runs for every start tag and attribute.
inline bool sameText(const char* a, const char* b) {
  for (int k = 0; k < 16; ++k) {
    if (a[k] != b[k]) return false;
    if (a[k] == '\0') return true;
  }
  return std::strcmp(a + 16, b + 16) == 0;
}

template <typename V>
struct StringHashEntry {
  COwnedString key;
  V value;
};

template <typename V>
struct StringHashIter {
  StringHashEntry<V>** position = nullptr;
  StringHashEntry<V>** end = nullptr;
};

// V is a pointer or an integer; the zero value is never stored (it tells
// lookup not to create).
//
// A table of up to kCompactEntries entries does not allocate its 64 slots:
// it keeps its entries in a short list in ascending slot order, each with the
// slot it would occupy, and runs the probe over that list. Slot positions and
// iteration order are exactly those of the 64-slot table (which is what the
// list turns into on its next entry), so nothing outside can tell them apart;
// only a tree of many small elements gets much smaller.
template <typename V>
class StringHashTable {
 public:
  using Entry = StringHashEntry<V>;
  static constexpr uint32_t kCompactEntries = 8;

  StringHashTable() = default;
  ~StringHashTable() { destroy(); }
  StringHashTable(const StringHashTable&) = delete;
  StringHashTable& operator=(const StringHashTable&) = delete;

  void init() {
    m_slots = nullptr;
    m_compact = nullptr;
    size = used = usedLimit = 0;
  }

  // The entry of key, or null. A missing key with a non-zero value is created
  // (and null is still returned). Allocation failures give null.
  Entry* lookup(const char* key, V value) {
    if (key == nullptr) key = "";
    uint32_t h = hashString(key);
    if (size == 0) {
      // The 64 slots exist from the first lookup on; the compact form holds
      // them until it has more entries than its list takes.
      size = 64;
      usedLimit = 32;
    }
    uint32_t i = h & (size - 1);
    for (Entry* occupant = at(i); occupant != nullptr; occupant = at(i)) {
      if (sameText(occupant->key.str().c_str(), key)) return occupant;
      i = i == 0 ? size - 1 : i - 1;
    }
    if (used == usedLimit) {
      if (!grow()) return nullptr;
      i = firstFree(h & (size - 1));
    }
    if (value == V{}) return nullptr;
    Entry* entry = new (std::nothrow) Entry{COwnedString(), value};
    if (entry == nullptr) return nullptr;
    try {
      entry->key.assign(key);
    } catch (const std::bad_alloc&) {
      delete entry;
      return nullptr;
    }
    if (!store(i, entry)) {
      delete entry;
      return nullptr;
    }
    ++used;
    return nullptr;
  }

  uint32_t count() const { return used; }

  // The entry in slot i (0 <= i < size), or null when the slot is empty.
  Entry* at(uint32_t i) const {
    if (m_slots != nullptr) return m_slots[i];
    for (uint32_t k = 0; k < used && m_compactSlot[k] <= i; ++k)
      if (m_compactSlot[k] == i) return m_compact[k];
    return nullptr;
  }

  // Frees every entry and the slot array; the table is empty and reusable.
  // Values are not touched.
  void destroy() {
    if (m_slots != nullptr) {
      for (uint32_t i = 0; i < size; ++i) delete m_slots[i];
    } else {
      for (uint32_t k = 0; k < used; ++k) delete m_compact[k];
    }
    delete[] m_slots;
    delete[] m_compact;
    init();
  }

  static Entry* iterStart(StringHashIter<V>& iter, const StringHashTable& table) {
    // The compact list holds its entries in slot order with no gaps.
    iter.position = table.m_slots != nullptr ? table.m_slots : table.m_compact;
    iter.end = iter.position == nullptr ? nullptr : iter.position + (table.m_slots != nullptr ? table.size : table.used);
    return iterNext(iter);
  }

  static Entry* iterNext(StringHashIter<V>& iter) {
    while (iter.position != nullptr && iter.position < iter.end) {
      Entry* entry = *iter.position++;
      if (entry != nullptr) return entry;
    }
    return nullptr;
  }

  uint32_t size = 0;
  uint32_t used = 0;
  uint32_t usedLimit = 0;

 private:
  uint32_t firstFree(uint32_t i) const {
    while (at(i) != nullptr) i = i == 0 ? size - 1 : i - 1;
    return i;
  }

  // Puts a new entry into the empty slot i. false when out of memory (the
  // table is then unchanged).
  bool store(uint32_t i, Entry* entry) {
    if (m_slots != nullptr) {
      m_slots[i] = entry;
      return true;
    }
    if (used < kCompactEntries) {
      if (m_compact == nullptr) {
        m_compact = new (std::nothrow) Entry*[kCompactEntries];
        if (m_compact == nullptr) return false;
      }
      uint32_t k = used;
      for (; k > 0 && m_compactSlot[k - 1] > i; --k) {
        m_compact[k] = m_compact[k - 1];
        m_compactSlot[k] = m_compactSlot[k - 1];
      }
      m_compact[k] = entry;
      m_compactSlot[k] = static_cast<uint8_t>(i);
      return true;
    }
    // The list is full: the entries move to the slots they stand for.
    Entry** full = new (std::nothrow) Entry*[size]();
    if (full == nullptr) return false;
    for (uint32_t k = 0; k < used; ++k) full[m_compactSlot[k]] = m_compact[k];
    full[i] = entry;
    delete[] m_compact;
    m_compact = nullptr;
    m_slots = full;
    return true;
  }

  bool grow() {
    // Only the slot array doubles: the compact form never reaches half load.
    uint32_t newSize = size * 2;
    Entry** fresh = new (std::nothrow) Entry*[newSize]();
    if (fresh == nullptr) return false;
    Entry** old = m_slots;
    uint32_t oldSize = size;
    m_slots = fresh;
    size = newSize;
    for (uint32_t k = 0; k < oldSize; ++k) {
      if (old[k] == nullptr) continue;
      m_slots[firstFree(hashString(old[k]->key.str().c_str()) & (newSize - 1))] = old[k];
    }
    delete[] old;
    usedLimit = newSize / 2;
    return true;
  }

  static_assert(kCompactEntries < 32, "the compact form must stay below the first doubling");

  // The slot array once the table outgrew its compact form; null before.
  Entry** m_slots = nullptr;
  // The compact form: m_compact[0..used) in ascending slot order, the slot of
  // each in m_compactSlot.
  Entry** m_compact = nullptr;
  uint8_t m_compactSlot[kCompactEntries] = {};
};
