// An instance as a host would have it after initialize: the defaults applied
// and every parameter announced to the effect.
#pragma once

#include <memory>

#include "corvalune/Corvalune.h"

struct ReleaseInstance
{
  void operator()(Corvalune* plug) const { plug->release(); }
};
using CorvalunePtr = std::unique_ptr<Corvalune, ReleaseInstance>;

inline CorvalunePtr MakeCorvalune(bool announceParams = true)
{
  CorvalunePtr plug(new Corvalune(InstanceInfo{}));
  if (announceParams)
    for (int i = 0; i < plug->ParamCount(); ++i) plug->OnParamChange(i);
  return plug;
}
