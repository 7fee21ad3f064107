// Plain types shared by the plug-in core: the byte buffer of state chunks,
// preset slots, the value the factory hands every constructor, and the small
// records of roads this plug-in never takes (MIDI, transport).
#pragma once

#include <cstring>

#include "framework/platform/Containers.h"

// A four-character code as a 32-bit integer, first character in the most
// significant byte: FourCC("Crv1").
constexpr int FourCC(const char (&code)[5])
{
  return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(code[0])) << 24) |
                          (static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(code[2])) << 8) |
                          static_cast<unsigned>(static_cast<unsigned char>(code[3])));
}

// Programming interface an instance is bound to.
enum PluginApi { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAU = 2, kAPIAAX = 3 };

// Host identification; nothing in this system identifies the host.
enum HostKind { kHostNone = -1, kHostUnknown = 0 };

// Handed from the factory glue to every plug-in constructor; carries nothing.
struct InstanceInfo
{
};

// Growable byte buffer; values go in and come out in native byte order.
class ByteBuffer
{
public:
  int Size() const { return mBytes.GetSize(); }
  unsigned char* GetBytes() { return mBytes.Get(); }
  const unsigned char* GetBytes() const { return mBytes.Get(); }
  bool Resize(int n) { return mBytes.Resize(n); }

  // Appends n bytes; false (nothing appended) when the buffer cannot grow.
  bool PutBytes(const void* src, int n) { return mBytes.Append(static_cast<const unsigned char*>(src), n); }

  template <class T>
  bool Put(const T* value) { return PutBytes(value, static_cast<int>(sizeof(T))); }

  // Reads a value at byte position pos; the position after it, or -1 when the
  // buffer holds too few bytes (the value is then untouched).
  template <class T>
  int Get(T* value, int pos) const
  {
    const int n = static_cast<int>(sizeof(T));
    if (pos < 0 || pos > Size() - n) return -1;
    std::memcpy(value, mBytes.Get() + pos, sizeof(T));
    return pos + n;
  }

private:
  TypedBuf<unsigned char> mBytes;
};

// One preset slot: initialised flag, a name and the captured parameter chunk.
struct Preset
{
  bool mInitialized = false;
  char mName[256] = "empty";
  ByteBuffer mChunk;
};

struct MidiMessage
{
  int mOffset = 0;
  unsigned char mStatus = 0, mData1 = 0, mData2 = 0;
};

struct SysExMessage
{
  int mOffset = 0;
  const unsigned char* mData = nullptr;
  int mSize = 0;
};

struct TimeInfo
{
  double mTempo = 120.0;
  double mSamplePos = -1.0;
  double mPPQPos = -1.0;
  double mLastBar = -1.0;
  double mCycleStartPos = -1.0;
  double mCycleEndPos = -1.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
};
