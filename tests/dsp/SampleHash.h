// FNV-1a over the bytes of a run of samples: pins a long output sequence bit
// for bit in one number.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t HashSamples(const double* samples, int n)
{
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int i = 0; i < n; ++i)
  {
    unsigned char bytes[sizeof(double)];
    std::memcpy(bytes, &samples[i], sizeof bytes);
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  }
  return hash;
}
