// The control base: values from the instance, clamping and pushing of edits,
// the dirty / redraw-pending cycle, the default value and hit tests.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

namespace
{

// Both controls cover the same rectangle and differ only in their parameter index, 3 or -1 for
// none. The plug is declared first because the controls are constructed with its address.
class ControlTest : public ::testing::Test
{
protected:
  RecordingPlug plug;
  ProbeControl bound{&plug, Rect{10, 20, 30, 40}, 3};
  ProbeControl unbound{&plug, Rect{10, 20, 30, 40}, -1};
  MouseMod left = LeftButton();
};

// The first value from the instance sets both value and default, and requests no redraw: a clean
// control stays clean, a new one stays dirty.
TEST_F(ControlTest, FirstValueBecomesTheDefaultWithoutChangingTheDirtyFlag)
{
  bound.SetClean();
  ASSERT_FALSE(bound.IsDirty());
  bound.SetValueFromInstance(0.37);
  EXPECT_EQ(bound.GetValue(), 0.37);
  EXPECT_EQ(bound.GetDefaultValue(), 0.37);
  EXPECT_FALSE(bound.IsDirty());
  EXPECT_FALSE(bound.IsRedrawPending());

  // A new control starts dirty and stays so after its first value.
  ProbeControl fresh(&plug, Rect{0, 0, 1, 1}, 0);
  fresh.SetValueFromInstance(0.5);
  EXPECT_TRUE(fresh.IsDirty());
  EXPECT_FALSE(fresh.IsRedrawPending());
}

TEST_F(ControlTest, LaterValuesDirtyOnlyWhenTheyChange)
{
  bound.SetValueFromInstance(0.37);
  bound.SetClean();

  bound.SetValueFromInstance(0.37);
  EXPECT_FALSE(bound.IsDirty());

  bound.SetValueFromInstance(0.8);
  EXPECT_EQ(bound.GetValue(), 0.8);
  EXPECT_EQ(bound.GetDefaultValue(), 0.37);
  EXPECT_TRUE(bound.IsDirty());
  EXPECT_TRUE(bound.IsRedrawPending());
  // Values from the instance are not edits.
  EXPECT_EQ(plug.Log(), "");
}

// A changed instance value outlasts one SetClean and needs a second, while SetDirty is undone by
// the first. The initial 0.1 does not count as a change, so the extra clean comes from 0.2 alone.
TEST_F(ControlTest, InstanceValuesStayDirtyForTwoCleansUserChangesForOne)
{
  bound.SetValueFromInstance(0.1);
  bound.SetClean();
  bound.SetValueFromInstance(0.2);
  bound.SetClean();
  EXPECT_TRUE(bound.IsDirty());
  bound.SetClean();
  EXPECT_FALSE(bound.IsDirty());

  bound.SetDirty(true);
  bound.SetClean();
  EXPECT_FALSE(bound.IsDirty());
}

TEST_F(ControlTest, SetDirtyClampsAndPushesTheClampedValue)
{
  const struct
  {
    double in, out;
  } cases[] = {{1.2, 1.0}, {-0.3, 0.0}, {0.25, 0.25}};
  for (const auto& c : cases)
  {
    // The recorder has to be emptied in each round, because the checks below expect exactly one
    // entry from this round.
    plug.ClearLog();
    bound.SetValue(c.in);
    bound.SetDirty(true);
    EXPECT_EQ(bound.GetValue(), c.out);
    EXPECT_EQ(plug.Log(), "V3");
    ASSERT_EQ(plug.mValues.size(), 1u);
    EXPECT_EQ(plug.mValues[0], c.out);
    EXPECT_EQ(plug.ParamAt(3)->GetNormalized(), c.out);
    EXPECT_EQ(plug.mChanged, std::vector<int>{3});
  }
}

// Clamping does not depend on pushing: the unbound control turns 2.0 into 1.0 although it has no
// parameter to send it to.
TEST_F(ControlTest, SetDirtyWithoutPushOrOnAnUnboundControlSendsNothing)
{
  unbound.SetClean();
  unbound.SetValue(2.0);
  unbound.SetDirty(true);
  EXPECT_TRUE(unbound.IsDirty());
  EXPECT_EQ(unbound.GetValue(), 1.0);

  bound.SetValue(0.5);
  bound.SetDirty(false);
  EXPECT_EQ(plug.Log(), "");
  EXPECT_TRUE(plug.mChanged.empty());
}

TEST_F(ControlTest, DoubleClickRestoresTheFirstValueReceived)
{
  bound.SetValueFromInstance(0.37);
  bound.SetValueFromInstance(0.9);
  bound.OnMouseDblClick(15, 25, &left);
  EXPECT_EQ(bound.GetValue(), 0.37);
  EXPECT_EQ(plug.Log(), "V3");
  EXPECT_EQ(plug.mValues.back(), 0.37);

  // Without a value received there is no default to return to.
  plug.ClearLog();
  ProbeControl fresh(&plug, Rect{0, 0, 1, 1}, 2);
  fresh.SetValue(0.6);
  fresh.OnMouseDblClick(0, 0, &left);
  EXPECT_EQ(fresh.GetValue(), 0.6);
  EXPECT_EQ(plug.Log(), "");
}

// The base class only supplies empty handlers for derived controls to override. OnKeyDown returns
// false, which tells the caller that the key was not used.
TEST_F(ControlTest, BaseHandlersChangeNothing)
{
  bound.SetValueFromInstance(0.4);
  bound.SetClean();
  MouseMod right = RightButton();
  bound.OnMouseDown(15, 25, &right);
  bound.OnMouseDown(15, 25, &left);
  bound.OnMouseUp(15, 25, &left);
  bound.OnMouseDrag(15, 25, 3, 4, &left);
  bound.OnMouseWheel(15, 25, &left, 2);
  EXPECT_FALSE(bound.OnKeyDown(15, 25, 31));
  EXPECT_EQ(bound.GetValue(), 0.4);
  EXPECT_FALSE(bound.IsDirty());
  EXPECT_EQ(plug.Log(), "");
}

// Left and top edges belong to the rectangle, right and bottom do not: x = 29 hits and x = 30
// misses. An empty rectangle therefore contains no point at all.
TEST_F(ControlTest, IsHitUsesTheTargetRectangle)
{
  EXPECT_TRUE(bound.IsHit(10, 20));
  EXPECT_TRUE(bound.IsHit(29, 39));
  EXPECT_FALSE(bound.IsHit(30, 20));
  EXPECT_FALSE(bound.IsHit(10, 40));
  ProbeControl empty(&plug, Rect{}, 0);
  EXPECT_FALSE(empty.IsHit(0, 0));
}

}  // namespace
