// The host context handed to initialize: IHostApplication with a name and no
// objects of its own to offer.
#pragma once

#include <string>

#include "HostObject.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace testhost {

class HostContext : public HostObject<HostContext, Steinberg::Vst::IHostApplication>
{
public:
  explicit HostContext(std::string name = "Corvalune Test Host");

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  // No messages or attribute lists are offered: null and kResultFalse.
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID classId, Steinberg::TUID interfaceId,
                                               void** object) override;

  int createInstanceCalls() const { return mCreateInstanceCalls; }

private:
  std::string mName;
  int mCreateInstanceCalls = 0;
};

}  // namespace testhost
