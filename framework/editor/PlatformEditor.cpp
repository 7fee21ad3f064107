/*
 * Ties the editor core to one view in the host's window and to the bundle that holds its bitmaps.
 * OpenWindow makes the view and holds one reference to it; CloseView, reached from CloseWindow and
 * the destructor, cuts the pointers in both directions and gives that reference back. Editor::Draw
 * ends in CopyToScreen, which needs the view's current context. Bitmaps come through
 * LoadPlatformBitmap, which passes the stored bundle identifier to LoadBundleImage.
 */
#include "framework/editor/PlatformEditor.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "framework/editor/EditorView.h"
#include "framework/platform/Bundle.h"
#include "framework/platform/ColorSpace.h"
#include "framework/platform/Link.h"
#include "framework/platform/Raster.h"
#include "framework/platform/RunLoop.h"

PlatformEditor::PlatformEditor(PluginBase* plug, int w, int h, int fps) : Editor(plug, w, h, fps)
{
}

PlatformEditor::~PlatformEditor()
{
  CloseView();
  delete mColorSpace;
  mColorSpace = nullptr;
  mHeapBuf.Release();
  mBundleID.Release();
}

void PlatformEditor::SetBundleIdentifier(const char* bundleID) { mBundleID.Set(bundleID); }

void* PlatformEditor::OpenWindow(void* parent)
{
  // Opening again first closes the earlier view, so mView never loses a view it still holds.
  CloseWindow();
  auto* parentView = static_cast<platform::View*>(parent);
  // The view's timer goes on the run loop that serves the parent's window.
  platform::RunLoop* previous = platform::RunLoop::Current();
  platform::Window* window = parentView ? parentView->GetWindow() : nullptr;
  // The EditorView constructor puts its timer on the current run loop, so the switch lasts just
  // for that call and is undone on the throwing path too.
  if (window && window->GetRunLoop()) platform::RunLoop::SetCurrent(window->GetRunLoop());
  try
  {
    mView = new EditorView(this);
  }
  catch (...)
  {
    platform::RunLoop::SetCurrent(previous);
    throw;
  }
  platform::RunLoop::SetCurrent(previous);
  if (parentView) parentView->AddSubview(mView);
  UpdateTooltips();
  return mView;
}

void PlatformEditor::CloseWindow()
{
  // A host that closes the editor while the button is held on a knob must
  // still hear the end of the edit, or it keeps the parameter touched.
  EndGestures();
  CloseView();
}

void PlatformEditor::CloseView()
{
  if (!mView) return;
  EditorView* view = mView;
  view->RemoveAllToolTips();
  view->KillTimer();
  // Cleared before RemoveFromSuperview, so a nested CloseView returns at once; the local pointer
  // keeps the view reachable for the final Release.
  mView = nullptr;
  if (view->mEditor)
  {
    view->mEditor = nullptr;
    view->RemoveFromSuperview();
  }
  view->Release();
}

bool PlatformEditor::CopyToScreen(Rect*)
{
  if (!mView) return false;
  platform::GraphicsContext* context = mView->CurrentContext();
  if (!context) return false;
  if (!mColorSpace) mColorSpace = platform::CreateDisplayColorSpace();
  SysRaster* surface = DrawSurface();
  if (!surface || !surface->Bits()) return true;
  // The whole surface is handed over, whatever rectangle was redrawn.
  context->DrawImage(surface->Bits(), surface->W(), surface->H(), surface->RowSpan(),
                     platform::ViewRect{0.0, 0.0, static_cast<double>(Width()), static_cast<double>(Height())});
  return true;
}

bool PlatformEditor::OpenURL(const char* url, const char*, const char*, const char*)
{
  if (!url) return false;
  if (std::strstr(url, "http")) return platform::OpenWebLink(url);
  return platform::OpenFileLink(url);
}

Raster* PlatformEditor::LoadPlatformBitmap(int, const char* name)
{
  return LoadBundleImage(mBundleID.Get(), name);
}

void PlatformEditor::HostPath(TextBuf* path) { if (path) path->Set(""); }
void PlatformEditor::PluginPath(TextBuf* path) { if (path) path->Set(""); }
void PlatformEditor::DesktopPath(TextBuf* path) { if (path) path->Set(""); }
void PlatformEditor::AppSupportPath(TextBuf* path, bool) { if (path) path->Set(""); }
void PlatformEditor::SandboxSafeAppSupportPath(TextBuf* path) { if (path) path->Set(""); }

Raster* LoadBundleImage(const char* bundleID, const char* name)
{
  if (!name) return nullptr;
  const std::string fileName = name;
  const size_t dot = fileName.find_last_of('.');
  // A name without a dot is compared whole, so "BG" is refused while "BG.PNG" passes.
  const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
  if (strcasecmp(extension.c_str(), "png") != 0) return nullptr;

  // Only the base name counts: "resources/img/BG.png" is the resource BG of type png.
  const size_t slash = fileName.find_last_of('/');
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // Only the last dot of the base name ends it: "img/BG.knob.png" gives "BG.knob".
  const size_t baseDot = base.find_last_of('.');
  if (baseDot != std::string::npos) base.resize(baseDot);

  const std::string path = platform::BundleResourcePath(bundleID ? bundleID : "", base, "png");
  if (path.empty()) return nullptr;
  return LoadPng(path.c_str(), nullptr);
}
