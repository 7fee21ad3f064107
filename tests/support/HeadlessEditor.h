// An editor without a window: every platform hook answers as if there were
// nothing to show. Tests and benchmarks derive from it and override what they
// observe.
#pragma once

#include "framework/editor/Editor.h"

class HeadlessEditor : public Editor
{
public:
  using Editor::Editor;
  using Editor::OpenWindow;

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
};
