/*
 * Checks that resizing a pixel raster rounds its row span up, clears old pixels, and leaves a null
 * pixel pointer for empty or refused sizes.
 */
#include "framework/platform/Raster.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Raster, ResizeZeroesAndRoundsRowSpanUp)
{
  MemRaster raster(5, 3, 8);
  ASSERT_EQ(raster.W(), 5);
  ASSERT_EQ(raster.H(), 3);
  EXPECT_EQ(raster.RowSpan(), 8);
  // Pixel 2 * 8 + 4 = 20 falls inside the 32 pixels checked after the resize.
  raster.Row(2)[4] = 0xffffffffu;
  EXPECT_EQ(raster.Row(2) - raster.Bits(), 16);

  ASSERT_TRUE(raster.Resize(9, 2));
  EXPECT_EQ(raster.RowSpan(), 16);
  for (int i = 0; i < 16 * 2; ++i)
    ASSERT_EQ(raster.Bits()[i], 0u) << "pixel " << i;
}

TEST(Raster, EmptyAndInvalidSizesLeaveNoPixels)
{
  struct Case { int w, h; bool ok; } cases[] = {
      {0, 0, true}, {7, 0, true}, {0, 7, true}, {-1, 4, false}, {4, -1, false},
      {INT_MAX, INT_MAX, false},  // more than memory can ever hold: refused, not thrown
  };
  for (const Case& c : cases)
  {
    // Starts with pixels, so the zeros below must come from Resize.
    MemRaster raster(2, 2);
    EXPECT_EQ(raster.Resize(c.w, c.h), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(raster.W(), 0);
    EXPECT_EQ(raster.H(), 0);
    EXPECT_EQ(raster.RowSpan(), 0);
    EXPECT_EQ(raster.Bits(), nullptr);
  }
}
