#include "framework/editor/Editor.h"

#include "framework/core/PluginBase.h"
#include "framework/editor/BitmapControls.h"
#include "framework/editor/Control.h"
#include "framework/platform/Raster.h"

Editor::Editor(PluginBase* plug, int w, int h, int fps)
  : mPlug(plug), mWidth(w), mHeight(h), mFPS(fps > 0 ? fps : 25)
{
  // Made here, so that handing a value over never allocates.
  const int nParams = plug ? plug->ParamCount() : 0;
  if (nParams > 0)
  {
    mPendingValues = std::make_unique<PendingValue[]>(static_cast<size_t>(nParams));
    mNPendingValues = nParams;
  }
}

Editor::~Editor()
{
  delete mKeyCatcher;
  mKeyCatcher = nullptr;
  // Bitmap rasters belong to the cache and stay.
  for (int i = mControls.GetSize() - 1; i >= 0; --i) mControls.Delete(i, true);
  delete mDrawSurface;
  mDrawSurface = nullptr;
  delete mTmpBitmap;
  mTmpBitmap = nullptr;
  mControls.Empty();
}

bool Editor::MeasureText(TextStyle*, char*, Rect*) { return false; }

// The editor has a fixed size.
void Editor::Resize(int, int) {}

bool Editor::WindowIsOpen() { return GetWindow() != nullptr; }

// No drawing API beyond the raster kit.
int Editor::GetEditorApi() { return 0; }

void* Editor::OpenWindow(void*, void*, short, short) { return nullptr; }

void Editor::AttachSubWindow(void*) {}

void Editor::RemoveSubWindow() {}

void Editor::HideMouseCursor() {}

void Editor::ShowMouseCursor() {}

void Editor::PrepareSurface()
{
  delete mDrawSurface;
  mDrawSurface = new SysRaster(mWidth, mHeight);
  delete mTmpBitmap;
  mTmpBitmap = new MemRaster(0, 0, 4);
}

int Editor::AttachControl(Control* control)
{
  if (!mControls.Add(control)) delete control;
  return mControls.GetSize() - 1;
}

void Editor::AttachBackground(int id, const char* name)
{
  Bitmap bitmap = LoadBitmap(id, name, 1, false);
  Control* background = new BitmapControl(mPlug, 0, 0, -1, &bitmap, Blend::kBlendClobber);
  if (!mControls.Insert(0, background)) delete background;
}

void Editor::AttachKeyCatcher(Control* control)
{
  delete mKeyCatcher;
  mKeyCatcher = control;
}

void Editor::SetParameterFromInstance(int paramIdx, double value, bool normalized)
{
  if (!normalized)
  {
    const Param* param = mPlug ? mPlug->ParamAt(paramIdx) : nullptr;
    if (!param) return;
    value = param->GetNormalized(value);
  }
  // Every parameter of the instance has a mailbox; an index without one names
  // none, and no control is bound to it.
  if (paramIdx < 0 || paramIdx >= mNPendingValues) return;
  PendingValue& slot = mPendingValues[static_cast<size_t>(paramIdx)];
  slot.mValue.store(value, std::memory_order_relaxed);
  slot.mPending.store(true, std::memory_order_release);
  // While someone else holds the editor mutex, the next redraw check or
  // dispatch hands the value over; the audio thread never waits for a redraw.
  if (mMutex.TryLock())
  {
    ApplyPendingValues();
    mMutex.Unlock();
  }
}

void Editor::ApplyPendingValues()
{
  ScopedLock lock(mMutex);
  for (int i = 0; i < mNPendingValues; ++i)
  {
    PendingValue& slot = mPendingValues[static_cast<size_t>(i)];
    if (slot.mPending.exchange(false, std::memory_order_acquire))
      ApplyValue(i, slot.mValue.load(std::memory_order_relaxed));
  }
}

void Editor::ApplyValue(int paramIdx, double value)
{
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    Control* control = mControls.Get(i);
    if (control->ParamIdx() == paramIdx) control->SetValueFromInstance(value);
    const int auxIdx = control->AuxParamIdx(paramIdx);
    if (auxIdx >= 0) control->SetAuxParamValueFromInstance(auxIdx, value);
  }
}
