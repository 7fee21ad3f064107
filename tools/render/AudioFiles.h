// Audio files through libsndfile: the input read in blocks of interleaved
// frames, and the output written in the input's format to a file descriptor.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace render {

// Frames come interleaved, in the sample type the render runs at.
class FrameSource
{
public:
  virtual ~FrameSource() = default;
  virtual int channels() const = 0;
  virtual double sampleRate() const = 0;
  // The number of frames, -1 when unknown.
  virtual std::int64_t frames() const = 0;
  // Up to `count` frames; 0 at the end, -1 on a read error.
  virtual std::int64_t read(float* interleaved, std::int64_t count) = 0;
  virtual std::int64_t read(double* interleaved, std::int64_t count) = 0;
  // The reason of the last failed read.
  virtual std::string failure() const { return {}; }
};

class AudioFileReader : public FrameSource
{
public:
  // Mono or stereo WAV, AIFF or FLAC; false with a sentence in `error`.
  bool open(const std::string& path, std::string& error);
  ~AudioFileReader() override;

  int channels() const override { return mInfo.channels; }
  double sampleRate() const override { return mInfo.samplerate; }
  std::int64_t frames() const override { return mInfo.frames; }
  std::int64_t read(float* interleaved, std::int64_t count) override;
  std::int64_t read(double* interleaved, std::int64_t count) override;
  std::string failure() const override;

  // The file's major format, sample format and byte order.
  int format() const { return mInfo.format; }
  // The frames the file's header declares, and those read so far: a file
  // cut short holds fewer than its header declares.
  std::int64_t declaredFrames() const { return mDeclaredFrames; }
  std::int64_t framesRead() const { return mFramesRead; }

private:
  // A read's answer: -1 on an error, else the frames read, which are counted.
  std::int64_t counted(sf_count_t got);

  SNDFILE* mFile = nullptr;
  SF_INFO mInfo {};
  std::string mPath;
  std::int64_t mDeclaredFrames = -1;
  std::int64_t mFramesRead = 0;
};

class AudioFileWriter
{
public:
  // Writes to `descriptor`, which stays the caller's; `name` is for messages.
  bool open(int descriptor, const std::string& name, int format, int channels, int sampleRate, std::string& error);
  ~AudioFileWriter();

  bool write(const float* interleaved, std::int64_t count, std::string& error);
  bool write(const double* interleaved, std::int64_t count, std::string& error);
  // Completes the header; false when the file could not be finished.
  bool close(std::string& error);

private:
  SNDFILE* mFile = nullptr;
  std::string mName;
};

// "WAV", "AIFF", ... for messages.
std::string formatName(int format);

}  // namespace render
