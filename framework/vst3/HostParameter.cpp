#include "framework/vst3/HostParameter.h"

#include <locale.h>  // newlocale
#include <stdlib.h>  // strtod_l

#include <cmath>
#include <cstdlib>

#include "base/source/fstring.h"
#include "pluginterfaces/base/ustring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Texts are read with a point whatever locale the host set for its user.
locale_t CLocale()
{
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

} // namespace

HostParameter::HostParameter(Param* param, ParamID id, UnitID unitID)
  : Parameter(), mParam(param)
{
  // Title and units are taken once: the host reads them at initialisation.
  UString(info.title, str16BufferSize(String128)).fromAscii(mParam->GetNameForHost());
  UString(info.units, str16BufferSize(String128)).fromAscii(mParam->GetLabelForHost());
  precision = mParam->GetPrecision();
  info.stepCount = mParam->Type() == Param::kTypeDouble
                     ? 0
                     : static_cast<int32>(mParam->GetMax() - mParam->GetMin());
  const double range = mParam->GetMax() - mParam->GetMin();
  const double defaultNormalized =
    std::pow((mParam->GetDefault() - mParam->GetMin()) / range, 1.0 / mParam->GetShape());
  info.defaultNormalizedValue = defaultNormalized;
  valueNormalized = defaultNormalized;
  info.flags = mParam->GetCanAutomate() ? ParameterInfo::kCanAutomate : 0;
  info.id = id;
  info.unitId = unitID;
}

bool HostParameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
  // The leading number counts, as atof reads it in the "C" locale; a unit or
  // any other text behind it is ignored, and text without a number reads as 0.
  double plain = 0.0;
  try
  {
    Steinberg::String text(string);
    text.toMultiByte();
    const locale_t c = CLocale();
    plain = c ? strtod_l(text.text8(), nullptr, c) : std::atof(text.text8());
    // "nan" is no number a parameter can take: it reads as text without one.
    if (std::isnan(plain)) plain = 0.0;
  }
  catch (...)
  {
    plain = 0.0;  // unconvertible text counts as empty
  }
  valueNormalized = mParam->GetNormalized(plain);
  return true;
}

ParamValue HostParameter::toPlain(ParamValue valueNormalized) const
{
  return mParam->GetNonNormalized(valueNormalized);
}
