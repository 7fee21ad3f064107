// Containers of the platform kit: small, owning-or-not lists and buffers over
// the C++ standard library. No operation but a buffer's copy throws out of the
// kit: allocation failures are reported as false.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/platform/ZeroedStorage.h"

// An ordered list of pointers. The list never deletes on its own: callers say
// whether a removed entry is deleted (entries the owner allocated with new).
template <class T>
class PtrList
{
public:
  PtrList() = default;
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mItems.size()); }

  // The entry at idx, or null past either end.
  T* Get(int idx) const
  {
    return (idx >= 0 && idx < GetSize()) ? mItems[static_cast<size_t>(idx)] : nullptr;
  }

  // Appends; false when the list cannot grow.
  bool Add(T* item)
  {
    try { mItems.push_back(item); return true; }
    catch (const std::bad_alloc&) { return false; }
  }

  // Inserts before idx; an idx past the end appends, a negative one inserts first.
  bool Insert(int idx, T* item)
  {
    if (idx < 0) idx = 0;
    if (idx > GetSize()) idx = GetSize();
    try { mItems.insert(mItems.begin() + idx, item); return true; }
    catch (const std::bad_alloc&) { return false; }
  }

  // Removes the entry at idx; deletes it when deleteItem is set.
  void Delete(int idx, bool deleteItem = false)
  {
    if (idx < 0 || idx >= GetSize()) return;
    T* item = mItems[static_cast<size_t>(idx)];
    mItems.erase(mItems.begin() + idx);
    if (deleteItem) delete item;
  }

  // Index of the first entry equal to item, or -1.
  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mItems[static_cast<size_t>(i)] == item) return i;
    return -1;
  }

  // Removes every entry, last first; deletes them when deleteItems is set.
  void Empty(bool deleteItems = false)
  {
    while (!mItems.empty())
    {
      T* item = mItems.back();
      mItems.pop_back();
      if (deleteItems) delete item;
    }
    mItems.shrink_to_fit();
  }

private:
  std::vector<T*> mItems;
};

// A contiguous buffer of trivially copyable values; new elements are zeroed.
// Its storage reads zero from the start (ZeroedStorage), so a large buffer
// costs memory only for the elements that are written.
template <class T>
class TypedBuf
{
  static_assert(std::is_trivially_copyable_v<T>, "TypedBuf moves its values as bytes");

public:
  TypedBuf() = default;
  ~TypedBuf() { platform::FreeZeroedStorage(mData); }

  // A copy that cannot get its storage throws std::bad_alloc, as a standard
  // container does; everything else reports failure as false.
  TypedBuf(const TypedBuf& other)
  {
    if (other.mSize == 0) return;
    mData = static_cast<T*>(platform::AllocateZeroedStorage(other.mSize * sizeof(T)));
    if (!mData) throw std::bad_alloc();
    std::memcpy(mData, other.mData, other.mSize * sizeof(T));
    mSize = mCapacity = other.mSize;
  }
  TypedBuf(TypedBuf&& other) noexcept { Swap(other); }
  TypedBuf& operator=(TypedBuf other) noexcept
  {
    Swap(other);
    return *this;
  }

  T* Get() { return mSize != 0 ? mData : nullptr; }
  const T* Get() const { return mSize != 0 ? mData : nullptr; }
  int GetSize() const { return static_cast<int>(mSize); }
  int GetBytes() const { return static_cast<int>(mSize * sizeof(T)); }

  // Resizes to n elements (0 for n <= 0); false when memory runs out, in which
  // case the buffer is unchanged.
  bool Resize(int n)
  {
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0u;
    if (count > mCapacity)
    {
      // New storage reads zero past the elements moved over.
      if (!Reserve(count > 2 * mCapacity ? count : 2 * mCapacity)) return false;
    }
    else if (count > mSize)
    {
      // Storage kept from a larger size may hold old values.
      platform::ZeroBytes(mData + mSize, (count - mSize) * sizeof(T));
    }
    mSize = count;
    return true;
  }

  // Appends n elements copied from src; false (nothing appended) when memory runs out.
  bool Append(const T* src, int n)
  {
    if (n <= 0) return true;
    const std::size_t oldSize = mSize;
    if (!Resize(static_cast<int>(oldSize + static_cast<std::size_t>(n)))) return false;
    std::memcpy(mData + oldSize, src, static_cast<std::size_t>(n) * sizeof(T));
    return true;
  }

  void Zero() { platform::ZeroBytes(mData, mSize * sizeof(T)); }

  // Frees the storage.
  void Release() { TypedBuf().Swap(*this); }
  void Swap(TypedBuf& other) noexcept
  {
    std::swap(mData, other.mData);
    std::swap(mSize, other.mSize);
    std::swap(mCapacity, other.mCapacity);
  }

private:
  // New storage of `capacity` elements with the current ones moved over.
  bool Reserve(std::size_t capacity)
  {
    T* storage = static_cast<T*>(platform::AllocateZeroedStorage(capacity * sizeof(T)));
    if (!storage) return false;
    if (mSize != 0) std::memcpy(storage, mData, mSize * sizeof(T));
    platform::FreeZeroedStorage(mData);
    mData = storage;
    mCapacity = capacity;
    return true;
  }

  T* mData = nullptr;
  std::size_t mSize = 0;
  std::size_t mCapacity = 0;
};

// An untyped byte buffer.
using HeapBuf = TypedBuf<unsigned char>;

// A zero-terminated text that owns its storage.
class TextBuf
{
public:
  TextBuf() = default;
  explicit TextBuf(const char* text) { Set(text); }

  // Copies text (null counts as empty); false when memory runs out.
  bool Set(const char* text)
  {
    try { mText.assign(text ? text : ""); return true; }
    catch (const std::bad_alloc&) { return false; }
  }

  bool Append(const char* text)
  {
    try { mText.append(text ? text : ""); return true; }
    catch (const std::bad_alloc&) { return false; }
  }

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  bool IsEmpty() const { return mText.empty(); }
  void Release() { std::string().swap(mText); }

private:
  std::string mText;
};
