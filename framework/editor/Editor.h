// The platform-independent half of the editor: its controls in drawing order,
// the draw surface, size and redraw rate, mouse routing state and the editor
// mutex. Values reach the controls through SetParameterFromInstance.
#pragma once

#include "framework/platform/Containers.h"
#include "framework/platform/RecursiveMutex.h"

class PluginBase;

class Editor
{
public:
  Editor(PluginBase* plug, int w, int h, int fps);
  virtual ~Editor();

  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Makes the draw surface; called once when the editor is attached.
  void PrepareSurface();
  // Hands a parameter's value to every control bound to it.
  void SetParameterFromInstance(int paramIdx, double value, bool normalized);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  PluginBase* GetPlug() const { return mPlug; }
  RecursiveMutex& Mutex() { return mMutex; }

protected:
  RecursiveMutex mMutex;
  PluginBase* mPlug;
  int mWidth;
  int mHeight;
  int mFPS;
};
