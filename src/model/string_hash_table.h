// A string-keyed open-addressing hash table (linear probing downward,
// doubling at half load) whose iteration order is its slot order. That order
// decides the order in which children are visited, so it is fixed exactly.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "model/owned_string.h"

uint32_t hashString(const char* text);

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
template <typename V>
class StringHashTable {
 public:
  using Entry = StringHashEntry<V>;

  StringHashTable() = default;
  ~StringHashTable() { destroy(); }
  StringHashTable(const StringHashTable&) = delete;
  StringHashTable& operator=(const StringHashTable&) = delete;

  void init() {
    slots = nullptr;
    size = used = usedLimit = 0;
  }

  // The entry of key, or null. A missing key with a non-zero value is created
  // (and null is still returned). Allocation failures give null.
  Entry* lookup(const char* key, V value) {
    if (key == nullptr) key = "";
    uint32_t h = hashString(key);
    uint32_t i;
    if (size == 0) {
      slots = new (std::nothrow) Entry*[64]();
      if (slots == nullptr) return nullptr;
      size = 64;
      usedLimit = 32;
      i = h & 63;
    } else {
      i = h & (size - 1);
      while (slots[i] != nullptr) {
        if (std::strcmp(slots[i]->key.str().c_str(), key) == 0) return slots[i];
        i = i == 0 ? size - 1 : i - 1;
      }
      if (used == usedLimit) {
        if (!grow()) return nullptr;
        i = firstFree(h & (size - 1));
      }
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
    slots[i] = entry;
    ++used;
    return nullptr;
  }

  uint32_t count() const { return used; }

  // Frees every entry and the slot array; the table is empty and reusable.
  // Values are not touched.
  void destroy() {
    for (uint32_t i = 0; i < size; ++i) delete slots[i];
    delete[] slots;
    init();
  }

  static Entry* iterStart(StringHashIter<V>& iter, const StringHashTable& table) {
    iter.position = table.slots;
    iter.end = table.slots + table.size;
    return iterNext(iter);
  }

  static Entry* iterNext(StringHashIter<V>& iter) {
    while (iter.position != nullptr && iter.position < iter.end) {
      Entry* entry = *iter.position++;
      if (entry != nullptr) return entry;
    }
    return nullptr;
  }

  Entry** slots = nullptr;
  uint32_t size = 0;
  uint32_t used = 0;
  uint32_t usedLimit = 0;

 private:
  uint32_t firstFree(uint32_t i) const {
    while (slots[i] != nullptr) i = i == 0 ? size - 1 : i - 1;
    return i;
  }

  bool grow() {
    uint32_t newSize = size * 2;
    Entry** fresh = new (std::nothrow) Entry*[newSize]();
    if (fresh == nullptr) return false;
    Entry** old = slots;
    uint32_t oldSize = size;
    slots = fresh;
    size = newSize;
    for (uint32_t k = 0; k < oldSize; ++k) {
      if (old[k] == nullptr) continue;
      slots[firstFree(hashString(old[k]->key.str().c_str()) & (newSize - 1))] = old[k];
    }
    delete[] old;
    usedLimit = newSize / 2;
    return true;
  }
};
