/*
 * Checks how nested ModuleEntry and ModuleExit calls are balanced. The test supplies its own
 * InitModule and DeinitModule hooks, which count their calls and can make an exit fail. The
 * recorded handle outlives a single test, so each test ends with the handle back at null.
 */
#include <gtest/gtest.h>

#include "framework/vst3/ModuleEntry.h"

namespace {

int initCalls = 0;
int deinitCalls = 0;
bool deinitSucceeds = true;

} // namespace

bool InitModule()
{
  ++initCalls;
  return true;
}

bool DeinitModule()
{
  ++deinitCalls;
  return deinitSucceeds;
}

namespace {

// Only the addresses of these two are used, as distinct non-null handles.
int firstHandle = 0;
int secondHandle = 0;

TEST(ModuleEntry, FirstEntryRecordsHandleUntilEveryEntryIsBalanced)
{
  initCalls = deinitCalls = 0;
  ASSERT_EQ(GetModuleLibraryHandle(), nullptr);

  EXPECT_TRUE(ModuleEntry(&firstHandle));
  EXPECT_TRUE(ModuleEntry(&secondHandle));
  EXPECT_EQ(initCalls, 2); // every entry runs the hook
  EXPECT_EQ(GetModuleLibraryHandle(), &firstHandle);

  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(GetModuleLibraryHandle(), &firstHandle);
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(GetModuleLibraryHandle(), nullptr);
  EXPECT_EQ(deinitCalls, 2);

  // An unbalanced exit does not drive the count below zero: the next entry
  // records its handle again.
  EXPECT_TRUE(ModuleExit());
  EXPECT_TRUE(ModuleEntry(&secondHandle));
  EXPECT_EQ(GetModuleLibraryHandle(), &secondHandle);
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(GetModuleLibraryHandle(), nullptr);
}

TEST(ModuleEntry, FailedDeinitStopsExitBeforeItReleasesAnything)
{
  ASSERT_TRUE(ModuleEntry(&firstHandle));
  deinitSucceeds = false;
  // The failed exit leaves the entry counted, so one successful exit afterwards is enough to clear
  // the handle.
  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(GetModuleLibraryHandle(), &firstHandle);

  deinitSucceeds = true;
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(GetModuleLibraryHandle(), nullptr);
}

} // namespace
