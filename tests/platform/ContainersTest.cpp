#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/platform/Containers.h"

namespace {

std::vector<int> ValuesOf(const TypedBuf<int>& buffer)
{
  return std::vector<int>(buffer.Get(), buffer.Get() + buffer.GetSize());
}

// New elements read zero, also where a smaller size left old values in the
// storage it kept; growing keeps the values there were.
TEST(TypedBuf, NewElementsAreZeroAndOldOnesStay)
{
  TypedBuf<int> buffer;
  EXPECT_EQ(buffer.Get(), nullptr);
  ASSERT_TRUE(buffer.Resize(6));
  for (int i = 0; i < 6; ++i) buffer.Get()[i] = i + 1;
  ASSERT_TRUE(buffer.Resize(2));
  ASSERT_TRUE(buffer.Resize(4));
  EXPECT_EQ(ValuesOf(buffer), (std::vector<int>{1, 2, 0, 0}));
  const int more[] = {7, 8, 9};
  for (int round = 0; round < 100; ++round) ASSERT_TRUE(buffer.Append(more, 3));
  EXPECT_EQ(buffer.GetSize(), 304);
  EXPECT_EQ(ValuesOf(buffer)[1], 2);
  EXPECT_EQ(ValuesOf(buffer)[303], 9);
  ASSERT_TRUE(buffer.Resize(0));
  EXPECT_EQ(buffer.Get(), nullptr);
  ASSERT_TRUE(buffer.Resize(1));
  EXPECT_EQ(ValuesOf(buffer), (std::vector<int>{0}));
}

TEST(TypedBuf, CopiesAreDeepAndMovesTakeTheStorage)
{
  TypedBuf<int> original;
  const int values[] = {3, 1, 4};
  ASSERT_TRUE(original.Append(values, 3));
  TypedBuf<int> copy = original;
  copy.Get()[0] = 9;
  EXPECT_EQ(ValuesOf(original), (std::vector<int>{3, 1, 4}));
  const int* storage = original.Get();
  TypedBuf<int> moved = std::move(original);
  EXPECT_EQ(moved.Get(), storage);
  EXPECT_EQ(original.GetSize(), 0);
  copy = moved;
  EXPECT_EQ(ValuesOf(copy), (std::vector<int>{3, 1, 4}));
  moved.Release();
  EXPECT_EQ(moved.Get(), nullptr);
}

// Large ranges are cleared page by page through the system: exactly the
// range, whatever its alignment, and nothing around it.
TEST(ZeroBytes, ClearsExactlyTheRangeSmallOrLarge)
{
  for (const std::size_t length : {std::size_t(5), std::size_t(4096), std::size_t(3 << 20) + 123})
  {
    SCOPED_TRACE(length);
    std::vector<unsigned char> bytes(length + 64, 0xAB);
    platform::ZeroBytes(bytes.data() + 29, length);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      ASSERT_EQ(bytes[i], (i >= 29 && i < 29 + length) ? 0 : 0xAB) << i;
  }
}

} // namespace
