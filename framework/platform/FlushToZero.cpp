#include "framework/platform/FlushToZero.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <pmmintrin.h>  // _MM_DENORMALS_ZERO_ON
#include <xmmintrin.h>  // _mm_getcsr, _mm_setcsr, _MM_FLUSH_ZERO_ON, _MM_EXCEPT_MASK

namespace {

constexpr unsigned kFlushToZero = 0x8000;       // FTZ, bit 15
constexpr unsigned kDenormalsAreZero = 0x0040;  // DAZ, bit 6
// Bits 0 to 5: invalid, denormal, divide-by-zero, overflow, underflow and
// precision, each set when its exception happens and left set until someone
// clears it. All other bits are the mode: DAZ, the exception masks (7 to 12),
// the rounding (13, 14) and FTZ.
constexpr unsigned kExceptionFlags = 0x003F;
static_assert(kFlushToZero == _MM_FLUSH_ZERO_ON && kDenormalsAreZero == _MM_DENORMALS_ZERO_ON &&
              kExceptionFlags == _MM_EXCEPT_MASK);

// Loads and stores of the guarded work stay on their side of the mode change,
// also where the guard is inlined.
inline void CompilerBarrier()
{
  asm volatile("" ::: "memory");
}

} // namespace

ScopedFlushToZero::ScopedFlushToZero() noexcept : mCallerMode(_mm_getcsr())
{
  const unsigned mode = mCallerMode | kFlushToZero | kDenormalsAreZero;
  // A host whose audio thread runs in this mode already costs no write.
  if (mode != mCallerMode) _mm_setcsr(mode);
  CompilerBarrier();
}

// What comes back is the caller's mode, every control bit as it was: FTZ and
// DAZ, and with them the masks and the rounding, which the work leaves alone
// anyway. The exception flags are not part of the mode: they change no result
// but record what happened since the caller last cleared them. They stay as
// the work leaves them, the caller's own plus those the block raised, exactly
// as they would stand without the guard; putting the saved flags back would
// hide from a host that reads them what its plug-in did (an invalid operation,
// say). Only which flags the arithmetic raises follows the mode: a subnormal
// operand raises no denormal flag here, a flushed result raises underflow and
// precision.
ScopedFlushToZero::~ScopedFlushToZero() noexcept
{
  CompilerBarrier();
  const unsigned now = _mm_getcsr();
  const unsigned restored = (mCallerMode & ~kExceptionFlags) | (now & kExceptionFlags);
  if (restored != now) _mm_setcsr(restored);
}

#else

// No such mode is set on this processor: the work runs in the caller's mode.
ScopedFlushToZero::ScopedFlushToZero() noexcept {}
ScopedFlushToZero::~ScopedFlushToZero() noexcept {}

#endif
