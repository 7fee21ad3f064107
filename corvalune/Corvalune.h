// The Corvalune plug-in: identity, channel configuration, seven parameters,
// the default preset, and the per-channel DSP state of the signal chain.
#pragma once

#include "corvalune/VessaTone.h"
#include "corvalune/Vibrato.h"
#include "framework/vst3/Vst3Plugin.h"

class Corvalune : public Vst3Plugin
{
public:
  enum EParams
  {
    kBass = 0,
    kMid,
    kTreble,
    kSpeed,
    kDepth,
    kAmpBypass,
    kTremoloBypass,
    kNumParams
  };

  explicit Corvalune(InstanceInfo info);
  ~Corvalune() override = default;

  void Reset() override;
  void OnParamChange(int paramIdx) override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

private:
  // Where a bypass switch stands: the stage runs, is bypassed, or (for a value
  // that is neither 0 nor 1) holds its last output.
  enum class SwitchPosition { Active, Bypassed, Hold };
  static SwitchPosition ReadSwitch(double plain);

  // The rate constants and the tone coefficients for this block, kept from
  // the last one while rate and knobs are bitwise the same.
  void PrepareBlock();
  // The block's frames, for one position of each switch.
  template <SwitchPosition Amp, SwitchPosition Tremolo>
  void RunChain(double** inputs, double** outputs, int nFrames);

  // Cached plain values of the continuous parameters; the switches are read
  // from the parameter list once per block.
  double mBass = 0.0;
  double mMid = 0.0;
  double mTreble = 0.0;
  double mSpeed = 0.0;
  double mDepth = 0.0;
  Vibrato mVibratoL;
  Vibrato mVibratoR;
  // Each stage's output of the last frame; a switch outside 0/1 holds its stage's.
  double mOutL = 0.0, mOutR = 0.0;
  double mShapedL = 0.0, mShapedR = 0.0;
  double mToneOutL = 0.0, mToneOutR = 0.0;
  double mAmpOutL = 0.0, mAmpOutR = 0.0;
  VessaTone mToneL;
  VessaTone mToneR;

  // What PrepareBlock keeps between blocks.
  bool mRateCalculated = false;
  double mCalculatedRate = 0.0;
  bool mToneCoefficientsValid = false;
  double mCoefficientKnobs[3] = {};  // treble, bass, middle of mToneCoefficients
  ToneCoefficients mToneCoefficients{};
};
