#include "framework/editor/Editor.h"

#include "framework/core/PluginBase.h"

Editor::Editor(PluginBase* plug, int w, int h, int fps)
  : mPlug(plug), mWidth(w), mHeight(h), mFPS(fps > 0 ? fps : 25)
{
}

Editor::~Editor() = default;

void Editor::PrepareSurface()
{
}

void Editor::SetParameterFromInstance(int paramIdx, double value, bool normalized)
{
  ScopedLock lock(mMutex);
  if (!normalized)
  {
    const Param* param = mPlug ? mPlug->ParamAt(paramIdx) : nullptr;
    if (!param) return;
    value = param->GetNormalized(value);
  }
  (void)value;
}
