// Test doubles for the editor: an instance that records what the editor sends
// it, an editor whose platform side loads synthetic rasters and counts its
// screen copies, and a few raster helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/PluginBase.h"
#include "framework/editor/BitmapControls.h"
#include "HeadlessEditor.h"
#include "HostlessPlugin.h"
#include "framework/editor/Editor.h"
#include "framework/platform/Raster.h"

// Records begin (B), perform (V), end (E) notices, context-menu requests (M)
// and OnParamChange (C) as short strings, in order.
class RecordingPlug : public HostlessPlugin
{
public:
  explicit RecordingPlug(int nParams = 8, PluginApi api = kAPIVST3)
    : HostlessPlugin(nParams, "1-1 2-2", 1, "Test", "Test", "Test", 0x10000, 0x54657374, 0x54657374,
                     0, false, true, false, api)
  {
    for (int i = 0; i < nParams; ++i) ParamAt(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.001);
  }

  void BeginHostEdit(int idx) override { mLog.push_back(Entry("B", idx)); }
  void PerformHostEdit(int idx, double value) override
  {
    mLog.push_back(Entry("V", idx));
    mValues.push_back(value);
  }
  void EndHostEdit(int idx) override { mLog.push_back(Entry("E", idx)); }
  void PopupHostContextMenuForParam(int idx, int x, int y) override
  {
    std::string entry = Entry("M", idx);
    entry += '@';
    entry += std::to_string(x);
    entry += ',';
    entry += std::to_string(y);
    mLog.push_back(entry);
    if (mOnPopup) mOnPopup();
  }
  void OnParamChange(int idx) override { mChanged.push_back(idx); }


  // The notices and context-menu requests joined by spaces.
  std::string Log() const
  {
    std::string s;
    for (const std::string& entry : mLog) s += (s.empty() ? "" : " ") + entry;
    return s;
  }
  void ClearLog()
  {
    mLog.clear();
    mValues.clear();
    mChanged.clear();
  }

  // Appended rather than "B" + text: g++ 12 takes that prepend for an
  // overlapping copy at -O3 (a false -Wrestrict).
  static std::string Entry(const char* kind, int idx)
  {
    std::string entry(kind);
    entry += std::to_string(idx);
    return entry;
  }

  std::vector<std::string> mLog;
  std::vector<double> mValues;  // values carried by the perform notices
  std::vector<int> mChanged;
  std::function<void()> mOnPopup;
};

// A solid raster; every pixel is argb.
inline MemRaster* SolidRaster(int w, int h, uint32_t argb)
{
  MemRaster* raster = new MemRaster(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) raster->Row(y)[x] = argb;
  return raster;
}

// Platform side of the editor for tests: LoadPlatformBitmap builds the raster
// registered under the requested name (null for an unknown name, like a
// missing file) and counts the loads; CopyToScreen counts its calls.
class TestEditor : public HeadlessEditor
{
public:
  using Editor::OpenWindow;

  struct Picture
  {
    int w;
    int h;
    uint32_t argb;
  };

  explicit TestEditor(PluginBase* plug, int w = 800, int h = 371, int fps = 0)
    : HeadlessEditor(plug, w, h, fps)
  {
  }

  void AddPicture(const std::string& name, int w, int h, uint32_t argb)
  {
    mPictures[name] = Picture{w, h, argb};
  }

  Raster* LoadPlatformBitmap(int, const char* name) override
  {
    ++mLoads;
    auto it = mPictures.find(name ? name : "");
    if (it == mPictures.end()) return nullptr;
    return SolidRaster(it->second.w, it->second.h, it->second.argb);
  }
  bool CopyToScreen(Rect*) override
  {
    ++mScreenCopies;
    return true;
  }
  bool OpenURL(const char* url, const char*, const char*, const char*) override
  {
    return mOnOpenURL ? mOnOpenURL(url) : false;
  }


  int mLoads = 0;
  int mScreenCopies = 0;
  std::function<bool(const char*)> mOnOpenURL;  // what OpenURL answers
  std::map<std::string, Picture> mPictures;
};

// A bitmap over a raster the test owns.
inline Bitmap BitmapOf(Raster* raster, int nFrames, bool horizontal = false)
{
  Bitmap bitmap;
  bitmap.mRaster = raster;
  bitmap.W = raster ? raster->W() : 0;
  bitmap.H = raster ? raster->H() : 0;
  bitmap.N = nFrames;
  bitmap.mFramesAreHorizontal = horizontal;
  return bitmap;
}

// A control with no picture of its own; records that it was drawn.
class ProbeControl : public Control
{
public:
  ProbeControl(PluginBase* plug, Rect rect, int paramIdx = -1) : Control(plug, rect, paramIdx) {}
  bool Draw(Editor*) override
  {
    ++mDraws;
    return true;
  }
  int mDraws = 0;
};

// True when another thread holds mutex (a recursive mutex always admits its
// own holder, so the probe runs on a thread of its own).
inline bool HeldByAnotherThread(RecursiveMutex& mutex)
{
  bool taken = false;
  std::thread probe([&] {
    taken = mutex.TryLock();
    if (taken) mutex.Unlock();
  });
  probe.join();
  return !taken;
}

inline MouseMod LeftButton(bool shift = false, bool control = false, bool command = false)
{
  MouseMod mod;
  mod.L = true;
  mod.R = command;
  mod.S = shift;
  mod.C = control;
  return mod;
}

inline MouseMod RightButton()
{
  MouseMod mod;
  mod.R = true;
  return mod;
}
