// The process-wide caches of decoded bitmaps and fonts. Entries are appended
// and never removed; the bitmap cache owns every raster in it and frees them
// only when the module's statics are destroyed, so rasters outlive editors.
#pragma once

#include "framework/platform/Containers.h"
#include "framework/platform/RecursiveMutex.h"

class Raster;

class BitmapCache
{
public:
  BitmapCache() = default;
  ~BitmapCache();

  BitmapCache(const BitmapCache&) = delete;
  BitmapCache& operator=(const BitmapCache&) = delete;

  // The raster of the first entry for id that holds one, or null.
  Raster* Find(int id);
  // Appends {id, raster}; raster may be null (a failed load). False when the
  // list cannot grow: the cache then does not own the raster.
  bool Add(Raster* raster, int id);
  int EntryCount();

private:
  struct Entry
  {
    int mID;
    Raster* mRaster;
  };

  TypedBuf<Entry> mEntries;
  RecursiveMutex mMutex;
};

// Fonts for text drawing; this editor draws no text, so it stays empty.
class FontCache
{
public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  int EntryCount()
  {
    ScopedLock lock(mMutex);
    return mEntries.GetSize();
  }

private:
  struct Entry
  {
    int mID;
    void* mFont;
  };

  TypedBuf<Entry> mEntries;
  RecursiveMutex mMutex;
};

extern BitmapCache sBitmapCache;
extern FontCache sFontCache;
