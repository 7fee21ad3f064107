// The effect's sound computed on the test's side: the waveshaper rule written
// here, the tone stack and tremolo classes of the DSP library, the switches
// and the parameter arithmetic as the host drives them.
#pragma once

#include <cstdint>

#include "corvalune/VessaTone.h"
#include "corvalune/Vibrato.h"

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
  double plain(int index) const { return mPlain[index]; }
  // The host bypass passes the input through and leaves the chain standing still.
  void setHostBypass(bool on) { mHostBypass = on; }
  void setSampleRate(double rate) { mSampleRate = rate; }

  // One block; the right input may be null (silence).
  void process(const double* left, const double* right, double* outLeft, double* outRight, int frames);

private:
  void cache(int index);

  double mSampleRate;
  bool mHostBypass = false;
  double mPlain[7];
  double mBass = 0, mMid = 0, mTreble = 0, mSpeed = 0, mDepth = 0;
  VessaTone mToneL, mToneR;
  Vibrato mVibratoL, mVibratoR;
  double mAmpOutL = 0, mAmpOutR = 0, mOutL = 0, mOutR = 0;
};

}  // namespace bundle
