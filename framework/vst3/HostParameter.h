// A host parameter object that presents one of the instance's own Param.
#pragma once

#include "framework/core/Param.h"
#include "public.sdk/source/vst/vstparameters.h"

class HostParameter : public Steinberg::Vst::Parameter
{
public:
  HostParameter(Param* param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitID);
  ~HostParameter() override = default;

  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;

private:
  Param* mParam;  // owned by the instance, which outlives this object
};
