#include "framework/vst3/Vst3View.h"

#include <cstring>

#include "framework/editor/Editor.h"
#include "framework/vst3/Vst3Plugin.h"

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
  return kResultFalse;
}

tresult PLUGIN_API Vst3View::attached(void* parent, FIDString type)
{
  Editor* editor = mPlug ? mPlug->GetEditor() : nullptr;
  if (!editor) return kResultFalse;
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
