#include "framework/platform/ZeroedStorage.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Below this, writing zeros costs less than asking the system.
constexpr std::size_t kLargeRange = std::size_t(1) << 20;

} // namespace

void* AllocateZeroedStorage(std::size_t bytes) noexcept
{
  void* storage = ::operator new(bytes != 0 ? bytes : 1, std::nothrow);
  if (storage) ZeroBytes(storage, bytes);
  return storage;
}

void FreeZeroedStorage(void* storage) noexcept
{
  ::operator delete(storage);
}

void ZeroBytes(void* start, std::size_t bytes) noexcept
{
  if (bytes == 0) return;
#if defined(__linux__)
  if (bytes >= kLargeRange)
  {
    // Pages of private anonymous memory, which all heap memory is, read zero
    // after MADV_DONTNEED until written again. A fresh allocation of this size
    // is such pages not yet touched, so nothing is written at all. Only the
    // partial pages at either end are written; where the system refuses
    // (locked pages), everything is.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t firstPage = (begin + page - 1) / page * page;
    const std::uintptr_t lastPage = end / page * page;
    if (firstPage < lastPage &&
        madvise(reinterpret_cast<void*>(firstPage), lastPage - firstPage, MADV_DONTNEED) == 0)
    {
      std::memset(start, 0, firstPage - begin);
      std::memset(reinterpret_cast<void*>(lastPage), 0, end - lastPage);
      return;
    }
  }
#endif
  std::memset(start, 0, bytes);
}

} // namespace platform
