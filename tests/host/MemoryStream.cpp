/*
 * Copies bytes between a caller's buffer and a byte vector at one position that reads and writes
 * share, applying planned faults on the way. Each read or write takes its call index, checks the
 * switches set beforehand, trims the byte count, copies, advances the position and logs a Call.
 * Seeks and tells are logged too, the size methods are not. Reading back what was just written
 * needs a rewind or seek first.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace testhost {

using namespace Steinberg;

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
  // The index advances for failed and rejected calls too, so a switch set for read 2 hits the
  // third call whatever the first two did.
  const int index = mReads++;
  Call call {CallKind::read, mPosition, numBytes, 0, numBytesRead != nullptr, kResultOk};

  if (mFailedReads.count(index))
    call.result = kResultFalse;
  else if (numBytes < 0 || (numBytes > 0 && !buffer))
    call.result = kInvalidArgument;
  else
  {
    // seek accepts a target beyond the end, which would make this difference negative; the clamp
    // turns it into zero bytes available.
    const int64 available = std::max<int64>(0, static_cast<int64>(mBytes.size()) - mPosition);
    int64 count = std::min<int64>(numBytes, available);
    if (auto limit = mReadLimits.find(index); limit != mReadLimits.end())
      count = std::min<int64>(count, std::max<int32>(0, limit->second));
    if (mReadsPerCall >= 0)
      count = std::min<int64>(count, mReadsPerCall);
    if (count > 0)
      std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(count));
    mPosition += count;
    call.moved = static_cast<int32>(count);
    // A read cut to nothing by a limit while bytes remain still answers kResultOk.
    if (count == 0 && numBytes > 0 && available == 0)
      call.result = mResultAtEnd;
  }

  if (numBytesRead)
    *numBytesRead = call.moved;
  mCalls.push_back(call);
  return call.result;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
  const int index = mWrites++;
  Call call {CallKind::write, mPosition, numBytes, 0, numBytesWritten != nullptr, kResultOk};

  if (mFailedWrites.count(index))
    call.result = kResultFalse;
  else if (numBytes < 0 || (numBytes > 0 && !buffer))
    call.result = kInvalidArgument;
  else if (numBytes > 0)
  {
    int64 count = numBytes;
    if (mWritesPerCall >= 0)
      count = std::min<int64>(count, mWritesPerCall);
    if (mCapacity >= 0)
      count = std::min<int64>(count, std::max<int64>(0, mCapacity - mPosition));
    // Growing the vector fills a gap left by an earlier seek with zeros; a write within the
    // existing bytes keeps the size.
    const auto end = static_cast<size_t>(mPosition + count);
    if (mBytes.size() < end)
      mBytes.resize(end);
    if (count > 0)
      std::memcpy(mBytes.data() + mPosition, buffer, static_cast<size_t>(count));
    mPosition += count;
    call.moved = static_cast<int32>(count);
  }

  if (numBytesWritten)
    *numBytesWritten = call.moved;
  mCalls.push_back(call);
  return call.result;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
  Call call {CallKind::seek, mPosition, 0, 0, result != nullptr, kResultOk};
  // An unknown mode leaves -1 here and so fails the same check as a target before the start.
  int64 target = -1;
  switch (mode)
  {
  case kIBSeekSet: target = pos; break;
  case kIBSeekCur: target = mPosition + pos; break;
  case kIBSeekEnd: target = static_cast<int64>(mBytes.size()) + pos; break;
  default: break;
  }
  if (target < 0)
    call.result = kInvalidArgument;
  else
    mPosition = target;
  if (result)
    *result = mPosition;
  mCalls.push_back(call);
  return call.result;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
  mCalls.push_back(Call {CallKind::tell, mPosition, 0, 0, pos != nullptr, pos ? kResultOk : kInvalidArgument});
  if (!pos)
    return kInvalidArgument;
  *pos = mPosition;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize(int64& size)
{
  size = static_cast<int64>(mBytes.size());
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize(int64 size)
{
  if (size < 0)
    return kInvalidArgument;
  mBytes.resize(static_cast<size_t>(size));
  // Shrinking below the position pulls it back to the new end: from 6 with size 4 it becomes 4.
  mPosition = std::min(mPosition, size);
  return kResultOk;
}

std::vector<MemoryStream::Call> MemoryStream::callsOf(CallKind kind) const
{
  std::vector<Call> result;
  for (const Call& call : mCalls)
    if (call.kind == kind)
      result.push_back(call);
  return result;
}

}  // namespace testhost
