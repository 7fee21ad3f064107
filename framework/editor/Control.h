// The base of every editor element: a rectangle of the editor, an optional
// bound parameter with its normalised value as the editor last saw it, dirty
// tracking for the redraw, and the handlers the mouse routing calls. All
// fields are guarded by the editor mutex, which the callers hold.
#pragma once

#include "framework/editor/EditorTypes.h"
#include "framework/platform/Containers.h"

class Editor;
class PluginBase;

class Control
{
public:
  Control(PluginBase* plug, Rect rect, int paramIdx = -1,
          Blend::Method blendMethod = Blend::kBlendNone);
  virtual ~Control();

  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual void OnMouseDown(int x, int y, MouseMod* mod);
  virtual void OnMouseUp(int x, int y, MouseMod* mod);
  virtual void OnMouseDrag(int x, int y, int dX, int dY, MouseMod* mod);
  // Restores the default value once one is known.
  virtual void OnMouseDblClick(int x, int y, MouseMod* mod);
  virtual void OnMouseWheel(int x, int y, MouseMod* mod, int d);
  virtual bool OnKeyDown(int x, int y, int key);
  virtual void OnMouseOver(int x, int y, MouseMod* mod);
  virtual void OnMouseOut();

  virtual bool Draw(Editor* graphics) = 0;

  // A value from the instance; the first one also becomes the default.
  virtual void SetValueFromInstance(double value);
  virtual void SetValueFromUserInput(double value);
  virtual void TextFromTextEntry(const char* text);
  virtual void Hide(bool hide);
  virtual void GrayOut(bool gray);

  virtual bool IsHit(int x, int y) const;
  // Clamps the value, marks the control dirty and, with push, hands the value
  // to the instance as an edit.
  virtual void SetDirty(bool push = true);
  // Dirty takes redraw pending, which clears: a value from the instance is
  // drawn at two successive redraws, a user change at one.
  virtual void SetClean();
  virtual bool IsDirty() const;
  virtual void OnEditorIdle();
  virtual void SetAuxParamValueFromInstance(int auxIdx, double value);
  // What a handler left for after its dispatch (Editor::DeferUntilUnlocked):
  // runs with no lock of the instance or the editor held.
  virtual void AfterDispatch() {}

  // Index of the auxiliary binding of paramIdx, -1 for none.
  int AuxParamIdx(int paramIdx) const;
  // Binds a further parameter; false when the list cannot grow.
  bool AddAuxParam(int paramIdx);

  PluginBase* GetPlug() const { return mPlug; }
  const Rect& GetRect() const { return mRect; }
  const Rect& GetTargetRect() const { return mTargetRect; }
  int ParamIdx() const { return mParamIdx; }
  double GetValue() const { return mValue; }
  void SetValue(double value) { mValue = value; }
  double GetDefaultValue() const { return mDefaultValue; }
  bool IsRedrawPending() const { return mRedrawPending; }
  bool IsHidden() const { return mHide; }
  bool IsGrayed() const { return mGrayed; }
  bool GetMOWhenGrayed() const { return mMOWhenGrayed; }
  bool GetDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  const Blend* GetBlend() const { return &mBlend; }
  const TextStyle& GetTextStyle() const { return mText; }

protected:
  // A right click would ask for a value prompt; every control here has
  // prompting disabled, so none is opened.
  void PromptUserInput();

  struct AuxParam
  {
    int mParamIdx;
    double mValue;
  };

  int mTextEntryLength = 7;
  TextStyle mText;
  PluginBase* mPlug;
  Rect mRect;
  Rect mTargetRect;
  int mParamIdx;
  TypedBuf<AuxParam> mAuxParams;
  double mValue = 0.0;
  double mDefaultValue = -1.0;  // below 0: no value received yet
  double mClampLo = 0.0;
  double mClampHi = 1.0;
  bool mDirty = true;
  bool mHide = false;
  bool mGrayed = false;
  bool mRedrawPending = false;
  bool mDisablePrompt = true;
  bool mClamped = false;
  bool mDblAsSingleClick = false;
  bool mMOWhenGrayed = false;
  Blend mBlend;
  Control* mValDisplayControl = nullptr;
  Control* mNameDisplayControl = nullptr;
  TextBuf mTooltip;
};
