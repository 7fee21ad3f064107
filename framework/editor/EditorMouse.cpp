// Mouse, wheel and key routing: events go to the control holding the mouse
// capture, else to the front-most visible control under the mouse. Every
// user edit of a bound control is enclosed in begin and end notices to the
// host; a right click or Command click on one opens the host's context menu.
#include <optional>
#include <utility>

#include "framework/core/PluginBase.h"
#include "framework/editor/Control.h"
#include "framework/editor/Editor.h"

// The instance mutex then the editor mutex, held for a whole dispatch; the
// values waiting for the controls are handed over first. The host hears of the
// dispatch's edits once both are released, and then the work a handler
// deferred runs.
class Editor::DispatchLock
{
public:
  explicit DispatchLock(Editor& editor) : mEditor(editor)
  {
    if (PluginBase* plug = editor.GetPlug()) mInstanceLock.emplace(plug);
    mEditorLock.emplace(editor.Mutex());
    editor.ApplyPendingValues();
    ++editor.mDispatchDepth;
  }
  ~DispatchLock()
  {
    Control* deferred = nullptr;
    if (--mEditor.mDispatchDepth == 0) std::swap(deferred, mEditor.mDeferred);
    mEditorLock.reset();
    mInstanceLock.reset();
    if (deferred) deferred->AfterDispatch();
  }
  DispatchLock(const DispatchLock&) = delete;
  DispatchLock& operator=(const DispatchLock&) = delete;

private:
  Editor& mEditor;
  std::optional<PluginBase::InstanceLock> mInstanceLock;
  std::optional<ScopedLock> mEditorLock;
};

void Editor::DeferUntilUnlocked(Control* control)
{
  if (!control) return;
  if (mDispatchDepth == 0)
  {
    control->AfterDispatch();
    return;
  }
  // One control takes each event, so one deferral per dispatch.
  mDeferred = control;
}

void Editor::ReleaseMouseCapture()
{
  ScopedLock lock(mMutex);
  mMouseCapture = mMouseX = mMouseY = -1;
}

int Editor::GetMouseControlIdx(int x, int y, bool mouseOver)
{
  ScopedLock lock(mMutex);
  if (mMouseCapture >= 0) return mMouseCapture;
  for (int i = mControls.GetSize() - 1; i >= 0; --i)
  {
    const Control* control = mControls.Get(i);
    if (control->IsHidden()) continue;
    if (control->IsGrayed() && !(mouseOver && control->GetMOWhenGrayed())) continue;
    if (control->IsHit(x, y)) return i;
  }
  return -1;
}

void Editor::EndCapturedGesture()
{
  const Control* captured = mControls.Get(mMouseCapture);
  if (captured && captured->ParamIdx() >= 0 && mPlug) mPlug->EndHostEdit(captured->ParamIdx());
  ReleaseMouseCapture();
}

void Editor::EndGestures()
{
  DispatchLock lock(*this);
  EndCapturedGesture();
}

template <class Handler>
void Editor::BracketedEdit(int idx, Handler&& handler)
{
  const int paramIdx = mControls.Get(idx)->ParamIdx();
  if (paramIdx < 0 || idx == mMouseCapture || !mPlug)
  {
    handler();
    return;
  }
  mPlug->BeginHostEdit(paramIdx);
  handler();
  mPlug->EndHostEdit(paramIdx);
}

void Editor::OnMouseDown(int x, int y, MouseMod* mod)
{
  int menuParamIdx = -1;
  {
    DispatchLock lock(*this);
    EndCapturedGesture();
    const int idx = GetMouseControlIdx(x, y, false);
    if (idx < 0) return;
    Control* control = mControls.Get(idx);
    mMouseCapture = idx;
    mMouseX = x;
    mMouseY = y;
    const int paramIdx = control->ParamIdx();
    if (mPlug && mPlug->GetAPI() == kAPIVST3 && paramIdx >= 0 && mod->R)
    {
      ReleaseMouseCapture();
      menuParamIdx = paramIdx;
    }
    else
    {
      if (paramIdx >= 0 && mPlug) mPlug->BeginHostEdit(paramIdx);
      control->OnMouseDown(x, y, mod);
    }
  }
  // The host's menu runs its own event loop: no lock of ours is held during it.
  if (menuParamIdx >= 0) mPlug->PopupHostContextMenuForParam(menuParamIdx, x, y);
}

void Editor::OnMouseUp(int x, int y, MouseMod* mod)
{
  DispatchLock lock(*this);
  const bool captured = mMouseCapture >= 0;
  const int idx = captured ? mMouseCapture : GetMouseControlIdx(x, y, false);
  ReleaseMouseCapture();
  Control* control = mControls.Get(idx);
  if (!control) return;
  control->OnMouseUp(x, y, mod);
  if (captured && control->ParamIdx() >= 0 && mPlug) mPlug->EndHostEdit(control->ParamIdx());
}

void Editor::OnMouseDrag(int x, int y, MouseMod* mod)
{
  DispatchLock lock(*this);
  Control* control = mControls.Get(mMouseCapture);
  if (!control) return;
  if (x == mMouseX && y == mMouseY) return;
  const int dX = x - mMouseX;
  const int dY = y - mMouseY;
  mMouseX = x;
  mMouseY = y;
  control->OnMouseDrag(x, y, dX, dY, mod);
}

bool Editor::OnMouseDblClick(int x, int y, MouseMod* mod)
{
  DispatchLock lock(*this);
  EndCapturedGesture();
  const int idx = GetMouseControlIdx(x, y, false);
  Control* control = mControls.Get(idx);
  if (!control) return false;
  if (control->GetDblAsSingleClick())
  {
    mMouseCapture = idx;
    mMouseX = x;
    mMouseY = y;
    if (control->ParamIdx() >= 0 && mPlug) mPlug->BeginHostEdit(control->ParamIdx());
    control->OnMouseDown(x, y, mod);
    return true;
  }
  BracketedEdit(idx, [&] { control->OnMouseDblClick(x, y, mod); });
  return false;
}

void Editor::OnMouseWheel(int x, int y, MouseMod* mod, int d)
{
  DispatchLock lock(*this);
  const int idx = GetMouseControlIdx(x, y, false);
  Control* control = mControls.Get(idx);
  if (!control) return;
  BracketedEdit(idx, [&] { control->OnMouseWheel(x, y, mod, d); });
}

bool Editor::OnKeyDown(int x, int y, int key)
{
  DispatchLock lock(*this);
  const int idx = GetMouseControlIdx(x, y, false);
  if (idx > 0) return mControls.Get(idx)->OnKeyDown(x, y, key);
  if (mKeyCatcher) return mKeyCatcher->OnKeyDown(x, y, key);
  return false;
}
