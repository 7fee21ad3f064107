/*
 * Gives a plug-in the host's name, and counts and refuses its requests to create objects.
 */
#include "HostContext.h"

#include "pluginterfaces/base/ustring.h"

namespace testhost {

using namespace Steinberg;

HostContext::HostContext(std::string name) : mName(std::move(name)) {}

tresult PLUGIN_API HostContext::getName(Vst::String128 name)
{
  if (!name)
    return kInvalidArgument;
  UString(name, 128).fromAscii(mName.c_str());
  return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance(TUID, TUID, void** object)
{
  ++mCreateInstanceCalls;
  // Cleared so that a caller ignoring the result finds null, not a stale pointer.
  if (object)
    *object = nullptr;
  return kResultFalse;
}

}  // namespace testhost
