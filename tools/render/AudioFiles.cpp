/*
 * Reads and writes audio through libsndfile and turns its failures into sentences for the user.
 * Opening a reader checks the path, then the format and channel count, and takes a second look at
 * the raw header to learn how many frames it declares; reads then pass through one function that
 * counts frames and separates an error from the end. The writer checks the format before opening,
 * treats a short write as a failure and reports the final one from close. An object must be opened
 * successfully before it is read or written.
 */
#include "AudioFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

// Whatever is not float or double counts as integer here, compressed sample formats included; the
// writer turns clipping on for all of these.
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

// Strips the trailing stop, newline or space because callers put the text inside a sentence that
// ends with its own stop. A null file asks for the reason of the last failed open, when no handle
// exists.
std::string libraryReason(SNDFILE* file)
{
  std::string reason = sf_strerror(file);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  return reason;
}

// Samples stored one frame to a block of the file, so that a WAV data size
// counts frames.
bool isUncompressedSubtype(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_PCM_16:
  case SF_FORMAT_PCM_24:
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return true;
  default:
    return false;
  }
}

// Each byte is widened to 32 unsigned bits before the shift; a plain byte would become a signed
// int, and a top byte of 0x80 or more shifted by 24 would not fit it. Big-endian 00 00 AC 44 gives
// 44100.
std::uint32_t word32(const unsigned char* bytes, bool bigEndian)
{
  return bigEndian ? std::uint32_t {bytes[0]} << 24 | std::uint32_t {bytes[1]} << 16 | std::uint32_t {bytes[2]} << 8 |
                       bytes[3]
                   : std::uint32_t {bytes[3]} << 24 | std::uint32_t {bytes[2]} << 16 | std::uint32_t {bytes[1]} << 8 |
                       bytes[0];
}

std::uint32_t word16(const unsigned char* bytes, bool bigEndian)
{
  return bigEndian ? std::uint32_t {bytes[0]} << 8 | bytes[1] : std::uint32_t {bytes[1]} << 8 | bytes[0];
}

// The frames a WAV or AIFF header declares: its data size over the frame size,
// or its COMM chunk's count. libsndfile corrects its count to what a file cut
// short holds, so only the header still tells. -1 where it tells nothing: other
// formats, compressed WAV data, or the open size streaming writers leave.
std::int64_t headerFrames(const std::string& path, int format)
{
  const int major = format & SF_FORMAT_TYPEMASK;
  const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
  if (!wav && major != SF_FORMAT_AIFF)
    return -1;
  // The handle closes on each of the returns below; unique_ptr does not call fclose when fopen
  // gave null.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  unsigned char head[12];
  if (!file || std::fread(head, 1, sizeof(head), file.get()) != sizeof(head))
    return -1;
  // AIFF and RIFX store numbers big-endian, so only a RIFF header clears this.
  bool bigEndian = true;
  if (wav)
  {
    if (std::memcmp(head + 8, "WAVE", 4) != 0)
      return -1;
    if (std::memcmp(head, "RIFF", 4) == 0)
      bigEndian = false;
    else if (std::memcmp(head, "RIFX", 4) != 0)
      return -1;
  }
  else if (std::memcmp(head, "FORM", 4) != 0 ||
           (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
    return -1;

  // Stays 0 until the fmt chunk is read, which marks a data chunk that comes before it.
  std::uint32_t blockAlign = 0;
  unsigned char chunk[8];
  while (std::fread(chunk, 1, sizeof(chunk), file.get()) == sizeof(chunk))
  {
    const std::uint32_t size = word32(chunk + 4, bigEndian);
    // The distance from the end of the chunk header to the next one: a size of 5 skips 6 bytes, a
    // size of 6 skips 6.
    long skip = static_cast<long>(size) + (size & 1);  // chunks are padded to even sizes
    if (!wav && std::memcmp(chunk, "COMM", 4) == 0)
    {
      // Channels, then the frame count.
      unsigned char comm[6];
      if (size < sizeof(comm) || std::fread(comm, 1, sizeof(comm), file.get()) != sizeof(comm))
        return -1;
      // The count follows the two bytes of the channel number and is already in frames, so no
      // division is needed.
      return word32(comm + 2, true);
    }
    if (wav && std::memcmp(chunk, "fmt ", 4) == 0)
    {
      // Format tag, channels, rate, bytes per second, then the block size.
      unsigned char fmt[14];
      if (size < sizeof(fmt) || std::fread(fmt, 1, sizeof(fmt), file.get()) != sizeof(fmt))
        return -1;
      blockAlign = word16(fmt + 12, bigEndian);
      // Those 14 bytes are already consumed, so a fmt chunk of 16 leaves 2 to skip.
      skip -= static_cast<long>(sizeof(fmt));
    }
    else if (wav && std::memcmp(chunk, "data", 4) == 0)
    {
      // The zero test guards the division below. Compressed data is refused because one of its
      // blocks holds many frames.
      if (blockAlign == 0 || size == 0xFFFFFFFFu || !isUncompressedSubtype(format))
        return -1;
      // For 16-bit stereo the block is 4 bytes, so a data size of 176400 gives 44100 frames. The
      // answer comes from the header alone, whether or not the bytes are there.
      return size / blockAlign;
    }
    if (std::fseek(file.get(), skip, SEEK_CUR) != 0)
      return -1;
  }
  return -1;
}

std::string subtypeName(int format)
{
  SF_FORMAT_INFO info {};
  // The command looks up a major format or a subtype depending on which bits are set, so the
  // others are masked off first; formatName does the same with the type bits.
  info.format = format & SF_FORMAT_SUBMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name)
    return info.name;
  // Without a library name the message shows the code in hex, which always fits: the masked value
  // has at most four digits.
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

// The checks run from the path inwards, so a missing file, a folder or a lack of permission gets
// its own message before libsndfile gives a more general one. When a check after sf_open fails,
// the handle stays in mFile and the destructor closes it.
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
    // No handle exists after a failed open, so the error is asked for with null. A system error is
    // told apart from content that libsndfile cannot parse.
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
  // Only a regular file is read twice: from a pipe the header bytes are libsndfile's.
  if (S_ISREG(status.st_mode))
    mDeclaredFrames = headerFrames(path, mInfo.format);
  // Where the header told nothing, the declared count equals libsndfile's own, so comparing the
  // two shows no shortfall.
  if (mDeclaredFrames < 0)
    mDeclaredFrames = mInfo.frames;
  return true;
}

AudioFileReader::~AudioFileReader()
{
  if (mFile)
    sf_close(mFile);
}

std::int64_t AudioFileReader::read(float* interleaved, std::int64_t count)
{
  return counted(sf_readf_float(mFile, interleaved, count));
}

std::int64_t AudioFileReader::read(double* interleaved, std::int64_t count)
{
  return counted(sf_readf_double(mFile, interleaved, count));
}

// libsndfile returns 0 both at the end and on a failure, so its error state decides which it was.
// An error after some frames still returns those frames; they are counted, and -1 is given only
// when a read got none.
std::int64_t AudioFileReader::counted(sf_count_t got)
{
  if (got == 0 && sf_error(mFile) != SF_ERR_NO_ERROR)
    return -1;
  mFramesRead += got;
  return got;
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
  // Asking first gives a message that names the format and sample type, instead of a general
  // failure from the open.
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

// Closes a file that close() did not, for example after an error; the result is dropped here, so
// only close() can report a failed finish.
AudioFileWriter::~AudioFileWriter()
{
  if (mFile)
    sf_close(mFile);
}

bool AudioFileWriter::write(const float* interleaved, std::int64_t count, std::string& error)
{
  // Fewer frames than asked for means the write failed, as when the disk is full.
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
  // Cleared before closing, so that neither the destructor nor a second close() touches the handle
  // again, even when this one fails. Calling it with nothing open succeeds.
  mFile = nullptr;
  if (file && sf_close(file) != 0)
  {
    error = "finishing the output file '" + mName + "' failed.";
    return false;
  }
  return true;
}

}  // namespace render
