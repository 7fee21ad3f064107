// The base of every plug-in instance: identity, parameters, presets, the legal
// channel pairs and channel records, bus labels, the attached editor, the
// processing settings and the instance mutex, with the virtual hooks through
// which the core calls the effect and reaches the host.
#pragma once

#include <mutex>
#include <vector>

#include "framework/core/Param.h"
#include "framework/core/PluginTypes.h"
#include "framework/platform/Containers.h"
#include "framework/platform/RecursiveMutex.h"
#include "framework/platform/RelaxedAtomic.h"

class Editor;

class PluginBase
{
public:
  // A legal combination of input and output channel counts.
  struct ChannelIO
  {
    int mIn;
    int mOut;
  };

  struct InChannel
  {
    bool mIsConnected = false;
    double** mSlot = nullptr;      // this channel's entry of the input pointer array
    TypedBuf<double> mScratch;     // block-size samples
    TextBuf mChannelLabel;
  };

  struct OutChannel
  {
    bool mIsConnected = false;
    double** mSlot = nullptr;      // this channel's entry of the output pointer array
    float* mFloatDest = nullptr;   // host's 32-bit buffer of the current block
    TypedBuf<double> mScratch;
    TextBuf mChannelLabel;
  };

  // Delay line that keeps a pass-through aligned with a reported latency.
  struct LatencyDelay
  {
    int mNIn = 0;
    int mNOut = 0;
    int mDelay = 0;
    int mWritePos = 0;
    TypedBuf<double> mBuffer;      // mNIn x mDelay samples
  };

  PluginBase(int nParams, const char* channelIOStr, int nPresets,
             const char* effectName, const char* productName, const char* mfrName,
             int vendorVersion, int uniqueID, int mfrID, int latency,
             bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, PluginApi plugAPI);
  virtual ~PluginBase();

  PluginBase(const PluginBase&) = delete;
  PluginBase& operator=(const PluginBase&) = delete;

  // Effect hooks.
  virtual void Reset();
  virtual void OnParamChange(int paramIdx);
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  virtual void OnEditorOpen() {}
  virtual void OnEditorClose() {}
  virtual void OnIdle() {}
  virtual void OnActivate(bool active);
  virtual void ProcessMidi(MidiMessage* msg);
  virtual void ProcessSysEx(SysExMessage*) {}
  virtual bool MidiNoteName(int noteNumber, char* name);
  virtual bool WriteState(ByteBuffer* chunk);
  virtual int ReadState(ByteBuffer* chunk, int startPos);
  virtual bool CompareState(const unsigned char* incomingState, int startPos);
  virtual void OnWindowResize() {}
  virtual bool HostRequestingAboutBox() { return false; }
  virtual void OnHostIdentified() {}

  // Host hooks; the binding supplies the host side.
  virtual void PopupHostContextMenuForParam(int, int, int) {}
  virtual void SetParameterFromEditor(int idx, double normalizedValue);
  virtual void BeginHostEdit(int idx) = 0;
  virtual void PerformHostEdit(int idx, double normalizedValue) = 0;
  virtual void EndHostEdit(int idx) = 0;
  virtual void NotifyHostOfProgramChange() = 0;
  virtual bool IsRenderingOffline() { return false; }
  virtual int GetSamplePos() = 0;
  virtual double GetTempo() = 0;
  virtual void GetTimeSig(int* numerator, int* denominator) = 0;
  virtual void GetTime(TimeInfo* timeInfo) = 0;
  virtual HostKind GetHost() { return mHost; }
  virtual PluginApi GetAPI() { return mAPI; }
  virtual void ResizeEditor(int w, int h) = 0;
  virtual void HostSpecificInit() {}
  virtual void AttachEditor(Editor* editor);
  virtual void SetLatency(int samples);
  virtual bool SendMidi(MidiMessage* msg) = 0;
  virtual bool SendSysEx(SysExMessage*) { return false; }
  virtual void RefreshParamControls();
  virtual void DirtyCompareState() {}
  virtual void OnPresetsChanged() {}
  virtual void SetBlockSize(int blockSize);

  // Channel configuration.
  bool IsLegalIO(int nIn, int nOut) const;
  void SetInputBusLabel(int idx, const char* label);
  void SetOutputBusLabel(int idx, const char* label);

  // Parameters.
  Param* ParamAt(int idx) const { return mParams.Get(idx); }
  int ParamCount() const { return mParams.GetSize(); }

  // Presets and the parameter chunk.
  int PresetCount() const { return mPresets.GetSize(); }
  int CurrentPresetIdx() const { return mCurrentPresetIdx; }
  const Preset* PresetAt(int idx) const { return mPresets.Get(idx); }
  bool WriteParams(ByteBuffer* chunk);
  int ReadParams(ByteBuffer* chunk, int startPos);
  void MakeDefaultPreset(const char* name, int nPresets);
  bool RestorePreset(int idx);

  // Processing settings and dispatch (called by the binding under the instance mutex).
  double CurrentSampleRate() const { return mSampleRate; }
  int BlockSize() const { return mBlockSize; }
  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  void SetInputChannelConnections(int first, int count, bool connected);
  void SetOutputChannelConnections(int first, int count, bool connected);
  void AttachInputBuffers(int first, int count, double** buffers, int nFrames);
  void AttachInputBuffers(int first, int count, float** buffers, int nFrames);
  void AttachOutputBuffers(int first, int count, double** buffers);
  void AttachOutputBuffers(int first, int count, float** buffers);
  void PassThroughBuffers(double sampleType, int nFrames);
  void PassThroughBuffers(float sampleType, int nFrames);
  void ProcessBuffers(double sampleType, int nFrames);
  void ProcessBuffers(float sampleType, int nFrames);

  Editor* GetEditor() const { return mEditor; }

  // Scoped lock of this instance's mutex. Host notices queued while a thread
  // holds it go out when that thread's outermost lock is released, after the
  // mutex is: no host callback ever runs under the instance mutex, so the
  // audio thread never waits for one. The releasing thread delivers the
  // queue's notices one at a time, first in first out, until it is empty.
  // While a delivery runs, every other release leaves its notices queued
  // behind the others for it: a lock taken and released inside one of its
  // host callbacks (a host that runs its event loop there), and a lock of
  // another thread, so the audio thread never delivers a notice.
  // The mutex is reached only through it, so that every lock counts.
  class InstanceLock
  {
  public:
    explicit InstanceLock(PluginBase* plug);
    // Takes the lock only when no other thread holds it; OwnsLock tells.
    InstanceLock(PluginBase* plug, std::try_to_lock_t);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool OwnsLock() const { return mPlug != nullptr; }

  private:
    PluginBase* mPlug;  // null when a try found the lock taken
  };

  // An edit notice for the host, made once the instance mutex is released.
  struct HostNotice
  {
    enum Kind { kBeginEdit, kPerformEdit, kEndEdit };
    Kind mKind;
    int mParamIdx;
    double mNormalizedValue;
  };
  // Queues a notice for delivery through DeliverHostNotice when the calling
  // thread's outermost instance lock is released (at once when it holds none).
  void QueueHostNotice(const HostNotice& notice);

protected:
  // Delivers one queued notice; no lock of the instance is held.
  virtual void DeliverHostNotice(const HostNotice&) {}

  void OnParamsRestored();
  // Frees everything the instance owns, in destruction order; also undoes a
  // constructor that ran out of memory half-way.
  void ReleaseOwned();
  static Preset* NextUninitializedPreset(PtrList<Preset>* presets);
  void CreateLatencyDelay(int nIn, int nOut, int delay);
  // Narrows each connected output's scratch into its host 32-bit buffer.
  void CastOutputsToFloat(int nFrames);
  // Scratch frames a block may write: what a channel that goes silent must
  // clear. The rest of every scratch buffer still reads zero untouched.
  void NoteScratchFrames(int nFrames);

  PtrList<ChannelIO> mChannelIO;
  char mEffectName[128] = {};
  char mProductName[128] = {};
  char mMfrName[128] = {};
  int mUniqueID;
  int mMfrID;
  int mVersion;
  PluginApi mAPI;
  HostKind mHost = kHostNone;
  int mHostVersion = 0;
  bool mDoesChunks;
  bool mIsInst;
  bool mDoesMIDI;
  RelaxedAtomic<bool> mIsBypassed = false;  // the host reads it from any thread
  int mCurrentPresetIdx = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mScratchFramesUsed = 0;  // the most frames a block has reached since SetBlockSize
  int mLatency;
  int mTailSize = 0;
  LatencyDelay* mDelay = nullptr;
  PtrList<const char> mParamGroups;
  Editor* mEditor = nullptr;
  PtrList<Param> mParams;
  PtrList<Preset> mPresets;
  TypedBuf<double*> mInData;
  TypedBuf<double*> mOutData;
  PtrList<InChannel> mInChannels;
  PtrList<OutChannel> mOutChannels;
  PtrList<TextBuf> mInputBusLabels;
  PtrList<TextBuf> mOutputBusLabels;

private:
  // Takes the queued notices one at a time, first in first out, and delivers
  // each with no lock held, until the queue is empty; then the delivery ends.
  void DeliverQueuedHostNotices();

  // The instance mutex and what it guards of the lock itself. A raw lock of
  // the mutex would skip the depth count, and with it the delivery of the
  // notices queued under it.
  RecursiveMutex mMutex;
  int mLockDepth = 0;                    // of the thread holding mMutex
  std::vector<HostNotice> mHostNotices;  // queued under mMutex, delivered from mNextNotice on
  size_t mNextNotice = 0;                // the first notice not yet taken for delivery
  bool mDelivering = false;              // a thread is delivering the queue (under mMutex)
};
