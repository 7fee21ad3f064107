// The effect's sound computed on the test's side, written out plainly sample
// by sample and channel by channel, independent of the DSP code the bundle is
// built from: waveshaper, tone stack, tremolo, the switches and the parameter
// arithmetic as the host drives them. Only the waveshaper's curves (data) are
// shared with the effect.
#pragma once

#include <cstdint>

namespace bundle {

double shapeSample(double x);

struct ParamRange
{
  double defaultValue;
  double minimum;
  double maximum;
  bool isInteger;
};
extern const ParamRange kParamRanges[7];

// The plain value that automation with a normalised value stores.
double plainFromNormalized(int index, double normalized);
double normalizedFromPlain(int index, double plain);

class ChainModel
{
public:
  explicit ChainModel(double sampleRate);

  // What one automation point, one restore or the default preset does.
  void automate(int index, double normalized);
  void restorePlain(int index, double plain);
  void restoreDefaults();
  // The controller's setParamNormalized: the value changes, the effect's
  // cached copy only at that parameter's next change (automation, restore).
  void setNormalized(int index, double normalized);
  double plain(int index) const { return mPlain[index]; }
  // The host bypass passes the input through and leaves the chain standing still.
  void setHostBypass(bool on) { mHostBypass = on; }
  bool hostBypass() const { return mHostBypass; }
  void setSampleRate(double rate) { mSampleRate = rate; }

  // One block; the right input may be null (silence), the right output too.
  void process(const double* left, const double* right, double* outLeft, double* outRight, int frames);

private:
  struct ToneStack
  {
    double c1 = 0, c2 = 0, c3 = 0;  // rate constants
    double w1 = 0, w2 = 0, w3 = 0;  // the filter's values one, two and three samples back
  };
  struct Tremolo
  {
    double increment = 0;  // per unit of speed
    double sine = 0, cosine = 0, gain = 0;
    std::int32_t started = 0;
  };
  // Everything one channel carries from sample to sample.
  struct Channel
  {
    ToneStack tone;
    Tremolo tremolo;
    double ampOut = 0;  // amplifier section: tone stack or raw input
    double out = 0;     // tremolo stage
  };

  static double toneStep(ToneStack& tone, double x, double treble, double bass, double middle);
  static double tremoloStep(Tremolo& tremolo, double x, double speed, double depth);
  void cache(int index);

  double mSampleRate;
  bool mHostBypass = false;
  double mPlain[7];
  double mBass = 0, mMid = 0, mTreble = 0, mSpeed = 0, mDepth = 0;
  Channel mChannels[2];
};

}  // namespace bundle
