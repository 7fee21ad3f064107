// The signal chain: waveshaper, tone stack and amp bypass, then tremolo and
// tremolo bypass, per channel and per frame.
//
// Knobs and switches cannot change inside a block (every write of a parameter
// takes the instance mutex, which the block holds), so each block computes
// what depends on them alone once: the switch positions, the tone stack's
// coefficients (kept while rate and knobs stay bitwise the same) and the
// tremolo's step. The per-frame loop is specialised for the switch positions
// and keeps the chain's state in locals.
#include <bit>
#include <cstdint>

#include "corvalune/Corvalune.h"
#include "corvalune/Waveshaper.h"

namespace {

// A stage whose state lies beyond what a stable run can reach starts again as
// new, so that a runaway does not outlive what caused it. A stable run never
// gets there, so it keeps every bit.
template <class Stage>
void RestartIfOutOfReach(Stage& stage)
{
  if (!stage.HasStateInReach()) stage.Restart();
}

bool SameBits(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

// A switch counts by its whole part; anything but 0 or 1 (NaN, values outside
// the int range) holds the stage's last output.
Corvalune::SwitchPosition Corvalune::ReadSwitch(double plain)
{
  if (!(plain > -2147483649.0 && plain < 2147483648.0)) return SwitchPosition::Hold;
  const int whole = static_cast<int>(plain);
  if (whole == 0) return SwitchPosition::Active;
  if (whole == 1) return SwitchPosition::Bypassed;
  return SwitchPosition::Hold;
}

void Corvalune::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  // The two tremolos start equal and take the same rate, speed, depth and
  // restarts, so they never differ: the left one runs for both channels, and
  // the block leaves the right one equal to it.
  RestartIfOutOfReach(mVibratoL);
  RestartIfOutOfReach(mToneL);
  RestartIfOutOfReach(mToneR);
  PrepareBlock();

  const SwitchPosition amp = ReadSwitch(ParamAt(kAmpBypass)->PlainValue());
  const SwitchPosition tremolo = ReadSwitch(ParamAt(kTremoloBypass)->PlainValue());
  const auto run = [&]<SwitchPosition Amp>() {
    switch (tremolo)
    {
      case SwitchPosition::Active: RunChain<Amp, SwitchPosition::Active>(inputs, outputs, nFrames); break;
      case SwitchPosition::Bypassed: RunChain<Amp, SwitchPosition::Bypassed>(inputs, outputs, nFrames); break;
      case SwitchPosition::Hold: RunChain<Amp, SwitchPosition::Hold>(inputs, outputs, nFrames); break;
    }
  };
  switch (amp)
  {
    case SwitchPosition::Active: run.template operator()<SwitchPosition::Active>(); break;
    case SwitchPosition::Bypassed: run.template operator()<SwitchPosition::Bypassed>(); break;
    case SwitchPosition::Hold: run.template operator()<SwitchPosition::Hold>(); break;
  }
}

void Corvalune::PrepareBlock()
{
  const double sampleRate = CurrentSampleRate();
  if (!mRateCalculated || !SameBits(sampleRate, mCalculatedRate))
  {
    mVibratoL.Calc(sampleRate);
    mVibratoR.Calc(sampleRate);
    mToneL.Calc(sampleRate);
    mToneR.Calc(sampleRate);
    mCalculatedRate = sampleRate;
    mRateCalculated = true;
    mToneCoefficientsValid = false;
  }
  if (!mToneCoefficientsValid || !SameBits(mTreble, mCoefficientKnobs[0]) || !SameBits(mBass, mCoefficientKnobs[1]) ||
      !SameBits(mMid, mCoefficientKnobs[2]))
  {
    // Both tone stacks run at the same rate: one set serves both channels.
    mToneCoefficients = mToneL.Coefficients(mTreble, mBass, mMid);
    mCoefficientKnobs[0] = mTreble;
    mCoefficientKnobs[1] = mBass;
    mCoefficientKnobs[2] = mMid;
    mToneCoefficientsValid = true;
  }
}

template <Corvalune::SwitchPosition Amp, Corvalune::SwitchPosition Tremolo>
void Corvalune::RunChain(double** inputs, double** outputs, int nFrames)
{
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];
  // Locals, so that no store to an output buffer can be taken to change them.
  const ToneCoefficients tone = mToneCoefficients;
  const double depth = mDepth;
  const double k = mSpeed * mVibratoL.Increment();
  VessaTone toneL = mToneL, toneR = mToneR;
  Vibrato vibrato = mVibratoL;
  double shapedL = mShapedL, shapedR = mShapedR;
  double toneOutL = mToneOutL, toneOutR = mToneOutR;
  double ampOutL = mAmpOutL, ampOutR = mAmpOutR;
  double yL = mOutL, yR = mOutR;

  for (int i = 0; i < nFrames; ++i)
  {
    // Read both inputs first: a channel's input and output may be one buffer.
    const double xL = inL[i];
    const double xR = inR[i];

    shapedL = ShapeSample(xL);
    shapedR = ShapeSample(xR);
    // The tone stacks always run, so un-bypassing continues from live state.
    toneOutL = toneL.Process(shapedL, tone);
    toneOutR = toneR.Process(shapedR, tone);

    if constexpr (Amp == SwitchPosition::Bypassed)
    {
      ampOutL = xL;
      ampOutR = xR;
    }
    else if constexpr (Amp == SwitchPosition::Active)
    {
      ampOutL = toneOutL;
      ampOutR = toneOutR;
    }

    if constexpr (Tremolo == SwitchPosition::Bypassed)
    {
      yL = ampOutL;
      yR = ampOutR;
    }
    else if constexpr (Tremolo == SwitchPosition::Active)
    {
      const double gain = vibrato.NextGain(k, depth);
      yL = Vibrato::Modulate(ampOutL, gain);
      yR = Vibrato::Modulate(ampOutR, gain);
    }

    outL[i] = yL;
    outR[i] = yR;
  }

  mToneL = toneL;
  mToneR = toneR;
  mVibratoL = vibrato;
  mVibratoR = vibrato;
  mShapedL = shapedL;
  mShapedR = shapedR;
  mToneOutL = toneOutL;
  mToneOutR = toneOutR;
  mAmpOutL = ampOutL;
  mAmpOutR = ampOutR;
  mOutL = yL;
  mOutR = yR;
}
