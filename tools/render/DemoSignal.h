// The built-in input of --demo: a plucked-string riff (Karplus-Strong) that
// ends on a ringing chord, 48 kHz stereo, the same on every run.
#pragma once

#include <vector>

#include "AudioFiles.h"

namespace render {

class DemoSignal : public FrameSource
{
public:
  static constexpr int kSampleRate = 48000;
  static constexpr double kSeconds = 6.0;
  // The demo is written as 16-bit stereo WAV, whatever OUT is called.
  static constexpr int kFileFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

  DemoSignal();

  int channels() const override { return 2; }
  double sampleRate() const override { return kSampleRate; }
  std::int64_t frames() const override { return static_cast<std::int64_t>(mLeft.size()); }
  std::int64_t read(float* interleaved, std::int64_t count) override;
  std::int64_t read(double* interleaved, std::int64_t count) override;

private:
  template <typename Sample>
  std::int64_t readFrames(Sample* interleaved, std::int64_t count);

  std::vector<double> mLeft;
  std::vector<double> mRight;
  size_t mPosition = 0;
};

}  // namespace render
