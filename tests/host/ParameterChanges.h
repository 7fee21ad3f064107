// The parameter changes of one block, as a host hands them to process.
#pragma once

#include <vector>

#include "HostObject.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace testhost {

class ParamValueQueue : public HostObject<ParamValueQueue, Steinberg::Vst::IParamValueQueue>
{
public:
  struct Point
  {
    Steinberg::int32 offset;
    Steinberg::Vst::ParamValue value;
  };

  explicit ParamValueQueue(Steinberg::Vst::ParamID id);

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
  Steinberg::int32 PLUGIN_API getPointCount() override;
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  // Points stay sorted by offset; a second point at the same offset replaces the first.
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

  // Makes every getPoint answer kResultFalse without touching its outputs.
  void setGetPointFails(bool fails) { mGetPointFails = fails; }
  const std::vector<Point>& points() const { return mPoints; }
  int getPointCalls() const { return mGetPointCalls; }

private:
  Steinberg::Vst::ParamID mId;
  std::vector<Point> mPoints;
  bool mGetPointFails = false;
  int mGetPointCalls = 0;
};

class ParameterChanges : public HostObject<ParameterChanges, Steinberg::Vst::IParameterChanges>
{
public:
  ParameterChanges() = default;

  Steinberg::int32 PLUGIN_API getParameterCount() override;
  // Null for an index outside the list, and for a slot added by addMissingQueue.
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  // The queue already kept for the ID, or a new one at the end.
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  // Host-side shorthands.
  ParamValueQueue& queue(Steinberg::Vst::ParamID id);
  ParameterChanges& add(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value,
                        Steinberg::int32 offset = 0);
  // A slot for which getParameterData answers null, as a faulty host might.
  void addMissingQueue();
  void clear() { mQueues.clear(); }

private:
  std::vector<Steinberg::IPtr<ParamValueQueue>> mQueues;
};

}  // namespace testhost
