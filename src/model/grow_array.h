// A growable array of slots with a high-water mark. The array owns its slot
// block only; whoever stores pointers frees what they point to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
class CGrowArray {
  static_assert(std::is_trivially_copyable_v<T>, "slots hold integers or pointers");

 public:
  CGrowArray() = default;
  ~CGrowArray() { delete[] data; }
  CGrowArray(const CGrowArray&) = delete;
  CGrowArray& operator=(const CGrowArray&) = delete;

  // Resizes to newSize slots (newGrowBy -1 keeps the growth step). Size 0
  // frees the block; growing zeroes the new slots. highWater is untouched.
  void setSize(int32_t newSize, int32_t newGrowBy = -1) {
    if (newSize < 0) return;
    if (newGrowBy != -1) growBy = newGrowBy;
    if (newSize == 0) {
      delete[] data;
      data = nullptr;
      capacity = size = 0;
    } else if (data == nullptr) {
      data = new T[newSize]();
      capacity = size = newSize;
    } else if (newSize <= capacity) {
      if (newSize > size) std::fill(data + size, data + newSize, T{});
      size = newSize;
    } else {
      int32_t step = growBy != 0 ? growBy : std::max<int32_t>(4, size / 8);
      int32_t newCapacity = std::max(capacity + step, newSize);
      T* block = new T[newCapacity]();
      std::copy(data, data + size, block);
      delete[] data;
      data = block;
      size = newSize;
      capacity = newCapacity;
    }
  }

  void append(T value) {
    setSize(size + 1);
    data[size - 1] = value;
    highWater = std::max(highWater, size);
  }

  void setAtGrow(int32_t index, T value) {
    if (index < 0) return;
    if (index >= size) setSize(index + 1);
    data[index] = value;
    highWater = std::max(highWater, index + 1);
  }

  // The slot's content, or zero outside 0..size-1.
  T getAt(int32_t index) const { return index >= 0 && index < size ? data[index] : T{}; }

  void setAt(int32_t index, T value) {
    if (index < 0 || index >= size) return;
    data[index] = value;
    highWater = std::max(highWater, index + 1);
  }

  // Frees the block and forgets everything, highWater included.
  void clear() {
    setSize(0);
    highWater = 0;
  }

  T* begin() const { return data; }
  T* end() const { return data + size; }

  T* data = nullptr;
  int32_t size = 0;
  int32_t capacity = 0;
  int32_t growBy = 0;
  int32_t highWater = 0;
};
