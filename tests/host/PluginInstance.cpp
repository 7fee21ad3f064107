/*
 * Brings a plug-in up in steps, from component through audio processor to controller, and takes it
 * down in reverse. Two flags record which objects accepted initialize, and the destructor
 * terminates only those. This lets create give up at any step by simply returning.
 */
#include "PluginInstance.h"

#include <cstring>

namespace testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::unique_ptr<PluginInstance> PluginInstance::create(const PluginModule& module, const TUID classId,
                                                       FUnknown* context, std::string& error)
{
  // Owned from the start, so each early return below runs the destructor on whatever has been
  // acquired so far.
  std::unique_ptr<PluginInstance> instance(new PluginInstance());
  instance->mComponent = module.create<IComponent>(classId);
  if (!instance->mComponent)
  {
    error = "the factory made no component of the class";
    return nullptr;
  }
  const tresult initialized = instance->mComponent->initialize(context);
  if (initialized != kResultOk)
  {
    error = "initialize answered " + std::to_string(initialized);
    return nullptr;
  }
  instance->mComponentInitialized = true;

  instance->mProcessor = FUnknownPtr<IAudioProcessor>(instance->mComponent.get());
  if (!instance->mProcessor)
  {
    error = "the component has no audio processor";
    return nullptr;
  }

  // Asks the component itself first; if it answers, both pointers lead to one object that is
  // already initialised.
  instance->mController = FUnknownPtr<IEditController>(instance->mComponent.get());
  if (!instance->mController)
  {
    instance->mSingleComponent = false;
    TUID controllerId;
    if (instance->mComponent->getControllerClassId(controllerId) == kResultOk)
      instance->mController = module.create<IEditController>(controllerId);
    // Having no controller is not an error: the instance is returned with a null controller and
    // null unit information.
    if (instance->mController)
    {
      if (instance->mController->initialize(context) != kResultOk)
      {
        error = "the controller refused initialize";
        instance->mController = nullptr;
        return nullptr;
      }
      instance->mControllerInitialized = true;
    }
  }
  if (instance->mController)
    instance->mUnitInfo = FUnknownPtr<IUnitInfo>(instance->mController.get());
  return instance;
}

PluginInstance::~PluginInstance()
{
  mUnitInfo = nullptr;
  // For a single component this flag stays false, so the shared object is terminated once, through
  // the component below.
  if (mController && mControllerInitialized)
    mController->terminate();
  mController = nullptr;
  mProcessor = nullptr;
  if (mComponent && mComponentInitialized)
    mComponent->terminate();
  mComponent = nullptr;
}

}  // namespace testhost
