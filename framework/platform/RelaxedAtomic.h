// A value that one thread writes while others read it without a lock: relaxed
// atomic loads and stores, which on x86-64 are the plain moves they replace,
// so the value's bits and the arithmetic on them stay as they were. Copies
// copy the value, so the owner stays copyable.
#pragma once

#include <atomic>

template <class T>
class RelaxedAtomic
{
public:
  RelaxedAtomic(T value = T()) noexcept : mValue(value) {}
  RelaxedAtomic(const RelaxedAtomic& other) noexcept : mValue(other.Load()) {}
  RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept
  {
    Store(other.Load());
    return *this;
  }
  RelaxedAtomic& operator=(T value) noexcept
  {
    Store(value);
    return *this;
  }

  T Load() const noexcept { return mValue.load(std::memory_order_relaxed); }
  void Store(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }
  operator T() const noexcept { return Load(); }

private:
  std::atomic<T> mValue;
  static_assert(std::atomic<T>::is_always_lock_free, "read from the audio thread: must never lock");
};
