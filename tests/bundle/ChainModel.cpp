#include "ChainModel.h"

#include <cmath>
#include <limits>

#include "corvalune/ShaperTables.h"

namespace bundle {

const ParamRange kParamRanges[7] = {
  {0.8, 0.0, 1.0, false}, {0.4, 0.0, 1.0, false}, {0.7, 0.0, 1.0, false}, {0.5, 0.01, 1.0, false},
  {0.5, 0.0, 2.0, false}, {0.0, 0.0, 1.0, true},  {1.0, 0.0, 1.0, true},
};

double shapeSample(double x)
{
  const double v = x * 0.03162277660168379;
  const ShaperTable& table = std::signbit(x) ? umberlinef_neg_table : umberlinef_table;
  const double p = (std::fabs(v) - static_cast<double>(table.low)) * static_cast<double>(table.inverseStep);
  double y;
  if (std::isnan(x))
    y = table.data[0];
  else if (p >= static_cast<double>(table.size - 1))
    y = table.data[table.size - 1];
  else
  {
    const int i = static_cast<int>(p);
    if (i >= table.size - 1)
      y = table.data[table.size - 1];
    else
    {
      const double f = p - i;
      y = static_cast<double>(table.data[i + 1]) * f + (1 - f) * static_cast<double>(table.data[i]);
    }
  }
  return std::copysign(std::fabs(y), v);
}

double plainFromNormalized(int index, double normalized)
{
  const ParamRange& range = kParamRanges[index];
  normalized = normalized < 0.0 ? 0.0 : normalized > 1.0 ? 1.0 : normalized;
  double v = (range.maximum - range.minimum) * std::pow(normalized, 1.0) + range.minimum;
  if (range.isInteger)
    v = std::floor(v / 1.0 + 0.5) * 1.0;
  return v < range.maximum ? v : range.maximum;
}

double normalizedFromPlain(int index, double plain)
{
  const ParamRange& range = kParamRanges[index];
  const double c = plain < range.minimum ? range.minimum : plain > range.maximum ? range.maximum : plain;
  return std::pow((c - range.minimum) / (range.maximum - range.minimum), 1.0 / 1.0);
}

ChainModel::ChainModel(double sampleRate) : mSampleRate(sampleRate)
{
  restoreDefaults();
}

void ChainModel::cache(int index)
{
  double* caches[5] = {&mBass, &mMid, &mTreble, &mSpeed, &mDepth};
  if (index >= 0 && index < 5)
    *caches[index] = mPlain[index];
}

void ChainModel::automate(int index, double normalized)
{
  if (std::isnan(normalized))
    return;
  mPlain[index] = plainFromNormalized(index, normalized);
  cache(index);
}

void ChainModel::restorePlain(int index, double plain)
{
  const ParamRange& range = kParamRanges[index];
  // A value that is not a number comes back as the default: never outside the range.
  if (std::isnan(plain))
    mPlain[index] = range.defaultValue;
  else
    mPlain[index] = plain < range.minimum ? range.minimum : plain < range.maximum ? plain : range.maximum;
  cache(index);
}

void ChainModel::restoreDefaults()
{
  for (int i = 0; i < 7; ++i)
  {
    mPlain[i] = kParamRanges[i].defaultValue;
    cache(i);
  }
}

namespace {

// A switch's plain value truncated; anything that is not 0 or 1 gives -1.
int switchState(double plain)
{
  if (std::isnan(plain) || plain <= -2147483649.0 || plain >= 2147483648.0)
    return -1;
  const auto value = static_cast<std::int32_t>(plain);
  return value == 0 || value == 1 ? value : -1;
}

}  // namespace

void ChainModel::process(const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
  if (mHostBypass)
  {
    for (int i = 0; i < frames; ++i)
    {
      outLeft[i] = left[i];
      if (outRight)
        outRight[i] = right ? right[i] : 0.0;
    }
    return;
  }
  // Stages whose state went to NaN or an infinity start the block as new.
  if (!mVibratoL.HasFiniteState())
    mVibratoL = Vibrato();
  if (!mVibratoR.HasFiniteState())
    mVibratoR = Vibrato();
  if (!mToneL.HasFiniteState())
    mToneL = VessaTone();
  if (!mToneR.HasFiniteState())
    mToneR = VessaTone();
  mVibratoL.Calc(mSampleRate);
  mVibratoR.Calc(mSampleRate);
  mToneL.Calc(mSampleRate);
  mToneR.Calc(mSampleRate);
  for (int i = 0; i < frames; ++i)
  {
    const double inL = left[i];
    const double inR = right ? right[i] : 0.0;
    const double toneL = mToneL.Process(shapeSample(inL), mTreble, mBass, mMid);
    const double toneR = mToneR.Process(shapeSample(inR), mTreble, mBass, mMid);
    switch (switchState(mPlain[5]))
    {
    case 1: mAmpOutL = inL; mAmpOutR = inR; break;
    case 0: mAmpOutL = toneL; mAmpOutR = toneR; break;
    default: break;
    }
    switch (switchState(mPlain[6]))
    {
    case 1: mOutL = mAmpOutL; mOutR = mAmpOutR; break;
    case 0:
      mOutL = mVibratoL.Process(mAmpOutL, mSpeed, mDepth);
      mOutR = mVibratoR.Process(mAmpOutR, mSpeed, mDepth);
      break;
    default: break;
    }
    outLeft[i] = mOutL;
    if (outRight)
      outRight[i] = mOutR;
  }
}

}  // namespace bundle
