// The floating-point mode of the calling thread, as the tests set and read it:
// the MXCSR of x86-64, written here with the tests' own instructions rather
// than the plug-in's guard. A test puts the thread into a host's mode (with or
// without flush-to-zero and denormals-are-zero), calls the plug-in, and looks
// at what the thread has afterwards; the model of the plug-in's sound runs
// under BlockFloatMode, the mode in which the plug-in computes a block.
//
// The mode changes are compiler barriers for memory: the work between them
// must read its inputs from memory and write its results there, which holds
// for calls into the plug-in and loops over sample buffers.
#pragma once

namespace testsupport {

#if defined(__x86_64__)
constexpr bool kHasFloatMode = true;
#else
constexpr bool kHasFloatMode = false;
#endif

constexpr unsigned kFlushToZeroBit = 0x8000;       // FTZ
constexpr unsigned kDenormalsAreZeroBit = 0x0040;  // DAZ
constexpr unsigned kFlushBothBits = kFlushToZeroBit | kDenormalsAreZeroBit;
constexpr unsigned kExceptionFlagBits = 0x003F;    // sticky: invalid ... precision
constexpr unsigned kRoundTowardZeroBits = 0x6000;
constexpr unsigned kInvalidFlagBit = 0x0001;
constexpr unsigned kUnderflowFlagBit = 0x0010;

inline unsigned ReadFloatMode()
{
  unsigned value = 0;
#if defined(__x86_64__)
  asm volatile("stmxcsr %0" : "=m"(value) : : "memory");
#endif
  return value;
}

inline void WriteFloatMode(unsigned value)
{
#if defined(__x86_64__)
  asm volatile("ldmxcsr %0" : : "m"(value) : "memory");
#else
  (void)value;
#endif
}

// The mode without the sticky exception flags.
inline unsigned ControlBits(unsigned mxcsr)
{
  return mxcsr & ~kExceptionFlagBits;
}

// The thread's MXCSR with the given control bits set and cleared and the
// exception flags cleared, until the end of the scope; then the thread gets
// back its whole MXCSR as it was.
class ScopedFloatMode
{
public:
  explicit ScopedFloatMode(unsigned set, unsigned clear = 0) : mBefore(ReadFloatMode())
  {
    WriteFloatMode(((mBefore | set) & ~clear) & ~kExceptionFlagBits);
  }
  ~ScopedFloatMode() { Restore(); }
  ScopedFloatMode(const ScopedFloatMode&) = delete;
  ScopedFloatMode& operator=(const ScopedFloatMode&) = delete;

  // The thread's mode back before the end of the scope.
  void Restore()
  {
    if (mActive) WriteFloatMode(mBefore);
    mActive = false;
  }

private:
  unsigned mBefore;
  bool mActive = true;
};

// The mode in which the plug-in computes a block: flush-to-zero and
// denormals-are-zero on, everything else as the caller has it.
class BlockFloatMode : public ScopedFloatMode
{
public:
  BlockFloatMode() : ScopedFloatMode(kFlushBothBits) {}
};

// A host's modes: flush-to-zero and denormals-are-zero both off, both on,
// one of them, and both off with rounding toward zero.
struct CallerMode
{
  const char* name;
  unsigned set;
  unsigned clear;
};
inline constexpr CallerMode kCallerModes[] = {
  {"plain", 0, kFlushBothBits},
  {"flushing", kFlushBothBits, 0},
  {"ftzOnly", kFlushToZeroBit, kDenormalsAreZeroBit},
  {"dazOnly", kDenormalsAreZeroBit, kFlushToZeroBit},
  {"roundTowardZero", kRoundTowardZeroBits, kFlushBothBits},
};

} // namespace testsupport
