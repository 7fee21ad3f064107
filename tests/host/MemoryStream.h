// An IBStream over a byte vector that records every call and can be told to
// misbehave: deliver or keep fewer bytes than asked, fail a read, fail a write.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "HostObject.h"
#include "pluginterfaces/base/ibstream.h"

namespace testhost {

class MemoryStream : public HostObject<MemoryStream, Steinberg::IBStream, Steinberg::ISizeableStream>
{
public:
  enum class CallKind
  {
    read,
    write,
    seek,
    tell
  };
  struct Call
  {
    CallKind kind;
    Steinberg::int64 position;   // stream position when the call began
    Steinberg::int32 requested;  // bytes asked for (read, write)
    Steinberg::int32 moved;      // bytes actually read or written
    bool countAsked;             // the caller passed a pointer for the count
    Steinberg::tresult result;
  };

  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes);

  // IBStream
  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                     Steinberg::int32* numBytesRead) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                      Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                     Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;
  // ISizeableStream
  Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override;
  Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64 size) override;

  // Misbehaviour, by the index of the read (or write) call, counted from 0.
  // A failed call moves nothing and answers kResultFalse.
  void failRead(int readIndex) { mFailedReads[readIndex] = true; }
  void failWrite(int writeIndex) { mFailedWrites[writeIndex] = true; }
  // That read delivers at most `bytes` bytes and still answers kResultOk.
  void limitRead(int readIndex, Steinberg::int32 bytes) { mReadLimits[readIndex] = bytes; }
  // Every read delivers, and every write keeps, at most `bytes` bytes a call,
  // reporting the count and answering kResultOk, as streams over pipes or
  // sockets may.
  void limitEveryRead(Steinberg::int32 bytes) { mReadsPerCall = bytes; }
  void limitEveryWrite(Steinberg::int32 bytes) { mWritesPerCall = bytes; }
  // Keeps at most `bytes` bytes in all; a write beyond them keeps what fits,
  // reports that count and answers kResultOk, as a full medium may.
  void setCapacity(Steinberg::int64 bytes) { mCapacity = bytes; }
  // What a read answers when it finds the stream at its end and delivers
  // nothing: kResultOk as most host streams do, or a failure.
  void setResultAtEnd(Steinberg::tresult result) { mResultAtEnd = result; }

  const std::vector<std::uint8_t>& bytes() const { return mBytes; }
  Steinberg::int64 position() const { return mPosition; }
  const std::vector<Call>& calls() const { return mCalls; }
  std::vector<Call> callsOf(CallKind kind) const;
  void rewind() { mPosition = 0; }

private:
  std::vector<std::uint8_t> mBytes;
  Steinberg::int64 mPosition = 0;
  std::vector<Call> mCalls;
  std::map<int, bool> mFailedReads;
  std::map<int, bool> mFailedWrites;
  std::map<int, Steinberg::int32> mReadLimits;
  Steinberg::tresult mResultAtEnd = Steinberg::kResultOk;
  Steinberg::int32 mReadsPerCall = -1;  // -1: no limit
  Steinberg::int32 mWritesPerCall = -1;
  Steinberg::int64 mCapacity = -1;
  int mReads = 0;
  int mWrites = 0;
};

}  // namespace testhost
