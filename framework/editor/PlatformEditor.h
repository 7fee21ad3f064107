// The editor of this system: the editor core plus everything that ties it to
// the desktop: the bundle whose resources hold the bitmaps, the colour space
// of drawing, the view shown inside the host's window, and opening links.
#pragma once

#include "framework/editor/Editor.h"
#include "framework/platform/Containers.h"

class EditorView;
namespace platform { class ColorSpace; }

class PlatformEditor : public Editor
{
public:
  PlatformEditor(PluginBase* plug, int w, int h, int fps);
  ~PlatformEditor() override;

  // The identifier of the bundle whose resources hold the bitmaps; set before
  // the first bitmap is loaded.
  void SetBundleIdentifier(const char* bundleID);
  const char* GetBundleIdentifier() const { return mBundleID.Get(); }

  bool CopyToScreen(Rect* r) override;
  void ForceEndUserEdit() override {}
  void Resize(int, int) override {}
  int ShowMessageBox(const char*, const char*, int) override { return 0; }
  PopupMenu* CreatePopupMenu(PopupMenu*, Rect*) override { return nullptr; }
  void CreateTextEntry(Control*, TextStyle*, Rect*, const char*, Param*) override {}
  void HostPath(TextBuf* path) override;
  void PluginPath(TextBuf* path) override;
  void DesktopPath(TextBuf* path) override;
  void AppSupportPath(TextBuf* path, bool isSystem) override;
  void SandboxSafeAppSupportPath(TextBuf* path) override;
  void PromptForFile(TextBuf*, FileAction, TextBuf*, char*) override {}
  bool PromptForColor(Color*, char*) override { return false; }
  // Opens url through the desktop: as a web address when it contains "http",
  // else as a file path. The other texts are not used.
  bool OpenURL(const char* url, const char* msgWindowTitle, const char* confirmMsg,
               const char* errMsgOnFailure) override;
  // Opens the view inside parent (a platform::View*, may be null) and returns it.
  void* OpenWindow(void* parent) override;
  using Editor::OpenWindow;
  // Closes the view, ending the gestures it started first.
  void CloseWindow() override;
  void* GetWindow() override { return mView; }
  bool GetTextFromClipboard(TextBuf*) override { return false; }
  void UpdateTooltips() override {}
  Raster* LoadPlatformBitmap(int id, const char* name) override;

  EditorView* View() const { return mView; }
  platform::ColorSpace* GetColorSpace() const { return mColorSpace; }

private:
  // Closes an open view; the gestures are not touched (the destructor's
  // instance may be half gone).
  void CloseView();

  EditorView* mView = nullptr;                // one reference, from OpenWindow to CloseWindow
  TextBuf mBundleID;
  platform::ColorSpace* mColorSpace = nullptr;  // made by the first CopyToScreen
  HeapBuf mHeapBuf;
  [[maybe_unused]] void* mHostWindow = nullptr;  // for the platform-window form of opening, not used here
};

// Loads the PNG resource named by the last path component of name (without
// its extension, which must be "png" in any case) from the bundle with that
// identifier; a new raster or null.
Raster* LoadBundleImage(const char* bundleID, const char* name);
