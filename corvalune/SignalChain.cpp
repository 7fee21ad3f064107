// The signal chain: waveshaper, tone stack and amp bypass, then tremolo and
// tremolo bypass, per channel and per frame.
#include "corvalune/Corvalune.h"
#include "corvalune/Waveshaper.h"

namespace {

enum class SwitchPosition { Active, Bypassed, Hold };

// A switch counts by its whole part; anything but 0 or 1 (NaN, values outside
// the int range, a host's normalised value below -0.5) holds the stage's last
// output.
SwitchPosition ReadSwitch(double plain)
{
  if (!(plain > -2147483649.0 && plain < 2147483648.0)) return SwitchPosition::Hold;
  const int whole = static_cast<int>(plain);
  if (whole == 0) return SwitchPosition::Active;
  if (whole == 1) return SwitchPosition::Bypassed;
  return SwitchPosition::Hold;
}

// A stage whose state is no longer finite starts again as new; while the state
// is finite this never happens, so finite runs keep every bit.
template <class Stage>
void RestartIfNotFinite(Stage& stage)
{
  if (!stage.HasFiniteState()) stage = Stage();
}

} // namespace

void Corvalune::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  RestartIfNotFinite(mVibratoL);
  RestartIfNotFinite(mVibratoR);
  RestartIfNotFinite(mToneL);
  RestartIfNotFinite(mToneR);

  const double sampleRate = CurrentSampleRate();
  mVibratoL.Calc(sampleRate);
  mVibratoR.Calc(sampleRate);
  mToneL.Calc(sampleRate);
  mToneR.Calc(sampleRate);

  const Param* ampBypass = ParamAt(kAmpBypass);
  const Param* tremoloBypass = ParamAt(kTremoloBypass);
  double* inL = inputs[0];
  double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];

  for (int i = 0; i < nFrames; ++i)
  {
    // Read both inputs first: a channel's input and output may be one buffer.
    const double xL = inL[i];
    const double xR = inR[i];

    mShapedL = ShapeSample(xL);
    mShapedR = ShapeSample(xR);

    // The tone stacks always run, so un-bypassing continues from live state.
    mToneOutL = mToneL.Process(mShapedL, mTreble, mBass, mMid);
    mToneOutR = mToneR.Process(mShapedR, mTreble, mBass, mMid);

    switch (ReadSwitch(ampBypass->PlainValue()))
    {
      case SwitchPosition::Bypassed: mAmpOutL = xL; mAmpOutR = xR; break;
      case SwitchPosition::Active: mAmpOutL = mToneOutL; mAmpOutR = mToneOutR; break;
      case SwitchPosition::Hold: break;
    }

    switch (ReadSwitch(tremoloBypass->PlainValue()))
    {
      case SwitchPosition::Bypassed: mOutL = mAmpOutL; mOutR = mAmpOutR; break;
      case SwitchPosition::Active:
        mOutL = mVibratoL.Process(mAmpOutL, mSpeed, mDepth);
        mOutR = mVibratoR.Process(mAmpOutR, mSpeed, mDepth);
        break;
      case SwitchPosition::Hold: break;
    }

    outL[i] = mOutL;
    outR[i] = mOutR;
  }
}
