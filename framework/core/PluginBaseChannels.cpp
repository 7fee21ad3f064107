// Channel buffers and the per-block dispatch. Everything here but SetBlockSize
// runs on the audio thread under the caller's instance lock: it only moves
// pointers and samples, and allocates nothing.
#include <cstring>
#include <new>
#include <vector>

#include "framework/core/PluginBase.h"

namespace {

// End of the range [first, first + count) cut at the list's size; the range
// is empty when the end is not above first.
int RangeEnd(int first, int count, int size)
{
  if (first < 0 || count <= 0 || first >= size) return first;
  return count < size - first ? first + count : size;
}

void ZeroSamples(double* dst, int nFrames)
{
  if (dst && nFrames > 0) std::memset(dst, 0, static_cast<size_t>(nFrames) * sizeof(double));
}

} // namespace

void PluginBase::SetInputChannelConnections(int first, int count, bool connected)
{
  const int end = RangeEnd(first, count, mInChannels.GetSize());
  for (int i = first; i < end; ++i)
  {
    InChannel* channel = mInChannels.Get(i);
    if (connected)
    {
      channel->mIsConnected = true;
      continue;
    }
    // A channel that loses its host buffer reads silence, not the last block.
    // Only the frames blocks have reached can hold anything else.
    if (channel->mIsConnected) ZeroSamples(channel->mScratch.Get(), mScratchFramesUsed);
    channel->mIsConnected = false;
    *channel->mSlot = channel->mScratch.Get();
  }
}

void PluginBase::SetOutputChannelConnections(int first, int count, bool connected)
{
  const int end = RangeEnd(first, count, mOutChannels.GetSize());
  for (int i = first; i < end; ++i)
  {
    OutChannel* channel = mOutChannels.Get(i);
    channel->mIsConnected = connected;
    if (!connected) *channel->mSlot = channel->mScratch.Get();
  }
}

void PluginBase::SetBlockSize(int blockSize)
{
  if (blockSize == mBlockSize) return;
  const int nIn = mInChannels.GetSize();
  const int nOut = mOutChannels.GetSize();

  // Every new buffer is made before any channel gives up its old one: when
  // memory runs out, the channels keep the buffers of the block size they had,
  // and the block size stays, so the caller sees the change did not happen.
  std::vector<TypedBuf<double>> fresh;
  try
  {
    fresh.resize(static_cast<size_t>(nIn + nOut));
  }
  catch (const std::bad_alloc&)
  {
    return;
  }
  for (TypedBuf<double>& buffer : fresh)
    if (!buffer.Resize(blockSize)) return;

  for (int i = 0; i < nIn; ++i) mInChannels.Get(i)->mScratch.Swap(fresh[static_cast<size_t>(i)]);
  for (int i = 0; i < nOut; ++i) mOutChannels.Get(i)->mScratch.Swap(fresh[static_cast<size_t>(nIn + i)]);
  mBlockSize = blockSize;
  mScratchFramesUsed = 0;
}

void PluginBase::AttachInputBuffers(int first, int count, double** buffers, int)
{
  const int end = RangeEnd(first, count, mInChannels.GetSize());
  int next = 0;
  for (int i = first; i < end; ++i)
  {
    InChannel* channel = mInChannels.Get(i);
    if (channel->mIsConnected) *channel->mSlot = buffers[next++];
  }
}

void PluginBase::AttachInputBuffers(int first, int count, float** buffers, int nFrames)
{
  NoteScratchFrames(nFrames);
  const int end = RangeEnd(first, count, mInChannels.GetSize());
  int next = 0;
  for (int i = first; i < end; ++i)
  {
    InChannel* channel = mInChannels.Get(i);
    if (!channel->mIsConnected) continue;
    const float* src = buffers[next++];
    double* dst = channel->mScratch.Get();
    for (int s = 0; s < nFrames; ++s) dst[s] = static_cast<double>(src[s]);
    *channel->mSlot = dst;
  }
}

void PluginBase::AttachOutputBuffers(int first, int count, double** buffers)
{
  const int end = RangeEnd(first, count, mOutChannels.GetSize());
  int next = 0;
  for (int i = first; i < end; ++i)
  {
    OutChannel* channel = mOutChannels.Get(i);
    if (channel->mIsConnected) *channel->mSlot = buffers[next++];
  }
}

void PluginBase::AttachOutputBuffers(int first, int count, float** buffers)
{
  const int end = RangeEnd(first, count, mOutChannels.GetSize());
  int next = 0;
  for (int i = first; i < end; ++i)
  {
    OutChannel* channel = mOutChannels.Get(i);
    if (!channel->mIsConnected) continue;
    *channel->mSlot = channel->mScratch.Get();
    channel->mFloatDest = buffers[next++];
  }
}

void PluginBase::PassThroughBuffers(double, int nFrames)
{
  if (nFrames <= 0) return;
  NoteScratchFrames(nFrames);
  double** in = mInData.Get();
  double** out = mOutData.Get();
  const int nIn = mInChannels.GetSize();
  const int nOut = mOutChannels.GetSize();

  LatencyDelay* line = mDelay;
  const bool delayed = mLatency != 0 && line && line->mDelay > 0 &&
                       line->mBuffer.GetSize() >= line->mNIn * line->mDelay;

  for (int i = 0; i < nOut; ++i)
  {
    double* dst = out[i];
    if (i >= nIn)
    {
      ZeroSamples(dst, nFrames);
      continue;
    }
    const double* src = in[i];
    if (delayed && i < line->mNIn)
    {
      // Each input runs through its own ring of mDelay samples; the sample is
      // read before the output is written, so in-place buffers work.
      double* ring = line->mBuffer.Get() + static_cast<size_t>(i) * static_cast<size_t>(line->mDelay);
      int pos = line->mWritePos;
      for (int s = 0; s < nFrames; ++s)
      {
        const double sample = src[s];
        dst[s] = ring[pos];
        ring[pos] = sample;
        if (++pos == line->mDelay) pos = 0;
      }
    }
    else if (dst != src)
    {
      std::memmove(dst, src, static_cast<size_t>(nFrames) * sizeof(double));
    }
  }
  if (delayed) line->mWritePos = static_cast<int>((line->mWritePos + static_cast<long long>(nFrames)) % line->mDelay);
}

void PluginBase::PassThroughBuffers(float, int nFrames)
{
  PassThroughBuffers(0.0, nFrames);
  CastOutputsToFloat(nFrames);
}

void PluginBase::ProcessBuffers(double, int nFrames)
{
  // The hook may write any of the block's frames of any entry.
  NoteScratchFrames(nFrames);
  ProcessBlock(mInData.Get(), mOutData.Get(), nFrames);
}

// Every scratch buffer holds mBlockSize samples, so the count never passes one.
void PluginBase::NoteScratchFrames(int nFrames)
{
  if (nFrames > mScratchFramesUsed) mScratchFramesUsed = nFrames < mBlockSize ? nFrames : mBlockSize;
}

void PluginBase::ProcessBuffers(float, int nFrames)
{
  ProcessBuffers(0.0, nFrames);
  CastOutputsToFloat(nFrames);
}

void PluginBase::CastOutputsToFloat(int nFrames)
{
  if (nFrames <= 0) return;
  for (int i = 0; i < mOutChannels.GetSize(); ++i)
  {
    OutChannel* channel = mOutChannels.Get(i);
    if (!channel->mIsConnected || !channel->mFloatDest) continue;
    const double* src = channel->mScratch.Get();
    float* dst = channel->mFloatDest;
    for (int s = 0; s < nFrames; ++s) dst[s] = static_cast<float>(src[s]);
  }
}
