// An editor without a platform window, and a control that records the values
// the instance hands it.
#pragma once

#include <vector>

#include "framework/core/PluginBase.h"
#include "framework/editor/Control.h"
#include "framework/editor/Editor.h"

class HeadlessEditor : public Editor
{
public:
  HeadlessEditor(PluginBase* plug, bool* destroyed = nullptr, int* paramsAtDestruction = nullptr)
    : Editor(plug, 800, 371, 25), mDestroyed(destroyed), mParamsAtDestruction(paramsAtDestruction)
  {
  }
  ~HeadlessEditor() override
  {
    // Reads the instance's parameters: they must still exist.
    if (mDestroyed) *mDestroyed = true;
    if (mParamsAtDestruction)
    {
      *mParamsAtDestruction = GetPlug()->ParamCount();
      for (int i = 0; i < GetPlug()->ParamCount(); ++i) (void)GetPlug()->ParamAt(i)->PlainValue();
    }
  }

  bool CopyToScreen(Rect*) override { return true; }
  void ForceEndUserEdit() override {}
  int ShowMessageBox(const char*, const char*, int) override { return 0; }
  PopupMenu* CreatePopupMenu(PopupMenu*, Rect*) override { return nullptr; }
  void CreateTextEntry(Control*, TextStyle*, Rect*, const char*, Param*) override {}
  void HostPath(TextBuf*) override {}
  void PluginPath(TextBuf*) override {}
  void DesktopPath(TextBuf*) override {}
  void AppSupportPath(TextBuf*, bool) override {}
  void SandboxSafeAppSupportPath(TextBuf*) override {}
  void PromptForFile(TextBuf*, FileAction, TextBuf*, char*) override {}
  bool PromptForColor(Color*, char*) override { return false; }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  bool GetTextFromClipboard(TextBuf*) override { return false; }
  void UpdateTooltips() override {}
  Raster* LoadPlatformBitmap(int, const char*) override { return nullptr; }

private:
  bool* mDestroyed;
  int* mParamsAtDestruction;
};

class RecordingControl : public Control
{
public:
  RecordingControl(PluginBase* plug, int paramIdx) : Control(plug, Rect{0, 0, 10, 10}, paramIdx) {}
  bool Draw(Editor*) override { return true; }
  void SetValueFromInstance(double value) override
  {
    received.push_back(value);
    Control::SetValueFromInstance(value);
  }
  std::vector<double> received;
};
