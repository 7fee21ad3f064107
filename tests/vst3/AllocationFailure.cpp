#include "AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no allocation fails.
std::atomic<std::size_t> gFailFrom{0};

void* Allocate(std::size_t size) noexcept
{
  const std::size_t failFrom = gFailFrom.load(std::memory_order_relaxed);
  if (failFrom != 0 && size >= failFrom) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size)
{
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

} // namespace

namespace vst3test {

AllocationFailure::AllocationFailure(std::size_t minBytes) { gFailFrom = minBytes; }
AllocationFailure::~AllocationFailure() { gFailFrom = 0; }

} // namespace vst3test

// Every form that pairs with the plain delete is replaced, so that each block
// is freed by the allocator that made it (also under AddressSanitizer).
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
