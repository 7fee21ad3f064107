// Three-band passive tone stack (treble, bass, middle): the bilinear transform
// of the circuit's third-order transfer function, with coefficients recomputed
// from the knob positions at every sample.
#pragma once

class VessaTone
{
public:
  VessaTone() = default;

  // Sets the rate-dependent constants; leaves the filter state alone.
  void Calc(double sampleRate);
  // One sample through the filter; treble, bass and middle are knob values 0..1.
  double Process(double x, double treble, double bass, double middle);
  // False once NaN or an infinity has entered the filter's memory, which then
  // never lets go of it.
  bool HasFiniteState() const;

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
