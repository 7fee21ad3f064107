#include "AudioFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace render {

namespace {

bool isReadableFormat(int format)
{
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_AIFF:
  case SF_FORMAT_FLAC:
    return true;
  default:
    return false;
  }
}

bool isIntegerSubtype(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
    return false;
  default:
    return true;
  }
}

std::string libraryReason(SNDFILE* file)
{
  std::string reason = sf_strerror(file);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  return reason;
}

std::string subtypeName(int format)
{
  SF_FORMAT_INFO info {};
  info.format = format & SF_FORMAT_SUBMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name)
    return info.name;
  char code[16];
  std::snprintf(code, sizeof(code), "0x%04x", static_cast<unsigned>(info.format));
  return code;
}

}  // namespace

std::string formatName(int format)
{
  SF_FORMAT_INFO info {};
  info.format = format & SF_FORMAT_TYPEMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name)
    return info.name;
  return "unknown";
}

bool AudioFileReader::open(const std::string& path, std::string& error)
{
  mPath = path;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
  {
    error = "cannot open the input file '" + path + "': " + std::strerror(errno) + ".";
    return false;
  }
  if (S_ISDIR(status.st_mode))
  {
    error = "the input '" + path + "' is a folder, not an audio file.";
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0)
  {
    error = "cannot read the input file '" + path + "': " + std::strerror(errno) + ".";
    return false;
  }
  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile)
  {
    const int code = sf_error(nullptr);
    if (code == SF_ERR_SYSTEM)
      error = "cannot read the input file '" + path + "': " + libraryReason(nullptr) + ".";
    else
      error = "cannot read the input file '" + path + "': it is not a WAV, AIFF or FLAC file that can be read (" +
              libraryReason(nullptr) + ").";
    return false;
  }
  if (!isReadableFormat(mInfo.format))
  {
    error = "the input file '" + path + "' is in " + formatName(mInfo.format) +
            " format; only WAV, AIFF and FLAC files can be rendered.";
    return false;
  }
  if (mInfo.channels != 1 && mInfo.channels != 2)
  {
    error = "the input file '" + path + "' has " + std::to_string(mInfo.channels) +
            " channels; only mono and stereo files can be rendered.";
    return false;
  }
  return true;
}

AudioFileReader::~AudioFileReader()
{
  if (mFile)
    sf_close(mFile);
}

std::int64_t AudioFileReader::read(float* interleaved, std::int64_t count)
{
  const sf_count_t got = sf_readf_float(mFile, interleaved, count);
  return got == 0 && sf_error(mFile) != SF_ERR_NO_ERROR ? -1 : got;
}

std::int64_t AudioFileReader::read(double* interleaved, std::int64_t count)
{
  const sf_count_t got = sf_readf_double(mFile, interleaved, count);
  return got == 0 && sf_error(mFile) != SF_ERR_NO_ERROR ? -1 : got;
}

std::string AudioFileReader::failure() const
{
  return "reading the input file '" + mPath + "' failed: " + libraryReason(mFile) + ".";
}

bool AudioFileWriter::open(int descriptor, const std::string& name, int format, int channels, int sampleRate,
                           std::string& error)
{
  mName = name;
  SF_INFO info {};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  if (!sf_format_check(&info))
  {
    error = "the output cannot be written in the input's format (" + formatName(format) + " with " +
            subtypeName(format) + " samples).";
    return false;
  }
  mFile = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
  if (!mFile)
  {
    error = "cannot write the output file '" + name + "': " + libraryReason(nullptr) + ".";
    return false;
  }
  // Integer files hold at most full scale: without clipping, louder samples
  // would wrap around to the opposite sign.
  if (isIntegerSubtype(format))
    sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return true;
}

AudioFileWriter::~AudioFileWriter()
{
  if (mFile)
    sf_close(mFile);
}

bool AudioFileWriter::write(const float* interleaved, std::int64_t count, std::string& error)
{
  if (sf_writef_float(mFile, interleaved, count) == count)
    return true;
  error = "writing the output file '" + mName + "' failed: " + libraryReason(mFile) + ".";
  return false;
}

bool AudioFileWriter::write(const double* interleaved, std::int64_t count, std::string& error)
{
  if (sf_writef_double(mFile, interleaved, count) == count)
    return true;
  error = "writing the output file '" + mName + "' failed: " + libraryReason(mFile) + ".";
  return false;
}

bool AudioFileWriter::close(std::string& error)
{
  SNDFILE* file = mFile;
  mFile = nullptr;
  if (file && sf_close(file) != 0)
  {
    error = "finishing the output file '" + mName + "' failed.";
    return false;
  }
  return true;
}

}  // namespace render
