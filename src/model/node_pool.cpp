/*
 * Carves pieces one after another from the current block and starts a new block when a piece does
 * not fit, leaving the rest of the old one unused.
 */
#include "model/node_pool.h"

#include <new>

CNodePool::~CNodePool() {
  for (void* block : m_blocks) ::operator delete(block, std::align_val_t(kAlignment));
}

void* CNodePool::allocate(size_t size) {
  size = (size + kAlignment - 1) & ~(kAlignment - 1);
  if (size > m_nLeft) {
    size_t blockSize = m_nNextBlock;
    while (blockSize < size) blockSize *= 2;
    try {
      // Room is made first, so push_back cannot throw and lose the new block.
      m_blocks.reserve(m_blocks.size() + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    void* block = ::operator new(blockSize, std::align_val_t(kAlignment), std::nothrow);
    if (block == nullptr) return nullptr;
    m_blocks.push_back(block);
    m_pNext = static_cast<char*>(block);
    m_nLeft = blockSize;
    if (m_nNextBlock < kLargestBlock) m_nNextBlock *= 2;
  }
  void* piece = m_pNext;
  m_pNext += size;
  m_nLeft -= size;
  return piece;
}
