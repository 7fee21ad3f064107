/*
 * Maps whole pages for the block plus one more, revokes access to that last page, and unmaps
 * everything together on destruction.
 */
#include "GuardedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace testhost {

GuardedBlock::GuardedBlock(std::size_t bytes) : mBytes(bytes)
{
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t dataPages = (bytes + page - 1) / page;
  mMappingSize = (dataPages + 1) * page;
  mMapping = mmap(nullptr, mMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mMapping == MAP_FAILED)
    throw std::bad_alloc();
  auto* guard = static_cast<std::uint8_t*>(mMapping) + dataPages * page;
  mprotect(guard, page, PROT_NONE);
  // With 4096-byte pages, 100 bytes start at offset 3996, so the start is only as aligned as the
  // size permits.
  mData = guard - bytes;
}

GuardedBlock::~GuardedBlock()
{
  munmap(mMapping, mMappingSize);
}

}  // namespace testhost
