// Rectangle blits between rasters.
//
// Pixel arithmetic, with s the source pixel, d the destination pixel, channels
// 0..255 and a the source alpha. The weight becomes an integer W = weight x 256
// rounded (256 for weights of 1.0 and above; weights of 0, below 0 or NaN blit
// nothing), and k = (a x W + 128) / 256 is the weighted source alpha, equal to a
// at full weight.
//
// kBlitCopy: at full weight d takes s whole, alpha included; below it every
//   channel, alpha included, becomes d + ((s - d) x W) / 256.
// kBlitSourceAlpha: k = 0 leaves d; k = 255 gives s's red, green and blue with
//   alpha 255; otherwise each of red, green and blue becomes
//   s + ((255 - k) x (d - s)) / 256 and alpha min(255, d.alpha + k).
// kBlitAdd: each of red, green and blue becomes min(255, d + (s x k) / 255),
//   alpha min(255, d.alpha + k).
// kBlitColorDodge: the dodged value is 255 where s = 255, else
//   min(255, (d x 255) / (255 - s)); each of red, green and blue becomes
//   d + ((dodged - d) x k) / 255, alpha min(255, d.alpha + k).
// Any other mode value blends as kBlitSourceAlpha.
// Divisions are C++ integer divisions (truncating toward zero).
#include "framework/platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
inline int Ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }

inline uint32_t Argb(int a, int r, int g, int b)
{
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

inline uint32_t MixCopy(uint32_t s, uint32_t d, int w)
{
  auto mix = [&](int shift) { return Ch(d, shift) + ((Ch(s, shift) - Ch(d, shift)) * w) / 256; };
  return Argb(mix(24), mix(16), mix(8), mix(0));
}

inline uint32_t SourceAlpha(uint32_t s, uint32_t d, int k)
{
  if (k == 0)
    return d;
  if (k == 255)
    return 0xff000000u | (s & 0x00ffffffu);
  auto over = [&](int shift) { return Ch(s, shift) + ((255 - k) * (Ch(d, shift) - Ch(s, shift))) / 256; };
  return Argb(std::min(255, Ch(d, 24) + k), over(16), over(8), over(0));
}

inline uint32_t Add(uint32_t s, uint32_t d, int k)
{
  if (k == 0)
    return d;
  auto add = [&](int shift) { return std::min(255, Ch(d, shift) + (Ch(s, shift) * k) / 255); };
  return Argb(std::min(255, Ch(d, 24) + k), add(16), add(8), add(0));
}

inline uint32_t ColorDodge(uint32_t s, uint32_t d, int k)
{
  if (k == 0)
    return d;
  auto dodge = [&](int shift)
  {
    const int sc = Ch(s, shift), dc = Ch(d, shift);
    const int dodged = sc == 255 ? 255 : std::min(255, (dc * 255) / (255 - sc));
    return dc + ((dodged - dc) * k) / 255;
  };
  return Argb(std::min(255, Ch(d, 24) + k), dodge(16), dodge(8), dodge(0));
}

inline int WeightedAlpha(uint32_t s, int w) { return (Ch(s, 24) * w + 128) / 256; }

// Blends one row of n pixels. step is +1 or -1: with -1 the row runs from its
// last pixel to its first, so an overlapping blit within one raster reads each
// source pixel before it is overwritten.
template <typename Op>
void BlendRow(uint32_t* d, const uint32_t* s, int n, int step, Op op)
{
  int i = step > 0 ? 0 : n - 1;
  for (int left = n; left > 0; --left, i += step)
    d[i] = op(s[i], d[i]);
}

// Clips one axis: the run starting at source position s and destination
// position d, n long, shrinks to where both lie inside [0, srcSize) and
// [0, dstSize). False when nothing is left. 64-bit so extreme offsets cannot
// overflow.
bool ClipAxis(long long& s, long long& d, long long& n, long long srcSize, long long dstSize)
{
  const long long skip = std::max({0ll, -s, -d});
  s += skip;
  d += skip;
  n -= skip;
  n = std::min({n, srcSize - s, dstSize - d});
  return n > 0;
}
}  // namespace

void Blit(Raster* dst, const Raster* src, int dx, int dy, int sx, int sy, int w, int h,
          float weight, int mode)
{
  if (!dst || !src || !(weight > 0.0f) || w <= 0 || h <= 0)
    return;
  if (!dst->Bits() || !src->Bits())
    return;
  const int iw = weight >= 1.0f ? 256 : static_cast<int>(std::floor(weight * 256.0f + 0.5f));
  if (iw <= 0)
    return;

  long long x0 = sx, dx0 = dx, n = w;
  long long y0 = sy, dy0 = dy, rows = h;
  if (!ClipAxis(x0, dx0, n, src->W(), dst->W()) || !ClipAxis(y0, dy0, rows, src->H(), dst->H()))
    return;

  const int width = static_cast<int>(n);
  const int height = static_cast<int>(rows);
  const int srcX = static_cast<int>(x0), srcY = static_cast<int>(y0);
  const int dstX = static_cast<int>(dx0), dstY = static_cast<int>(dy0);

  // Within one raster, walk rows bottom up when the target lies lower, and pixels
  // right to left when it lies further right on the same rows.
  const bool same = static_cast<const Raster*>(dst) == src;
  const bool rowsUp = same && dstY > srcY;
  const int colStep = same && dstY == srcY && dstX > srcX ? -1 : 1;

  for (int j = 0; j < height; ++j)
  {
    const int row = rowsUp ? height - 1 - j : j;
    uint32_t* d = dst->Row(dstY + row) + dstX;
    const uint32_t* s = src->Row(srcY + row) + srcX;
    switch (mode)
    {
      case kBlitCopy:
        if (iw >= 256)
          std::memmove(d, s, static_cast<size_t>(width) * sizeof(uint32_t));
        else
          BlendRow(d, s, width, colStep, [iw](uint32_t sp, uint32_t dp) { return MixCopy(sp, dp, iw); });
        break;
      case kBlitAdd:
        BlendRow(d, s, width, colStep, [iw](uint32_t sp, uint32_t dp) { return Add(sp, dp, WeightedAlpha(sp, iw)); });
        break;
      case kBlitColorDodge:
        BlendRow(d, s, width, colStep,
                 [iw](uint32_t sp, uint32_t dp) { return ColorDodge(sp, dp, WeightedAlpha(sp, iw)); });
        break;
      default:
        BlendRow(d, s, width, colStep,
                 [iw](uint32_t sp, uint32_t dp) { return SourceAlpha(sp, dp, WeightedAlpha(sp, iw)); });
        break;
    }
  }
}
