// Rectangle rules and the view <-> editor arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "framework/editor/EditorTypes.h"
#include "framework/editor/ViewGeometry.h"

namespace
{

struct MeetsCase
{
  Rect a;
  Rect b;
  bool meets;
  // Left all zero in the cases that do not meet, since Intersect is expected to return the empty
  // rectangle there.
  Rect intersection;
};

// The rule is not symmetric: a is the rectangle asked and b the one passed in, and swapping them
// changes the answer when they only touch.
TEST(RectTest, MeetsAndIntersectionCountOnlyTheFirstRectanglesFarEdges)
{
  const Rect region{10, 20, 30, 40};
  const MeetsCase cases[] = {
    {region, {15, 25, 50, 60}, true, {15, 25, 30, 40}},
    {region, {0, 0, 100, 100}, true, region},
    // A's right edge touching B's left counts; the overlap is zero wide.
    {region, {30, 20, 40, 40}, true, {30, 20, 30, 40}},
    {region, {10, 40, 30, 50}, true, {10, 40, 30, 40}},
    // B's right edge touching A's left does not.
    {region, {0, 20, 10, 40}, false, {}},
    {region, {10, 0, 30, 20}, false, {}},
    {region, {31, 20, 40, 40}, false, {}},
    // Empty on either side never meets, even when the other contains (0, 0).
    {region, {}, false, {}},
    {{}, region, false, {}},
    {{0, 0, 10, 10}, {}, false, {}},
  };
  for (const MeetsCase& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "B=(" << c.b.L << "," << c.b.T << "," << c.b.R << ","
                                      << c.b.B << ")");
    EXPECT_EQ(c.a.Meets(c.b), c.meets);
    EXPECT_EQ(c.a.Intersect(c.b), c.intersection);
  }
}

TEST(RectTest, UnionKeepsTheOtherSideWhenOneIsEmpty)
{
  const struct
  {
    // Empty means all four sides are zero. Otherwise the union takes the smaller left and top and
    // the larger right and bottom: (10, 20, 30, 40) with (0, 30, 15, 50) gives (0, 20, 30, 50).
    Rect a, b, expected;
  } cases[] = {
    {{}, {5, 5, 6, 6}, {5, 5, 6, 6}},
    {{5, 5, 6, 6}, {}, {5, 5, 6, 6}},
    {{10, 20, 30, 40}, {0, 30, 15, 50}, {0, 20, 30, 50}},
    // A zero-area rectangle that is not all zero still widens the union.
    {{10, 10, 20, 20}, {40, 40, 40, 40}, {10, 10, 40, 40}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.Union(c.b), c.expected);
}

TEST(RectTest, ContainsIsInclusiveTopLeftExclusiveBottomRight)
{
  const Rect r{10, 20, 30, 40};
  const struct
  {
    int x, y;
    bool hit;
  } cases[] = {{10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}};
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.x, c.y), c.hit) << c.x << "," << c.y;
  // An empty rectangle does not contain even its own corner, because its right and bottom are
  // exclusive.
  EXPECT_FALSE(Rect{}.Contains(0, 0));
}

TEST(ViewGeometryTest, ViewPointToEditorPointUsesTheTwoAndThreePixelOffsets)
{
  // The view's y runs upwards and the editor's downwards: x is 115 - 2 = 113 and y is 371 - 3 -
  // 300 = 68, after the fractions are cut off.
  EXPECT_EQ(ViewGeometry::ViewToEditorPoint(115.7, 300.2, 371), (ViewGeometry::Point{113, 68}));
  EXPECT_EQ(ViewGeometry::ViewToEditorPoint(0.0, 0.0, 371), (ViewGeometry::Point{-2, 368}));
  // Truncation is toward zero, not down.
  EXPECT_EQ(ViewGeometry::ViewToEditorPoint(-0.5, -0.5, 371), (ViewGeometry::Point{-2, 368}));
  // Coordinates no int holds saturate, also after the offsets.
  EXPECT_EQ(ViewGeometry::ViewToEditorPoint(-1e300, 1e300, 371), (ViewGeometry::Point{INT_MIN, 368 - INT_MAX}));
  // The huge x becomes INT_MAX before the 2 is taken off. The huge negative y becomes INT_MIN, and
  // subtracting that from 368 would overflow, so the result stops at INT_MAX.
  EXPECT_EQ(ViewGeometry::ViewToEditorPoint(1e300, -1e300, 371), (ViewGeometry::Point{INT_MAX - 2, INT_MAX}));
  // The top is 371 - (y + height): INT_MIN + INT_MAX is -1, which gives 372. The other three sides
  // stop at INT_MAX.
  EXPECT_EQ(ViewGeometry::ViewRegionToEditorRect(ViewGeometry::Region{1e300, -1e300, 1e300, 1e300}, 371),
            (Rect{INT_MAX, 372, INT_MAX, INT_MAX}));
}

TEST(ViewGeometryTest, DirtyRectRoundTripsOnePixelLargerRightAndBelow)
{
  const ViewGeometry::Region region = ViewGeometry::DirtyRectToViewRegion(Rect{10, 20, 30, 40}, 371);
  // The size is 30 - 10 + 1 = 21 each way, and the flipped origin is 371 - 40 - 1 = 330. The extra
  // pixel stays on the way back, hence 31 and 41.
  EXPECT_EQ(region, (ViewGeometry::Region{10.0, 330.0, 21.0, 21.0}));
  EXPECT_EQ(ViewGeometry::ViewRegionToEditorRect(region, 371), (Rect{10, 20, 31, 41}));
  // Each number is truncated before any are added. Summing 0.9 + 10.9 first would give 11 instead
  // of 10 for the right edge.
  EXPECT_EQ(ViewGeometry::ViewRegionToEditorRect(ViewGeometry::Region{0.9, 0.9, 10.9, 10.9}, 371),
            (Rect{0, 361, 10, 371}));
}

TEST(ViewGeometryTest, WheelStepAndTimerInterval)
{
  // Fractions are cut toward zero, so a scroll of less than one whole unit gives no step in either
  // direction.
  EXPECT_EQ(ViewGeometry::WheelStep(0.7), 0);
  EXPECT_EQ(ViewGeometry::WheelStep(0.4), 0);
  EXPECT_EQ(ViewGeometry::WheelStep(-1.9), -1);
  EXPECT_EQ(ViewGeometry::WheelStep(3.0), 3);
  EXPECT_EQ(ViewGeometry::WheelStep(1e300), INT_MAX);
  // The interval is in seconds: 1 / 25 = 0.04.
  EXPECT_DOUBLE_EQ(ViewGeometry::TimerInterval(25), 0.04);
}

TEST(ViewGeometryTest, ModifierForms)
{
  using namespace ViewGeometry;
  const MouseMod commandClick = LeftFormMod(kFlagCommand | kFlagShift);
  EXPECT_TRUE(commandClick.L);
  // Command on a left click also sets R, the same form the editor tests use for a click that opens
  // the host menu.
  EXPECT_TRUE(commandClick.R);
  EXPECT_TRUE(commandClick.S);
  EXPECT_FALSE(commandClick.C);
  EXPECT_FALSE(commandClick.A);

  const MouseMod plain = LeftFormMod(kFlagControl | kFlagOption);
  EXPECT_FALSE(plain.R);
  EXPECT_TRUE(plain.C);
  EXPECT_TRUE(plain.A);

  const MouseMod right = RightFormMod(kFlagCommand | kFlagControl);
  // The right-button form leaves L unset even with Command held, so it stays distinct from a
  // command click.
  EXPECT_FALSE(right.L);
  EXPECT_TRUE(right.R);
  EXPECT_TRUE(right.C);
  EXPECT_FALSE(right.S);
}

TEST(ViewGeometryTest, KeyTable)
{
  using namespace ViewGeometry;
  const struct
  {
    unsigned keyCode;
    uint32_t character;
    // Digits run from 5 for '0', so '7' gives 5 + 7 = 12. Letters run from 15 for 'A' in either
    // case, so 'Q' gives 15 + 16 = 31 and 'Z' 40.
    int expected;
  } cases[] = {
    {49, ' ', kKeySpace},
    {49, 'x', kKeySpace},      // the key code wins over the character
    {126, 0xF700, kKeyUp},
    {125, 0xF701, kKeyDown},
    {123, 0xF702, kKeyLeft},
    {124, 0xF703, kKeyRight},
    {29, '0', 5},
    {26, '7', 12},
    {25, '9', 14},
    {12, 'Q', 31},
    {12, 'q', 31},
    {0, 'a', 15},
    {6, 'Z', 40},
    {6, 'z', 40},
    {122, 0xF704, kKeyNone},   // F1
    {27, '-', kKeyNone},
    {0, '@', kKeyNone},        // just below 'A'
    {0, '[', kKeyNone},        // just above 'Z'
  };
  for (const auto& c : cases)
    EXPECT_EQ(EditorKeyCode(c.keyCode, c.character), c.expected) << c.keyCode << "/" << c.character;
}

TEST(ViewGeometryTest, KeyRouting)
{
  using namespace ViewGeometry;
  // Anything but 1 as the first argument drops the key, even when the key code (49 is space) or
  // the character would map to an editor key.
  EXPECT_EQ(DecideKey(0, 49, 0, true).route, KeyRoute::kDrop);
  EXPECT_EQ(DecideKey(2, 12, 'Q', true).route, KeyRoute::kDrop);
  EXPECT_EQ(DecideKey(1, 122, 0xF704, true).route, KeyRoute::kNextResponder);
  // 'Q' maps to 31, but with the last argument false the key still goes to the next responder.
  EXPECT_EQ(DecideKey(1, 12, 'Q', false).route, KeyRoute::kNextResponder);
  EXPECT_EQ(DecideKey(1, 12, 'q', true), (KeyDecision{KeyRoute::kEditor, 31}));
}

}  // namespace
