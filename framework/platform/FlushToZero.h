// The floating-point mode of the audio work: flush-to-zero and
// denormals-are-zero, from construction to the end of the enclosing scope.
//
// With both set, a result too small for a normal number (below 2.2e-308 in
// 64 bits, 1.2e-38 in 32 bits) becomes a zero of its sign, and a subnormal
// operand counts as that zero; every operation on normal numbers gives the
// same bits as without. Subnormal arithmetic is slow on x86, and whether a
// host's audio thread already has these bits set decides whether a decaying
// tail ends in zeros or in subnormal values; running every block in one mode
// makes the cost and the bits the same in every host.
//
// On x86-64 the guard sets the MXCSR's FTZ (bit 15) and DAZ (bit 6) bits, which
// every x86-64 processor has. On other processors it changes nothing (and
// kSetsMode is false there): the work then runs in the caller's mode.
//
// The mode change orders the memory accesses around it (the guard's calls are
// compiler barriers), not arithmetic that stays in registers: keep the guarded
// work in function calls that read their inputs from memory and write their
// results to memory, as a block does.
#pragma once

class ScopedFlushToZero
{
public:
  ScopedFlushToZero() noexcept;
  ~ScopedFlushToZero() noexcept;
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

#if defined(__x86_64__) || defined(_M_X64)
  static constexpr bool kSetsMode = true;
#else
  static constexpr bool kSetsMode = false;
#endif

private:
  [[maybe_unused]] unsigned mCallerMode = 0;  // the MXCSR as the guard found it
};
