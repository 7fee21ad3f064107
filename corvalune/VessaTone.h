// Three-band passive tone stack (treble, bass, middle): the bilinear transform
// of the circuit's third-order transfer function. The coefficients follow from
// the knob positions and the rate alone, so a block computes them once and
// every sample of both channels runs the same small recursion with them.
#pragma once

// The filter's coefficients for one setting of the knobs at one rate.
struct ToneCoefficients
{
  double A1, A2, A3;  // feedback
  double E;           // 1 / (0 - A0)
  double B0, B1, B2, B3;  // feedforward
};

class VessaTone
{
public:
  VessaTone() = default;

  // Sets the rate-dependent constants; leaves the filter state alone.
  void Calc(double sampleRate);
  // The coefficients for treble, bass and middle knob values 0..1 at the rate
  // of the last Calc.
  ToneCoefficients Coefficients(double treble, double bass, double middle) const;

  // One sample through the filter.
  double Process(double x, const ToneCoefficients& k)
  {
    // The expressions are evaluated exactly as grouped and ordered here: the
    // filter's output is defined to the bit by them; do not refactor them.
    const double w0 = x - (k.A3 * w3 + (k.A2 * w2 + k.A1 * w1)) * k.E;
    const double y = ((k.B3 * w3 + (k.B2 * w2 + (k.B1 * w1 + k.B0 * w0))) * k.E) * 70.79457843841381;  // +37 dB
    w3 = w2;
    w2 = w1;
    w1 = w0;
    return y;
  }
  // One sample with the coefficients of these knob values.
  double Process(double x, double treble, double bass, double middle)
  {
    return Process(x, Coefficients(treble, bass, middle));
  }

  // The largest magnitude the filter's memory reaches in a stable run at a
  // sound rate: a whole rate of 32 Hz (the first at which the tremolo follows
  // every speed) up to 192 kHz. The memory is the feedback part's response to
  // the waveshaper's output, which never exceeds 0.4359269 whatever the input;
  // at one rate and one knob setting it therefore stays within 0.4359269 times
  // the sum of magnitudes of that part's impulse response, which is largest at
  // 192 kHz with treble 0, bass and mid 1 (7.53e6): 3.3e6. Knob changes keep
  // to that, and one change between any two sound rates carries the memory to
  // at most 4.6e7 (from 192 kHz to 32 Hz, the filter's lowest poles driven
  // hard). The bound lies three times above. Rates below 32 Hz, or changes of
  // rate back and forth between far-apart rates (which can make the filter
  // grow without bound), get past it.
  static constexpr double kStateBound = 134217728.0;  // 2^27

  // False once any value of the filter's memory lies beyond kStateBound (NaN
  // included): the filter would not let go of it, or not soon.
  bool HasStateInReach() const;
  // Clears the filter's memory, as at construction; the rate constants stay.
  void Restart() { w1 = w2 = w3 = 0.0; }

  double C1() const { return c1; }
  double C2() const { return c2; }
  double C3() const { return c3; }
  double W1() const { return w1; }
  double W2() const { return w2; }
  double W3() const { return w3; }

private:
  double c1 = 0.0;  // 2 fs
  double c2 = 0.0;  // c1 squared in single precision
  double c3 = 0.0;  // 3 c1
  double w1 = 0.0;
  double w2 = 0.0;
  double w3 = 0.0;
};
