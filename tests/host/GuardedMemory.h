// Arrays that end right before an inaccessible page: a read or write past
// their last element faults at once instead of passing unnoticed.
#pragma once

#include <cstddef>

namespace testhost {

class GuardedBlock
{
public:
  explicit GuardedBlock(std::size_t bytes);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  // The first byte; the block's last byte is the last accessible one.
  void* data() const { return mData; }
  std::size_t size() const { return mBytes; }

private:
  void* mMapping = nullptr;
  std::size_t mMappingSize = 0;
  void* mData = nullptr;
  std::size_t mBytes = 0;
};

template <typename T>
class GuardedArray
{
public:
  explicit GuardedArray(std::size_t count) : mBlock(count * sizeof(T)), mCount(count)
  {
    for (std::size_t i = 0; i < count; ++i)
      data()[i] = T {};
  }

  T* data() const { return static_cast<T*>(mBlock.data()); }
  std::size_t size() const { return mCount; }
  T& operator[](std::size_t i) const { return data()[i]; }

private:
  GuardedBlock mBlock;
  std::size_t mCount;
};

}  // namespace testhost
