// One plug-in instance as a host holds it: the component with its audio
// processor and edit controller, initialised with a host context, terminated
// and released on destruction (before the module that made it goes away).
#pragma once

#include <memory>
#include <string>

#include "PluginModule.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace testhost {

class PluginInstance
{
public:
  // Null with the reason in `error` when the class cannot be made or refuses
  // initialize. A component that is not its own controller gets the controller
  // class it names, initialised with the same context.
  static std::unique_ptr<PluginInstance> create(const PluginModule& module, const Steinberg::TUID classId,
                                                Steinberg::FUnknown* context, std::string& error);

  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  Steinberg::Vst::IComponent* component() const { return mComponent.get(); }
  Steinberg::Vst::IAudioProcessor* audioProcessor() const { return mProcessor.get(); }
  Steinberg::Vst::IEditController* controller() const { return mController.get(); }
  // Null when the controller offers no unit information.
  Steinberg::Vst::IUnitInfo* unitInfo() const { return mUnitInfo.get(); }
  bool singleComponent() const { return mSingleComponent; }

private:
  PluginInstance() = default;

  Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
  Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
  Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
  Steinberg::IPtr<Steinberg::Vst::IUnitInfo> mUnitInfo;
  bool mSingleComponent = true;
  bool mComponentInitialized = false;
  bool mControllerInitialized = false;
};

}  // namespace testhost
