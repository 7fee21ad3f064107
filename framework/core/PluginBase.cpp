#include "framework/core/PluginBase.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/editor/Editor.h"

namespace {

// Appends an entry the list is to own; when the list cannot grow the entry is
// deleted and the failure reaches the constructor's cleanup as bad_alloc.
template <class T>
void AddOwned(PtrList<T>& list, T* item)
{
  if (!list.Add(item))
  {
    delete item;
    throw std::bad_alloc();
  }
}

void CopyName(char* dst, size_t size, const char* src)
{
  std::snprintf(dst, size, "%s", src ? src : "");
}

// Replaces the label at idx, or inserts it there (appends past the end). The
// old label goes only once the new one exists, so running out of memory
// leaves the list as it was.
void PutBusLabel(PtrList<TextBuf>& labels, int idx, const char* text)
{
  TextBuf* label = new (std::nothrow) TextBuf();
  if (!label) return;
  if (!label->Set(text))
  {
    delete label;
    return;
  }
  if (labels.Get(idx)) labels.Delete(idx, true);
  if (!labels.Insert(idx, label)) delete label;
}

// Sizes the delay line to delay samples per input, zeroed. A line that cannot
// be sized holds nothing, and the pass-through then copies instead.
void SizeLatencyDelay(PluginBase::LatencyDelay& line, int delay)
{
  line.mWritePos = 0;
  const long long total = static_cast<long long>(delay) * line.mNIn;
  if (delay > 0 && total > 0 && total <= 0x7fffffff && line.mBuffer.Resize(static_cast<int>(total)))
  {
    line.mDelay = delay;
    line.mBuffer.Zero();
  }
  else
  {
    line.mDelay = 0;
    line.mBuffer.Release();
  }
}

} // namespace

PluginBase::PluginBase(int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* mfrName,
                       int vendorVersion, int uniqueID, int mfrID, int latency,
                       bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, PluginApi plugAPI)
  : mUniqueID(uniqueID),
    mMfrID(mfrID),
    mVersion(vendorVersion),
    mAPI(plugAPI),
    mDoesChunks(plugDoesChunks),
    mIsInst(plugIsInst),
    mDoesMIDI(plugDoesMidi),
    mLatency(latency)
{
  try
  {
    for (int i = 0; i < nParams; ++i) AddOwned(mParams, new Param());
    for (int i = 0; i < nPresets; ++i) AddOwned(mPresets, new Preset());

    CopyName(mEffectName, sizeof(mEffectName), effectName);
    CopyName(mProductName, sizeof(mProductName), productName);
    CopyName(mMfrName, sizeof(mMfrName), mfrName);

    // "%d-%d" pairs, each read from just past the previous blank; the channel
    // counts are the largest listed on each side.
    int nIn = 0, nOut = 0;
    for (const char* pos = channelIOStr; pos;)
    {
      int in = 0, out = 0;
      std::sscanf(pos, "%d-%d", &in, &out);
      AddOwned(mChannelIO, new ChannelIO{in, out});
      if (in > nIn) nIn = in;
      if (out > nOut) nOut = out;
      pos = std::strchr(pos, ' ');
      if (pos) ++pos;
    }

    if (!mInData.Resize(nIn) || !mOutData.Resize(nOut)) throw std::bad_alloc();

    for (int i = 0; i < nIn; ++i)
    {
      InChannel* channel = new InChannel();
      channel->mSlot = mInData.Get() + i;
      AddOwned(mInChannels, channel);
    }
    for (int i = 0; i < nOut; ++i)
    {
      OutChannel* channel = new OutChannel();
      channel->mSlot = mOutData.Get() + i;
      AddOwned(mOutChannels, channel);
    }
  }
  catch (...)
  {
    // The destructor does not run for a constructor that throws.
    ReleaseOwned();
    throw;
  }
}

PluginBase::~PluginBase()
{
  ReleaseOwned();
}

void PluginBase::ReleaseOwned()
{
  // The editor goes first: closing its view may still read the parameters.
  if (mEditor)
  {
    delete mEditor;
    mEditor = nullptr;
  }
  mParams.Empty(true);
  mPresets.Empty(true);
  mInChannels.Empty(true);
  mOutChannels.Empty(true);
  mChannelIO.Empty(true);
  mInputBusLabels.Empty(true);
  mOutputBusLabels.Empty(true);
  if (mDelay)
  {
    delete mDelay;
    mDelay = nullptr;
  }
  mParamGroups.Empty(false);
  mInData.Release();
  mOutData.Release();
}

PluginBase::InstanceLock::InstanceLock(PluginBase* plug) : mPlug(plug)
{
  mPlug->mMutex.Lock();
  ++mPlug->mLockDepth;
}

PluginBase::InstanceLock::InstanceLock(PluginBase* plug, std::try_to_lock_t)
  : mPlug(plug->mMutex.TryLock() ? plug : nullptr)
{
  if (mPlug) ++mPlug->mLockDepth;
}

PluginBase::InstanceLock::~InstanceLock()
{
  PluginBase* plug = mPlug;
  if (!plug) return;
  // The outermost release delivers, unless a delivery is already running: on
  // this thread further out (a host callback led here), or on another thread,
  // which takes these notices too, after those queued before them.
  const bool deliver =
    --plug->mLockDepth == 0 && !plug->mDelivering && plug->mNextNotice < plug->mHostNotices.size();
  if (deliver) plug->mDelivering = true;
  plug->mMutex.Unlock();
  if (deliver) plug->DeliverQueuedHostNotices();
}

void PluginBase::DeliverQueuedHostNotices()
{
  for (;;)
  {
    HostNotice notice{};
    mMutex.Lock();
    if (mNextNotice >= mHostNotices.size())
    {
      // All taken: the storage stays for the next notices.
      mHostNotices.clear();
      mNextNotice = 0;
      mDelivering = false;
      mMutex.Unlock();
      return;
    }
    notice = mHostNotices[mNextNotice++];
    mMutex.Unlock();
    DeliverHostNotice(notice);
  }
}

void PluginBase::QueueHostNotice(const HostNotice& notice)
{
  InstanceLock lock(this);
  try
  {
    mHostNotices.push_back(notice);
  }
  catch (const std::bad_alloc&)
  {
    // Out of memory the host misses this notice; the edit itself is made.
  }
}

bool PluginBase::IsLegalIO(int nIn, int nOut) const
{
  const int n = mChannelIO.GetSize();
  if (n == 0) return false;
  if (nIn < 0 && nOut < 0) return true;
  for (int i = 0; i < n; ++i)
  {
    const ChannelIO* pair = mChannelIO.Get(i);
    if (nIn < 0)
    {
      if (pair->mOut == nOut) return true;
    }
    else if (nOut < 0)
    {
      if (pair->mIn == nIn) return true;
    }
    else if (pair->mIn == nIn && pair->mOut == nOut)
    {
      return true;
    }
  }
  return false;
}

void PluginBase::SetInputBusLabel(int idx, const char* label)
{
  if ((idx != 0 && idx != 1) || !label) return;
  PutBusLabel(mInputBusLabels, idx, label);
}

void PluginBase::SetOutputBusLabel(int idx, const char* label)
{
  if (idx < 0 || !label) return;
  PutBusLabel(mOutputBusLabels, idx, label);
}

void PluginBase::Reset()
{
  InstanceLock lock(this);
}

void PluginBase::OnParamChange(int)
{
  InstanceLock lock(this);
}

void PluginBase::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  if (nFrames <= 0 || !outputs) return;
  const size_t bytes = static_cast<size_t>(nFrames) * sizeof(double);
  const int nIn = NInChannels();
  for (int i = 0; i < NOutChannels(); ++i)
  {
    double* out = outputs[i];
    if (!out) continue;
    const double* in = (inputs && i < nIn) ? inputs[i] : nullptr;
    if (in)
    {
      if (in != out) std::memmove(out, in, bytes);
    }
    else
    {
      std::memset(out, 0, bytes);
    }
  }
}

void PluginBase::OnActivate(bool)
{
  InstanceLock lock(this);
}

void PluginBase::ProcessMidi(MidiMessage* msg)
{
  SendMidi(msg);
}

bool PluginBase::MidiNoteName(int, char* name)
{
  if (name) name[0] = '\0';
  return false;
}

bool PluginBase::WriteState(ByteBuffer* chunk)
{
  return WriteParams(chunk);
}

int PluginBase::ReadState(ByteBuffer* chunk, int startPos)
{
  return ReadParams(chunk, startPos);
}

bool PluginBase::CompareState(const unsigned char* incomingState, int startPos)
{
  if (!incomingState || startPos < 0) return false;
  const unsigned char* stored = incomingState + startPos;
  for (int i = 0; i < ParamCount(); ++i)
  {
    const double value = mParams.Get(i)->PlainValue();
    if (std::memcmp(&value, stored + static_cast<size_t>(i) * sizeof(double), sizeof(double)) != 0)
      return false;
  }
  return true;
}

void PluginBase::SetParameterFromEditor(int idx, double normalizedValue)
{
  InstanceLock lock(this);
  Param* param = mParams.Get(idx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  // The host records the value as the control sent it, not the rounded one.
  PerformHostEdit(idx, normalizedValue);
  OnParamChange(idx);
}

void PluginBase::AttachEditor(Editor* editor)
{
  if (!editor) return;
  InstanceLock lock(this);
  for (int i = 0; i < ParamCount(); ++i)
    editor->SetParameterFromInstance(i, mParams.Get(i)->GetNormalized(), true);
  editor->PrepareSurface();
  mEditor = editor;
}

void PluginBase::RefreshParamControls()
{
  if (!mEditor) return;
  for (int i = 0; i < ParamCount(); ++i)
    mEditor->SetParameterFromInstance(i, mParams.Get(i)->PlainValue(), false);
}

void PluginBase::SetLatency(int samples)
{
  mLatency = samples;
  if (mDelay) SizeLatencyDelay(*mDelay, samples);
}

void PluginBase::CreateLatencyDelay(int nIn, int nOut, int delay)
{
  delete mDelay;
  mDelay = new (std::nothrow) LatencyDelay();
  if (!mDelay) return;
  mDelay->mNIn = nIn > 0 ? nIn : 0;
  mDelay->mNOut = nOut > 0 ? nOut : 0;
  SizeLatencyDelay(*mDelay, delay);
}
