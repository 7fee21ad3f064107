/*
 * Tests Blit in two parts: what it computes for a pixel and which pixels it touches. The pixel
 * tests push single words through 1 x 1 rasters and compare them with written-out results for each
 * mode and weight. The clipping tests compare whole rasters with a simple per-pixel model, or with
 * a blit between separate rasters when source and destination overlap.
 */
#include "framework/platform/Raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Gives back the destination word after a one-pixel blit, so that a case needs no raster of its
// own.
uint32_t BlitOne(uint32_t s, uint32_t d, int mode, float weight = 1.0f)
{
  MemRaster src(1, 1), dst(1, 1);
  src.Row(0)[0] = s;
  dst.Row(0)[0] = d;
  Blit(&dst, &src, 0, 0, 0, 0, 1, 1, weight, mode);
  return dst.Row(0)[0];
}

struct PixelCase
{
  const char* what;
  uint32_t s, d, expected;
};

void CheckPixels(const std::vector<PixelCase>& cases, int mode, float weight = 1.0f)
{
  for (const PixelCase& c : cases)
  {
    const uint32_t got = BlitOne(c.s, c.d, mode, weight);
    EXPECT_EQ(got, c.expected) << c.what << std::hex << ": s " << c.s << " d " << c.d << " got " << got;
  }
}
}  // namespace

TEST(BlitPixels, SourceAlphaAtFullWeight)
{
  // The blended colours fit s + (d - s) * (255 - alpha) / 256, with the product truncated toward
  // zero. For half alpha over white that is 0 + 255 * 127 / 256 = 126, or 0x7e; with the colours
  // swapped it is 255 - 126 = 0x81. Alpha itself is a clamped sum: 0x80 + 0x40 = 0xc0. Source
  // alpha 0 is a case apart, as the formula would still shift the colours slightly.
  CheckPixels(
      {
          {"alpha 0 leaves the destination", 0x00ffffffu, 0x80123456u, 0x80123456u},
          {"alpha 255 takes the colour, alpha 255", 0xff102030u, 0x00ffffffu, 0xff102030u},
          {"half alpha over white", 0x80000000u, 0x40ffffffu, 0xc07e7e7eu},
          {"negative difference truncates toward zero", 0x80ffffffu, 0x00000000u, 0x80818181u},
          {"small negative difference gives 0, alpha clamps", 0x010a0a0au, 0xff090909u, 0xff0a0a0au},
          {"channels independently", 0xc81080f0u, 0x20f08010u, 0xe84080c0u},
          {"alpha 254 over white", 0xfe000000u, 0xffffffffu, 0xff000000u},
      },
      kBlitSourceAlpha);
}

TEST(BlitPixels, PlainCopyTakesTheWordWhole)
{
  // Alpha is copied like any other channel here, so even a source with alpha 0 overwrites, where
  // the source alpha mode would leave the pixel alone.
  CheckPixels(
      {
          {"transparent source replaces", 0x00123456u, 0xffffffffu, 0x00123456u},
          {"partial alpha kept as is", 0x7f0000ffu, 0xff00ff00u, 0x7f0000ffu},
      },
      kBlitCopy);
}

TEST(BlitPixels, AddAndColorDodge)
{
  // In the weighted case red 0xff at alpha 0x80 adds 0x80 and green 0x40 adds 0x20, while the
  // alphas add up to 0xc0.
  CheckPixels(
      {
          {"sum saturates", 0xff808080u, 0xff909090u, 0xffffffffu},
          {"weighted by alpha", 0x80ff4000u, 0x40000010u, 0xc0802010u},
          {"alpha 0 adds nothing", 0x00ffffffu, 0x10203040u, 0x10203040u},
      },
      kBlitAdd);
  // Dodge divides the destination by the inverted source: 0x40 under 0x80 is about 64 / (1 - 128 /
  // 255), or 0x80. In the second case a full source channel gives 0xff even over 0, as blue shows,
  // and a zero source channel leaves green at 0.
  CheckPixels(
      {
          {"mid grey doubles", 0xff808080u, 0xff404040u, 0xff808080u},
          {"white source saturates, black stays", 0xffff00ffu, 0xff200000u, 0xffff00ffu},
          {"alpha 0 leaves the destination", 0x00808080u, 0x10203040u, 0x10203040u},
      },
      kBlitColorDodge);
}

// In the copy case each channel moves half of 255, truncated to 127: up from 0 to 0x7f, down from
// 255 to 0x80. Half of a full source alpha counts as 0x80, hence the pairs compared below. The
// weight 0.001 is among those that do nothing, as it is less than one step of 255.
TEST(BlitPixels, WeightsBelowOne)
{
  // Copy mixes every channel, alpha included, by the weight.
  CheckPixels({{"half way, differences truncated toward zero", 0xff00ff00u, 0x00ff00ffu, 0x7f807f80u}}, kBlitCopy, 0.5f);
  // A weighted source alpha blends like the source alpha scaled by the weight.
  EXPECT_EQ(BlitOne(0xff204060u, 0xffc0c0c0u, kBlitSourceAlpha, 0.5f),
            BlitOne(0x80204060u, 0xffc0c0c0u, kBlitSourceAlpha));
  EXPECT_EQ(BlitOne(0xff204060u, 0xff000000u, kBlitAdd, 0.5f), BlitOne(0x80204060u, 0xff000000u, kBlitAdd));
  // Weights at or below 0, or NaN, do nothing; above 1 count as 1.
  for (float w : {0.0f, -1.0f, 0.001f, std::nanf("")})
    for (int mode : {kBlitCopy, kBlitSourceAlpha, kBlitAdd, kBlitColorDodge})
      EXPECT_EQ(BlitOne(0xff112233u, 0x44556677u, mode, w), 0x44556677u) << "weight " << w << " mode " << mode;
  EXPECT_EQ(BlitOne(0x80000000u, 0x40ffffffu, kBlitSourceAlpha, 7.0f), 0xc07e7e7eu);
}

namespace
{
// Its alpha is 0x5a while every source pixel has 0xff, so a stray write cannot pass for an
// untouched pixel.
constexpr uint32_t kUntouched = 0x5a5a5a5au;

// 4 x 3 source with a distinct opaque value in each pixel.
uint32_t SourcePixel(int x, int y) { return 0xff000000u | static_cast<uint32_t>(y << 8 | x) | 0x100000u; }

struct ClipCase
{
  const char* what;
  int dx, dy, sx, sy, w, h;
};

// The blit maps source (sx + i, sy + j) to destination (dx + i, dy + j) for every
// i < w, j < h where both lie inside their rasters; nothing else changes.
uint32_t Expected(const ClipCase& c, int x, int y, int srcW, int srcH)
{
  // Widened before subtracting, because 0 - INT_MIN does not fit an int. With dx 1 and sx -2,
  // destination column 3 gives i = 2 and source column 0; columns 1 and 2 fall left of the source
  // and stay untouched.
  const long long i = static_cast<long long>(x) - c.dx, j = static_cast<long long>(y) - c.dy;
  const long long sx = c.sx + i, sy = c.sy + j;
  if (i < 0 || j < 0 || i >= c.w || j >= c.h || sx < 0 || sy < 0 || sx >= srcW || sy >= srcH)
    return kUntouched;
  return SourcePixel(static_cast<int>(sx), static_cast<int>(sy));
}
}  // namespace

TEST(BlitClipping, RectanglesPartlyOutsideEitherRaster)
{
  const ClipCase cases[] = {
      {"inside both", 1, 1, 0, 0, 2, 2},
      {"whole source", 0, 0, 0, 0, 4, 3},
      {"past the destination's right and bottom", 3, 3, 0, 0, 4, 3},
      {"negative destination offsets", -2, -1, 0, 0, 4, 3},
      {"negative source offsets", 1, 1, -2, -1, 4, 3},
      {"source rectangle past the source's edges", 0, 0, 2, 1, 5, 5},
      {"larger than both", -10, -10, -10, -10, 100, 100},
      {"entirely outside the destination", 6, 0, 0, 0, 4, 3},
      {"entirely outside the source", 0, 0, 4, 0, 4, 3},
      {"zero width", 0, 0, 0, 0, 0, 3},
      {"negative height", 0, 0, 0, 0, 4, -3},
      {"extreme offsets", INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX},
      {"extreme negative destination", INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX},
  };
  for (const ClipCase& c : cases)
  {
    // One expectation serves both modes, because the source is opaque and alpha 255 takes the
    // colour whole.
    for (int mode : {kBlitCopy, kBlitSourceAlpha})
    {
      MemRaster src(4, 3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
          src.Row(y)[x] = SourcePixel(x, y);
      MemRaster dst(5, 4, 8);  // row span 8: the padding must stay untouched too
      for (int i = 0; i < dst.RowSpan() * dst.H(); ++i)
        dst.Bits()[i] = kUntouched;

      Blit(&dst, &src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, 1.0f, mode);

      for (int y = 0; y < dst.H(); ++y)
        for (int x = 0; x < dst.RowSpan(); ++x)
        {
          // Columns 5 to 7 are padding beyond the raster's width, where no write is allowed.
          const uint32_t want = x < dst.W() ? Expected(c, x, y, 4, 3) : kUntouched;
          ASSERT_EQ(dst.Row(y)[x], want) << c.what << ", mode " << mode << ", pixel " << x << "," << y;
        }
    }
  }
}

TEST(BlitClipping, MissingOrEmptyRastersDoNothing)
{
  MemRaster src(2, 2), dst(2, 2), empty;
  src.Row(0)[0] = 0xffffffffu;
  Blit(nullptr, &src, 0, 0, 0, 0, 2, 2, 1.0f, kBlitCopy);
  Blit(&dst, nullptr, 0, 0, 0, 0, 2, 2, 1.0f, kBlitCopy);
  Blit(&dst, &empty, 0, 0, 0, 0, 2, 2, 1.0f, kBlitCopy);
  Blit(&empty, &src, 0, 0, 0, 0, 2, 2, 1.0f, kBlitCopy);
  // Relies on a new MemRaster starting out with all pixels 0; the white source pixel would show if
  // one of the calls above had written.
  EXPECT_EQ(dst.Row(0)[0], 0u);
  EXPECT_EQ(empty.Bits(), nullptr);
}

TEST(BlitClipping, OverlappingBlitWithinOneRaster)
{
  // Each shift must read every source pixel before it is overwritten.
  const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 1}, {-1, -2}};
  for (const auto& shift : shifts)
    for (int mode : {kBlitCopy, kBlitSourceAlpha})
    {
      MemRaster raster(6, 5);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
          raster.Row(y)[x] = 0xff000000u | static_cast<uint32_t>(y * 16 + x);
      // The block is blitted from an untouched copy, where no overlap is possible, and that gives
      // the reference. For shift 1,0 an in-place copy running left to right would smear 0x11 along
      // its row instead. Shifts 2,1 and -1,-2 also push part of the block over the edge, so
      // clipping and overlap meet.
      MemRaster before(6, 5), expected(6, 5);
      Blit(&before, &raster, 0, 0, 0, 0, 6, 5, 1.0f, kBlitCopy);
      Blit(&expected, &raster, 0, 0, 0, 0, 6, 5, 1.0f, kBlitCopy);
      Blit(&expected, &before, 1 + shift[0], 1 + shift[1], 1, 1, 4, 3, 1.0f, mode);

      Blit(&raster, &raster, 1 + shift[0], 1 + shift[1], 1, 1, 4, 3, 1.0f, mode);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
          ASSERT_EQ(raster.Row(y)[x], expected.Row(y)[x])
              << "shift " << shift[0] << "," << shift[1] << " mode " << mode << " pixel " << x << "," << y;
    }
}
