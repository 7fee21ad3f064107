#include "framework/editor/BitmapCache.h"

#include "framework/editor/Editor.h"
#include "framework/platform/Raster.h"

BitmapCache sBitmapCache;
FontCache sFontCache;

BitmapCache::~BitmapCache()
{
  Entry* entries = mEntries.Get();
  for (int i = mEntries.GetSize() - 1; i >= 0; --i) delete entries[i].mRaster;
  mEntries.Release();
}

Raster* BitmapCache::Find(int id)
{
  ScopedLock lock(mMutex);
  const Entry* entries = mEntries.Get();
  for (int i = 0; i < mEntries.GetSize(); ++i)
    if (entries[i].mID == id && entries[i].mRaster) return entries[i].mRaster;
  return nullptr;
}

bool BitmapCache::Add(Raster* raster, int id)
{
  ScopedLock lock(mMutex);
  const Entry entry{id, raster};
  return mEntries.Append(&entry, 1);
}

int BitmapCache::EntryCount()
{
  ScopedLock lock(mMutex);
  return mEntries.GetSize();
}

Bitmap Editor::LoadBitmap(int id, const char* name, int nFrames, bool framesAreHorizontal)
{
  // Keyed by the ID alone: the name is read only on a miss. The cache mutex
  // is not held while the file loads.
  Raster* raster = sBitmapCache.Find(id);
  if (!raster)
  {
    raster = LoadPlatformBitmap(id, name);
    if (!sBitmapCache.Add(raster, id))
    {
      // Nobody would own it: better no picture than a dangling one.
      delete raster;
      raster = nullptr;
    }
  }
  Bitmap bitmap;
  bitmap.mRaster = raster;
  bitmap.W = raster ? raster->W() : 0;
  bitmap.H = raster ? raster->H() : 0;
  bitmap.N = nFrames;
  bitmap.mFramesAreHorizontal = framesAreHorizontal;
  return bitmap;
}
