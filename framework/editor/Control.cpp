#include "framework/editor/Control.h"

#include "framework/core/PluginBase.h"

Control::Control(PluginBase* plug, Rect rect, int paramIdx, Blend::Method blendMethod)
  : mPlug(plug), mRect(rect), mTargetRect(rect), mParamIdx(paramIdx)
{
  mBlend.mMethod = blendMethod;
  mBlend.mWeight = 1.0f;
}

Control::~Control()
{
  mTooltip.Release();
  mAuxParams.Release();
}

void Control::OnMouseDown(int, int, MouseMod* mod)
{
  if (mod && mod->R) PromptUserInput();
}

void Control::OnMouseUp(int, int, MouseMod*) {}

void Control::OnMouseDrag(int, int, int, int, MouseMod*) {}

void Control::OnMouseDblClick(int, int, MouseMod*)
{
  if (mDefaultValue >= 0.0)
  {
    mValue = mDefaultValue;
    SetDirty(true);
  }
}

void Control::OnMouseWheel(int, int, MouseMod*, int) {}

bool Control::OnKeyDown(int, int, int) { return false; }

void Control::OnMouseOver(int, int, MouseMod*) {}

void Control::OnMouseOut() {}

void Control::SetValueFromInstance(double value)
{
  if (mDefaultValue < 0.0)
  {
    // The first value is the one the editor was attached with: it is what the
    // control already shows at its first redraw, so it does not dirty it.
    mValue = mDefaultValue = value;
    return;
  }
  if (mValue == value) return;
  mValue = value;
  SetDirty(false);
  mRedrawPending = true;
}

void Control::SetValueFromUserInput(double value)
{
  if (mValue == value) return;
  mValue = value;
  SetDirty(true);
  mRedrawPending = true;
}

void Control::TextFromTextEntry(const char*) {}

void Control::Hide(bool hide)
{
  mHide = hide;
  mRedrawPending = true;
  SetDirty(false);
}

void Control::GrayOut(bool gray)
{
  mGrayed = gray;
  mBlend.mWeight = gray ? 0.25f : 1.0f;
  SetDirty(false);
}

bool Control::IsHit(int x, int y) const { return mTargetRect.Contains(x, y); }

void Control::SetDirty(bool push)
{
  mValue = mClampLo > mValue ? mClampLo : (mValue < mClampHi ? mValue : mClampHi);
  mDirty = true;
  if (push && mPlug && mParamIdx >= 0)
  {
    mPlug->SetParameterFromEditor(mParamIdx, mValue);
    // Linked value and name displays would be refreshed here; no control of
    // this editor has any.
  }
}

void Control::SetClean()
{
  mDirty = mRedrawPending;
  mRedrawPending = false;
}

bool Control::IsDirty() const { return mDirty; }

void Control::OnEditorIdle() {}

void Control::SetAuxParamValueFromInstance(int auxIdx, double value)
{
  if (auxIdx < 0 || auxIdx >= mAuxParams.GetSize()) return;
  mAuxParams.Get()[auxIdx].mValue = value;
}

int Control::AuxParamIdx(int paramIdx) const
{
  const AuxParam* aux = mAuxParams.Get();
  for (int i = 0; i < mAuxParams.GetSize(); ++i)
    if (aux[i].mParamIdx == paramIdx) return i;
  return -1;
}

bool Control::AddAuxParam(int paramIdx)
{
  const AuxParam aux{paramIdx, 0.0};
  return mAuxParams.Append(&aux, 1);
}

void Control::PromptUserInput()
{
  if (mDisablePrompt || mParamIdx < 0) return;
  // Value prompts (text entry, popup menus) are not part of this editor.
}
