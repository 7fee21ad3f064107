#include "corvalune/Corvalune.h"

#include <memory>

#include "corvalune/EditorLayout.h"
#include "framework/core/PluginTypes.h"
#include "framework/editor/PlatformEditor.h"

Corvalune::Corvalune(InstanceInfo info)
  : Vst3Plugin(info, kNumParams, "1-1 2-2", 1, "Corvalune", "", "Brindlewood", 0x00010000,
               FourCC("Crv1"), FourCC("Brwd"), 0, false, false, false, 0)
{
  ParamAt(kBass)->InitDouble("Bass", 0.8, 0.0, 1.0, 0.01, "%", "", 1.0);
  ParamAt(kMid)->InitDouble("Mid", 0.4, 0.0, 1.0, 0.01, "%", "", 1.0);
  ParamAt(kTreble)->InitDouble("Treble", 0.7, 0.0, 1.0, 0.01, "%", "", 1.0);
  ParamAt(kSpeed)->InitDouble("Speed", 0.5, 0.01, 1.0, 0.01, "%", "", 1.0);
  ParamAt(kDepth)->InitDouble("Depth", 0.5, 0.0, 2.0, 0.01, "%", "", 1.0);
  // Switches: 1 means bypassed.
  ParamAt(kAmpBypass)->InitInt("Amp Bypass", 0, 0, 1, "", "");
  ParamAt(kTremoloBypass)->InitInt("Tremolo Bypass", 1, 0, 1, "", "");

  // The editor is owned here until the instance takes it, so a failure while it
  // is built frees it with everything else.
  std::unique_ptr<PlatformEditor> editor = CorvaluneLayout::MakeEditor(this);
  AttachEditor(editor.get());
  editor.release();

  MakeDefaultPreset("-", 1);
}

void Corvalune::Reset()
{
  // Waits for a block or edit in flight; the DSP state deliberately runs on.
  InstanceLock lock(this);
}

void Corvalune::OnParamChange(int paramIdx)
{
  InstanceLock lock(this);
  switch (paramIdx)
  {
    case kBass: mBass = ParamAt(kBass)->PlainValue(); break;
    case kMid: mMid = ParamAt(kMid)->PlainValue(); break;
    case kTreble: mTreble = ParamAt(kTreble)->PlainValue(); break;
    case kSpeed: mSpeed = ParamAt(kSpeed)->PlainValue(); break;
    case kDepth: mDepth = ParamAt(kDepth)->PlainValue(); break;
    default: break;  // the switches are read by the signal chain itself
  }
}
