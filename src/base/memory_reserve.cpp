#include "base/memory_reserve.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// Enough for nlohmann-json to take apart a document whose largest array or
// object has some 200,000 members; small beside any sensible memory limit.
constexpr std::size_t kReserveBytes = std::size_t{8} << 20;

// Mapped, never touched: it holds address space (what RLIMIT_AS counts),
// not memory.
std::atomic<void*> g_pReserve{nullptr};

[[noreturn]] void giveBackReserve() {
  if (void* reserve = g_pReserve.exchange(nullptr)) ::munmap(reserve, kReserveBytes);
  throw std::bad_alloc();
}

}  // namespace

void installMemoryReserve() {
  restoreMemoryReserve();
  std::set_new_handler(giveBackReserve);
}

void restoreMemoryReserve() {
  if (g_pReserve.load() != nullptr) return;
  void* reserve = ::mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
  if (reserve == MAP_FAILED) return;
  void* none = nullptr;
  if (!g_pReserve.compare_exchange_strong(none, reserve)) ::munmap(reserve, kReserveBytes);
}
