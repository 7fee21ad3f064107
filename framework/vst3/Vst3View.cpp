#include "framework/vst3/Vst3View.h"

#include <cstring>

#include "framework/editor/Editor.h"
#include "framework/platform/InProcessWindow.h"
#include "framework/vst3/Vst3Plugin.h"
#if CORVALUNE_HAS_X11
#include "framework/vst3/LinuxRunLoop.h"
#endif

using namespace Steinberg;

namespace {

bool SameType(FIDString type, const char* name) { return type && std::strcmp(type, name) == 0; }

// The type under which the editor's own view layer takes its parent: the
// host's NSView on macOS. On Linux hosts embed through X11 window IDs, and the
// view layer is the in-process window system, reached by a name of our own so
// that no host pointer is ever taken for one of its views.
#if defined(__APPLE__)
constexpr FIDString kViewLayerType = kPlatformTypeNSView;
#else
constexpr FIDString kViewLayerType = platform::kInProcessViewType;
#endif

// "HIView" is reported as supported for old macOS hosts but opens nothing.
bool IsSilentType(FIDString type)
{
#if defined(__APPLE__)
  return SameType(type, kPlatformTypeHIView);
#else
  (void)type;
  return false;
#endif
}

} // namespace

Vst3View::Vst3View(Vst3Plugin* plug) : mPlug(plug)
{
  if (mPlug) mPlug->addRef();
}

Vst3View::~Vst3View()
{
#if CORVALUNE_HAS_X11
  mLinuxWindow.reset();  // while the instance, and so its editor, is still held
#endif
  if (mPlug)
  {
    mPlug->removeDependentView(this);
    mPlug->release();  // may destroy the instance
    mPlug = nullptr;
  }
}

tresult PLUGIN_API Vst3View::isPlatformTypeSupported(FIDString type)
{
  if (!mPlug || !mPlug->GetEditor()) return kResultFalse;
  if (SameType(type, kViewLayerType) || IsSilentType(type)) return kResultOk;
#if CORVALUNE_HAS_X11
  if (SameType(type, kPlatformTypeX11EmbedWindowID)) return kResultOk;
#endif
  return kResultFalse;
}

tresult PLUGIN_API Vst3View::attached(void* parent, FIDString type)
{
  Editor* editor = mPlug ? mPlug->GetEditor() : nullptr;
  if (!editor) return kResultFalse;
  try
  {
    return OpenEditor(editor, parent, type);
  }
  catch (...)
  {
    // Memory ran out while the window was made: nothing stays open.
    editor->CloseWindow();
#if CORVALUNE_HAS_X11
    mLinuxWindow.reset();
#endif
    return kOutOfMemory;
  }
}

tresult Vst3View::OpenEditor(Editor* editor, void* parent, FIDString type)
{
#if CORVALUNE_HAS_X11
  if (SameType(type, kPlatformTypeX11EmbedWindowID))
  {
    mLinuxWindow.reset();
    // Without the host's run loop there is nothing to serve the window: no editor.
    mLinuxWindow = LinuxEditorWindow::Open(plugFrame, mPlug->getHostContext(), parent, editor);
    if (!mLinuxWindow) return kResultFalse;
    mPlug->OnEditorOpen();
    return kResultOk;
  }
#endif
  if (SameType(type, kViewLayerType))
    editor->OpenWindow(parent);
  else if (IsSilentType(type))
    editor->OpenWindow(parent, nullptr, 0, 0);
  else
    return kResultFalse;  // a type not offered: the parent is not touched
  mPlug->OnEditorOpen();
  // The parent is known to the editor's view alone, as its superview.
  return kResultOk;
}

tresult PLUGIN_API Vst3View::removed()
{
  if (Editor* editor = mPlug ? mPlug->GetEditor() : nullptr)
  {
    mPlug->OnEditorClose();
    editor->CloseWindow();
  }
#if CORVALUNE_HAS_X11
  mLinuxWindow.reset();
#endif
  return CPluginView::removed();
}

tresult PLUGIN_API Vst3View::getSize(ViewRect* size)
{
  Editor* editor = mPlug ? mPlug->GetEditor() : nullptr;
  if (!editor || !size) return kResultFalse;
  size->left = 0;
  size->top = 0;
  size->right = editor->Width();
  size->bottom = editor->Height();
  return kResultOk;
}

tresult PLUGIN_API Vst3View::onSize(ViewRect* newSize)
{
  if (newSize) rect = *newSize;
  return kResultOk;
}
