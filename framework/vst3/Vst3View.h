// The view handle through which the host attaches the editor to its own
// window, removes it again and asks its size.
#pragma once

#include <memory>

#include "public.sdk/source/common/pluginview.h"

class Editor;
class Vst3Plugin;
class LinuxEditorWindow;

class Vst3View : public Steinberg::CPluginView
{
public:
  // Holds a counted reference on the instance for the view's whole life.
  explicit Vst3View(Vst3Plugin* plug);
  ~Vst3View() override;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) SMTG_OVERRIDE;

private:
  // The attach itself; may throw when memory runs out.
  Steinberg::tresult OpenEditor(Editor* editor, void* parent, Steinberg::FIDString type);

  Vst3Plugin* mPlug;
#if CORVALUNE_HAS_X11
  std::unique_ptr<LinuxEditorWindow> mLinuxWindow;  // the X11 attach in progress
#endif
};
