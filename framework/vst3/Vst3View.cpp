#include "framework/vst3/Vst3View.h"

#include <cstring>

#include "framework/editor/Editor.h"
#include "framework/vst3/Vst3Plugin.h"
#if CORVALUNE_HAS_X11
#include "framework/vst3/LinuxRunLoop.h"
#endif

using namespace Steinberg;

namespace {

bool SameType(FIDString type, const char* name) { return type && std::strcmp(type, name) == 0; }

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
  // "HIView" is reported as supported for old hosts but opens nothing.
  if (SameType(type, kPlatformTypeNSView) || SameType(type, kPlatformTypeHIView)) return kResultOk;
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
  if (SameType(type, kPlatformTypeNSView))
    editor->OpenWindow(parent);
  else
    editor->OpenWindow(parent, nullptr, 0, 0);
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
