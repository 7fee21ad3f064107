// Storage that reads zero, for the kit's buffers. Large blocks are not
// written: they are left to (or handed back as) the system's zero-filled
// pages, so a buffer takes memory only where it is used, however large it is.
#pragma once

#include <cstddef>

namespace platform {

// Storage of `bytes` bytes, all zero; null when memory runs out. Free it with
// FreeZeroedStorage.
void* AllocateZeroedStorage(std::size_t bytes) noexcept;
void FreeZeroedStorage(void* storage) noexcept;

// Sets `bytes` bytes at `start` to zero. Whole pages of a large range are
// handed back to the system instead of written, so that no page is touched.
void ZeroBytes(void* start, std::size_t bytes) noexcept;

} // namespace platform
