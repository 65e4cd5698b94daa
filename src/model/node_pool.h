// The memory of the nodes of one tree: blocks that nodes are carved from in
// turn and that are all freed at once with the pool. A node taken from it is
// destroyed in place, never deleted; its memory comes back only with the
// pool. Neither thread-safe nor shared: the nodes are created by the one
// thread that builds the tree.
#pragma once

#include <cstddef>
#include <vector>

class CNodePool {
 public:
  // Every piece starts on this boundary (that of CNode).
  static constexpr size_t kAlignment = 64;

  CNodePool() = default;
  // Frees every block: whatever was carved from them must be destroyed by now.
  ~CNodePool();
  CNodePool(const CNodePool&) = delete;
  CNodePool& operator=(const CNodePool&) = delete;

  // `size` bytes on a kAlignment boundary, valid as long as the pool; null
  // when out of memory.
  void* allocate(size_t size);

 private:
  // Blocks grow from the first to the largest size, so that a tree of a few
  // nodes stays small and a large one needs few blocks.
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = 256 * 1024;

  std::vector<void*> m_blocks;
  char* m_pNext = nullptr;
  size_t m_nLeft = 0;
  size_t m_nNextBlock = kFirstBlock;
};
