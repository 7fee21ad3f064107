// The platform kit's recursive mutex and its scoped lock.
#pragma once

#include <mutex>

class RecursiveMutex
{
public:
  void Lock() { mMutex.lock(); }
  void Unlock() { mMutex.unlock(); }
  // True when the lock was taken (also when this thread already holds it).
  bool TryLock() { return mMutex.try_lock(); }

private:
  std::recursive_mutex mMutex;
};

// Holds a RecursiveMutex from construction to the end of the enclosing scope.
class ScopedLock
{
public:
  explicit ScopedLock(RecursiveMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
  ~ScopedLock() { mMutex.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

private:
  RecursiveMutex& mMutex;
};
