// Containers of the platform kit: small, owning-or-not lists and buffers over
// the C++ standard library. Growth is the vector's own; no operation throws
// out of the kit: allocation failures are reported as false.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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
template <class T>
class TypedBuf
{
public:
  T* Get() { return mData.empty() ? nullptr : mData.data(); }
  const T* Get() const { return mData.empty() ? nullptr : mData.data(); }
  int GetSize() const { return static_cast<int>(mData.size()); }
  int GetBytes() const { return static_cast<int>(mData.size() * sizeof(T)); }

  // Resizes to n elements (0 for n <= 0); false when memory runs out, in which
  // case the buffer is unchanged.
  bool Resize(int n)
  {
    try { mData.resize(n > 0 ? static_cast<size_t>(n) : 0u); return true; }
    catch (const std::bad_alloc&) { return false; }
  }

  // Appends n elements copied from src; false (nothing appended) when memory runs out.
  bool Append(const T* src, int n)
  {
    if (n <= 0) return true;
    // resize + memcpy rather than a range insert, which GCC 12 misreads as an
    // overflow (-Wstringop-overflow) once inlined.
    const size_t oldSize = mData.size();
    try { mData.resize(oldSize + static_cast<size_t>(n)); }
    catch (const std::bad_alloc&) { return false; }
    std::memcpy(mData.data() + oldSize, src, static_cast<size_t>(n) * sizeof(T));
    return true;
  }

  void Zero() { if (!mData.empty()) std::memset(mData.data(), 0, mData.size() * sizeof(T)); }

  // Frees the storage.
  void Release() { std::vector<T>().swap(mData); }
  void Swap(TypedBuf& other) noexcept { mData.swap(other.mData); }

private:
  std::vector<T> mData;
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
