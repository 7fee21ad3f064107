#include "DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

namespace {

struct Pluck
{
  double start;  // seconds
  int note;      // MIDI note number
  double pan;    // 0 left .. 1 right
};

// A riff in E minor at 120 beats a minute, in eighth notes, then an open
// power chord left to ring.
std::vector<Pluck> riff()
{
  const int notes[] = {40, 47, 52, 47, 43, 50, 55, 50, 45, 52, 57, 52, 47, 54, 59, 54};
  std::vector<Pluck> plucks;
  double time = 0.0;
  int i = 0;
  for (int note : notes)
  {
    plucks.push_back({time, note, (i % 2) ? 0.65 : 0.35});
    time += 0.25;
    ++i;
  }
  for (int note : {40, 47, 52, 59})
    plucks.push_back({time, note, 0.5});
  return plucks;
}

// One string: a delay line of one period filled with noise, whose loop
// averages neighbouring samples and loses a little energy each turn.
void addString(std::vector<double>& left, std::vector<double>& right, const Pluck& pluck, std::uint32_t seed)
{
  const double frequency = 440.0 * std::pow(2.0, (pluck.note - 69) / 12.0);
  const auto period = static_cast<size_t>(std::lround(DemoSignal::kSampleRate / frequency));
  std::vector<double> line(period);
  std::uint32_t state = seed;
  double previous = 0.0;
  for (double& sample : line)
  {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    sample = 0.5 * (noise + previous);  // a softer pick
    previous = noise;
  }

  const double decay = 0.996;
  const double gainLeft = std::sqrt(1.0 - pluck.pan);
  const double gainRight = std::sqrt(pluck.pan);
  const auto first = static_cast<size_t>(pluck.start * DemoSignal::kSampleRate);
  size_t position = 0;
  for (size_t frame = first; frame < left.size(); ++frame)
  {
    const double out = line[position];
    const size_t next = (position + 1) % period;
    line[position] = decay * 0.5 * (out + line[next]);
    position = next;
    left[frame] += gainLeft * out;
    right[frame] += gainRight * out;
  }
}

}  // namespace

DemoSignal::DemoSignal()
{
  const auto frames = static_cast<size_t>(kSeconds * kSampleRate);
  mLeft.assign(frames, 0.0);
  mRight.assign(frames, 0.0);
  std::uint32_t seed = 20240601u;
  for (const Pluck& pluck : riff())
    addString(mLeft, mRight, pluck, seed++);

  // Peaks at kDrive: with the default settings the amplifier's output then
  // stays just below full scale, so the 16-bit file does not clip. A short
  // fade ends it.
  constexpr double kDrive = 0.4;
  double peak = 0.0;
  for (size_t i = 0; i < frames; ++i)
    peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
  const double gain = peak > 0.0 ? kDrive / peak : 0.0;
  const size_t fade = kSampleRate / 20;
  for (size_t i = 0; i < frames; ++i)
  {
    const double tail = i + fade > frames ? static_cast<double>(frames - i) / fade : 1.0;
    mLeft[i] *= gain * tail;
    mRight[i] *= gain * tail;
  }
}

template <typename Sample>
std::int64_t DemoSignal::readFrames(Sample* interleaved, std::int64_t count)
{
  const size_t available = mLeft.size() - mPosition;
  const size_t frames = std::min(available, static_cast<size_t>(std::max<std::int64_t>(count, 0)));
  for (size_t i = 0; i < frames; ++i)
  {
    interleaved[2 * i] = static_cast<Sample>(mLeft[mPosition + i]);
    interleaved[2 * i + 1] = static_cast<Sample>(mRight[mPosition + i]);
  }
  mPosition += frames;
  return static_cast<std::int64_t>(frames);
}

std::int64_t DemoSignal::read(float* interleaved, std::int64_t count)
{
  return readFrames(interleaved, count);
}

std::int64_t DemoSignal::read(double* interleaved, std::int64_t count)
{
  return readFrames(interleaved, count);
}

}  // namespace render
