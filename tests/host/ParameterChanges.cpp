/*
 * Keeps one queue of points per parameter ID, in the order the IDs were first added. The host
 * fills the list through add, which finds or makes the queue and then places the point in it; a
 * plug-in reads it back by index through the interface methods. The list owns its queues and hands
 * out plain pointers without adding a reference, so these last only until clear or the list's
 * destruction.
 */
#include "ParameterChanges.h"

namespace testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

ParamValueQueue::ParamValueQueue(ParamID id) : mId(id) {}

int32 PLUGIN_API ParamValueQueue::getPointCount()
{
  return static_cast<int32>(mPoints.size());
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
  ++mGetPointCalls;
  if (mGetPointFails || index < 0 || index >= getPointCount())
    return kResultFalse;
  sampleOffset = mPoints[static_cast<size_t>(index)].offset;
  value = mPoints[static_cast<size_t>(index)].value;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
  size_t at = 0;
  // Stops at the first offset not below the new one: with points at 0 and 64, offset 32 goes in at
  // index 1, while 64 overwrites the value at index 1.
  while (at < mPoints.size() && mPoints[at].offset < sampleOffset)
    ++at;
  if (at < mPoints.size() && mPoints[at].offset == sampleOffset)
    mPoints[at].value = value;
  else
    mPoints.insert(mPoints.begin() + static_cast<std::ptrdiff_t>(at), Point {sampleOffset, value});
  index = static_cast<int32>(at);
  return kResultOk;
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
  return static_cast<int32>(mQueues.size());
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
  if (index < 0 || index >= getParameterCount())
    return nullptr;
  return mQueues[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
  for (size_t i = 0; i < mQueues.size(); ++i)
  {
    // The null test comes first because addMissingQueue leaves empty slots, which can match no ID.
    if (mQueues[i] && mQueues[i]->getParameterId() == id)
    {
      index = static_cast<int32>(i);
      return mQueues[i].get();
    }
  }
  mQueues.push_back(makeHostObject<ParamValueQueue>(id));
  index = static_cast<int32>(mQueues.size() - 1);
  return mQueues.back().get();
}

ParamValueQueue& ParameterChanges::queue(ParamID id)
{
  int32 index = 0;
  addParameterData(id, index);
  // Going back through the index gives the concrete type without a cast, and the slot found or
  // made there is never null.
  return *mQueues[static_cast<size_t>(index)];
}

ParameterChanges& ParameterChanges::add(ParamID id, ParamValue value, int32 offset)
{
  int32 index = 0;
  queue(id).addPoint(offset, value, index);
  return *this;
}

void ParameterChanges::addMissingQueue()
{
  mQueues.emplace_back();
}

}  // namespace testhost
