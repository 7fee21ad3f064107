#include "ChainModel.h"

#include <cmath>

#include "corvalune/ShaperTables.h"

namespace bundle {

const ParamRange kParamRanges[7] = {
  {0.8, 0.0, 1.0, false}, {0.4, 0.0, 1.0, false}, {0.7, 0.0, 1.0, false}, {0.5, 0.01, 1.0, false},
  {0.5, 0.0, 2.0, false}, {0.0, 0.0, 1.0, true},  {1.0, 0.0, 1.0, true},
};

double shapeSample(double x)
{
  const double v = x * 0.03162277660168379;  // -30 dB
  // The sign bit picks the curve: -0.0 reads the negative one.
  const ShaperTable& table = std::signbit(x) ? umberlinef_neg_table : umberlinef_table;
  const double p = (std::fabs(v) - static_cast<double>(table.low)) * static_cast<double>(table.inverseStep);
  const int last = table.size - 1;
  double y;
  if (std::isnan(x))
    y = table.data[0];
  else if (std::trunc(p) >= last)  // p may be far beyond any int, or infinite
    y = table.data[last];
  else
  {
    const int i = static_cast<int>(p);
    const double f = p - i;
    y = static_cast<double>(table.data[i + 1]) * f + (1 - f) * static_cast<double>(table.data[i]);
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

void ChainModel::setNormalized(int index, double normalized)
{
  if (std::isnan(normalized))
    return;
  mPlain[index] = plainFromNormalized(index, normalized);
}

namespace {

// Both units take the rate by its whole part, within 1 to 192000 Hz.
double unitRate(double sampleRate)
{
  double fs = std::trunc(sampleRate);
  if (!(fs >= 1.0))  // also NaN
    fs = 1.0;
  if (fs > 192000.0)
    fs = 192000.0;
  return fs;
}

// False for NaN.
bool beneath(double value, double bound)
{
  return std::fabs(value) <= bound;
}

// A switch's plain value truncated; anything that is not 0 or 1 gives -1.
int switchState(double plain)
{
  if (std::isnan(plain) || plain <= -2147483649.0 || plain >= 2147483648.0)
    return -1;
  const auto value = static_cast<std::int32_t>(plain);
  return value == 0 || value == 1 ? value : -1;
}

}  // namespace

// One sample through a tone stack: coefficients from the knobs (0..1) at
// every sample, then the third-order filter.
double ChainModel::toneStep(ToneStack& ts, double x, double T, double B, double M)
{
  const double c1 = ts.c1, c2 = ts.c2, c3 = ts.c3;
  const double L = std::exp((B - 1) * 3.4);  // the bass knob's taper
  const double q = 3.059375000000001e-07 * M;
  const double a1 = (0.00055 * M + 0.005562500000000001 * L) + 0.005018750000000001;
  const double a2 = (1.2718750000000003e-05 * L + ((3.0593750000000007e-06 * L - 8.696875000000003e-07) - q) * M)
                    + 1.5468750000000003e-06;
  const double r = 2.646875e-10 * L - 2.6468750000000002e-11 * M;
  const double a3 = ((r - 4.915625000000001e-11) * M + 7.5625e-10 * L) + 7.562500000000001e-11;
  const double b1 = ((6.25e-05 * T + 0.00055 * M) + 0.005562500000000001 * L) + 0.00055625;
  const double b2 = ((3.0593750000000007e-06 * M + 6.1875e-07) * L + ((3.403125000000001e-07 - q) * M + 2.75e-07 * T))
                    + 6.1875e-08;
  const double b3 = ((7.562500000000001e-11 - 7.562500000000001e-11 * M) + 7.5625e-10 * L) * T
                    + (r + 2.6468750000000002e-11) * M;

  const double A0 = ((c1 * a3 + a2) * c2 + a1 * c1) + 1;
  const double E = 1 / (0 - A0);
  const double A1 = (a3 * c3 + a2) * c2 - (3 + a1 * c1);
  const double A2 = ((a2 - a3 * c3) * c2 + a1 * c1) - 3;
  const double A3 = ((c1 * a3 - a2) * c2 + a1 * c1) - 1;

  const double N = (0 - b1) * c1;
  const double B0 = N - (c1 * b3 + b2) * c2;
  const double B1 = (b3 * c3 + b2) * c2 + N;
  const double B2 = (b2 - b3 * c3) * c2 + b1 * c1;
  const double B3 = (c1 * b3 - b2) * c2 + b1 * c1;

  const double w0 = x - (A3 * ts.w3 + (A2 * ts.w2 + A1 * ts.w1)) * E;
  const double y = ((B3 * ts.w3 + (B2 * ts.w2 + (B1 * ts.w1 + B0 * w0))) * E) * 70.79457843841381;  // +37 dB
  ts.w3 = ts.w2;
  ts.w2 = ts.w1;
  ts.w1 = w0;
  return y;
}

// One sample through a tremolo: the coupled-form oscillator, sine part first,
// then the smoothed gain.
double ChainModel::tremoloStep(Tremolo& tr, double x, double speed, double depth)
{
  const double k = speed * tr.increment;
  tr.sine = (0 - tr.cosine) * k + tr.sine;
  tr.cosine = ((k * tr.sine + tr.cosine) + 1) - tr.started;
  double m = (tr.cosine + 1) * 0.5;
  if (!(m >= 0))  // also NaN
    m = 0;
  const double t = ((m * 0.98 + (-0.98)) * depth) + 1;
  tr.gain = t * 0.007000000000000006 + tr.gain * 0.993;
  tr.started = 1;
  return (x * (1 + tr.gain)) * 0.5011872336272722;  // -6 dB
}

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

  // The rate constants, once per block.
  const double fs = unitRate(mSampleRate);
  for (Channel& channel : mChannels)
  {
    // A unit whose state went beyond what a stable run reaches (NaN too)
    // starts the block as new: the tone stack's memory beyond 2^27, the
    // tremolo's oscillator or gain beyond 8.
    ToneStack& tone = channel.tone;
    if (!(beneath(tone.w1, 0x1p27) && beneath(tone.w2, 0x1p27) && beneath(tone.w3, 0x1p27)))
      tone = ToneStack();
    Tremolo& tremolo = channel.tremolo;
    if (!(beneath(tremolo.sine, 8.0) && beneath(tremolo.cosine, 8.0) && beneath(tremolo.gain, 8.0)))
      tremolo = Tremolo();

    tremolo.increment = 62.83185307179586 / fs;
    tone.c1 = fs + fs;
    // Squared in single precision: at 44.1 kHz 64 below the exact square.
    const float c1f = static_cast<float>(tone.c1);
    const float squared = c1f * c1f;
    tone.c2 = static_cast<double>(squared);
    tone.c3 = tone.c1 * 3;
  }

  for (int i = 0; i < frames; ++i)
  {
    for (int c = 0; c < 2; ++c)
    {
      Channel& channel = mChannels[c];
      const double x = c == 0 ? left[i] : (right ? right[i] : 0.0);
      // The tone stack runs at every sample, whatever the switches say.
      const double toneOut = toneStep(channel.tone, shapeSample(x), mTreble, mBass, mMid);

      switch (switchState(mPlain[5]))
      {
      case 1: channel.ampOut = x; break;
      case 0: channel.ampOut = toneOut; break;
      default: break;  // holds the last output
      }

      switch (switchState(mPlain[6]))
      {
      case 1: channel.out = channel.ampOut; break;
      case 0: channel.out = tremoloStep(channel.tremolo, channel.ampOut, mSpeed, mDepth); break;
      default: break;
      }
    }
    outLeft[i] = mChannels[0].out;
    if (outRight)
      outRight[i] = mChannels[1].out;
  }
}

}  // namespace bundle
