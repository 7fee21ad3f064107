/*
 * Drives a plug-in with connection flags, attached host buffers and a block call, then checks
 * which samples reached the hook and the host's outputs. RunBlock keeps the order a block needs:
 * set the connections, attach the buffers, then process or pass through. At 64 bits a connected
 * channel works directly on the host's buffer, while 32-bit audio and unconnected channels go
 * through a per-channel scratch buffer sized by SetBlockSize. Flags and scratch contents outlive a
 * block, so several tests run blocks back to back to catch leftovers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/core/TestPlugin.h"

namespace {

constexpr int kBlock = 8;

// Records what the hook saw and writes input * 2 + 100 * channel, so each
// output shows which input it came from.
struct DispatchPlugin : TestPlugin
{
  // Connects both channels and sizes the scratch, so each test starts with all flags set and can
  // attach buffers at once.
  DispatchPlugin() : TestPlugin(1, "1-1 2-2", 1)
  {
    SetInputChannelConnections(0, NInChannels(), true);
    SetOutputChannelConnections(0, NOutChannels(), true);
    SetBlockSize(kBlock);
  }

  // Samples are copied into seenIn because the input pointers may lead to scratch that the next
  // block overwrites. Both channels are written even when the host has one output, so both output
  // pointers must be valid. The records cover the latest call only; hookCalls alone adds up.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    ++hookCalls;
    lastFrames = nFrames;
    seenIn.assign(2, {});
    for (int c = 0; c < 2; ++c)
    {
      seenOutPtr[c] = outputs[c];
      for (int s = 0; s < nFrames; ++s)
      {
        seenIn[c].push_back(inputs[c][s]);
        outputs[c][s] = inputs[c][s] * 2.0 + 100.0 * c;
      }
    }
  }

  int hookCalls = 0;
  int lastFrames = -1;
  std::vector<std::vector<double>> seenIn;
  double* seenOutPtr[2] = {};
};

template <class T>
std::vector<T> Ramp(int n, T start)
{
  std::vector<T> v;
  for (int i = 0; i < n; ++i) v.push_back(start + static_cast<T>(i));
  return v;
}

// One block as the VST 3 processing layer runs it, with nIn host inputs and
// nOut host outputs.
template <class T>
void RunBlock(DispatchPlugin& plug, std::vector<std::vector<T>>& in, std::vector<std::vector<T>>& out,
              int nFrames, bool bypass)
{
  std::vector<T*> inPtrs, outPtrs;
  for (auto& b : in) inPtrs.push_back(b.data());
  for (auto& b : out) outPtrs.push_back(b.data());
  const int nIn = static_cast<int>(in.size()), nOut = static_cast<int>(out.size());
  // The first channels are connected and the rest disconnected; with all in use the second call
  // gets a count of 0 and does nothing. This precedes attaching, because host buffers are handed
  // to connected channels only.
  plug.SetInputChannelConnections(0, nIn, true);
  plug.SetInputChannelConnections(nIn, plug.NInChannels() - nIn, false);
  plug.AttachInputBuffers(0, nIn, inPtrs.data(), nFrames);
  plug.SetOutputChannelConnections(0, nOut, true);
  plug.SetOutputChannelConnections(nOut, plug.NOutChannels() - nOut, false);
  plug.AttachOutputBuffers(0, nOut, outPtrs.data());
  if (bypass) plug.PassThroughBuffers(T(0), nFrames);
  else plug.ProcessBuffers(T(0), nFrames);
}

std::vector<double> Doubled(const std::vector<double>& v, double offset)
{
  std::vector<double> out;
  for (double x : v) out.push_back(x * 2.0 + offset);
  return out;
}

} // namespace

// The hook still works on two channels when the host is mono: the missing input reads as zeros,
// and the second output lands in scratch.
TEST(ChannelDispatch, Mono64BitBlockFeedsSilenceAndDropsSecondOutput)
{
  DispatchPlugin plug;
  std::vector<std::vector<double>> in = {Ramp(kBlock, 1.0)};
  std::vector<std::vector<double>> out = {std::vector<double>(kBlock, -1.0)};
  RunBlock(plug, in, out, kBlock, false);

  EXPECT_EQ(plug.seenIn[0], in[0]);
  EXPECT_EQ(plug.seenIn[1], std::vector<double>(kBlock, 0.0));
  EXPECT_EQ(out[0], Doubled(in[0], 0.0));
  EXPECT_EQ(plug.seenOutPtr[0], out[0].data());       // host buffer, no copy
  EXPECT_EQ(plug.seenOutPtr[1], plug.Out(1)->mScratch.Get());
}

TEST(ChannelDispatch, Stereo32BitBlockWidensAndNarrows)
{
  DispatchPlugin plug;
  std::vector<std::vector<float>> in = {Ramp(kBlock, 0.5f), Ramp(kBlock, -3.25f)};
  std::vector<std::vector<float>> out(2, std::vector<float>(kBlock, 7.0f));
  RunBlock(plug, in, out, kBlock, false);
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < kBlock; ++s)
    {
      EXPECT_EQ(plug.seenIn[c][s], static_cast<double>(in[c][s]));
      // The sum is formed in double and narrowed once, so equality can be exact: -3.25 on channel
      // 1 gives 93.5.
      EXPECT_EQ(out[c][s], static_cast<float>(static_cast<double>(in[c][s]) * 2.0 + 100.0 * c));
    }
}

// The stereo block leaves 50 to 57 in the second channel's scratch, which the mono block must not
// replay.
TEST(ChannelDispatch, InputsThatLoseTheirHostBufferReadSilence)
{
  DispatchPlugin plug;
  std::vector<std::vector<float>> stereo = {Ramp(kBlock, 1.0f), Ramp(kBlock, 50.0f)};
  std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
  RunBlock(plug, stereo, out, kBlock, false);

  std::vector<std::vector<float>> mono = {Ramp(kBlock, 9.0f)};
  RunBlock(plug, mono, out, kBlock, false);
  EXPECT_EQ(plug.seenIn[1], std::vector<double>(kBlock, 0.0));

  // Fills both scratch buffers again, so the zeros checked next come from clearing and are not
  // left over from the mono block.
  RunBlock(plug, stereo, out, kBlock, false);
  std::vector<std::vector<float>> noInputs;
  RunBlock(plug, noInputs, out, kBlock, false);
  EXPECT_EQ(plug.seenIn[0], std::vector<double>(kBlock, 0.0));
  EXPECT_EQ(plug.seenIn[1], std::vector<double>(kBlock, 0.0));
}

TEST(ChannelDispatch, UnconnectedOutputLeavesHostBufferAlone)
{
  // The previous block's host buffers must not be written once the outputs
  // are disconnected.
  DispatchPlugin plug;
  std::vector<std::vector<double>> in = {Ramp(kBlock, 1.0), Ramp(kBlock, 2.0)};
  std::vector<std::vector<double>> out(2, std::vector<double>(kBlock, 7.0));
  RunBlock(plug, in, out, kBlock, false);
  // A new fill value tells a stray write apart from the first block's results.
  for (auto& b : out) b.assign(kBlock, 5.0);
  std::vector<std::vector<double>> noOutputs;
  RunBlock(plug, in, noOutputs, kBlock, false);
  RunBlock(plug, in, noOutputs, kBlock, true);
  EXPECT_EQ(plug.hookCalls, 2);
  EXPECT_EQ(out, std::vector<std::vector<double>>(2, std::vector<double>(kBlock, 5.0)));
}

TEST(ChannelDispatch, BypassIsBitExact)
{
  DispatchPlugin plug;
  // These include a subnormal, which flushing to zero would lose, and -0.0, whose sign a
  // comparison with == would not see.
  const float odd[kBlock] = {1e-40f, -0.0f, 3.4e38f, -1.17549435e-38f, 0.1f, -0.7f, 1.0f / 3.0f, 123456.7f};
  std::vector<std::vector<float>> in = {std::vector<float>(odd, odd + kBlock), Ramp(kBlock, -4.0f)};
  std::vector<std::vector<float>> out(2, std::vector<float>(kBlock, 9.0f));
  RunBlock(plug, in, out, kBlock, true);
  EXPECT_EQ(plug.hookCalls, 0);
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(std::memcmp(in[c].data(), out[c].data(), kBlock * sizeof(float)), 0) << c;

  // In place, 64-bit: the host's one buffer comes back unchanged.
  std::vector<double> shared = Ramp(kBlock, 0.25);
  const std::vector<double> before = shared;
  double* ptrs[1] = {shared.data()};
  plug.SetInputChannelConnections(0, 1, true);
  plug.SetInputChannelConnections(1, 1, false);
  plug.AttachInputBuffers(0, 1, ptrs, kBlock);
  plug.SetOutputChannelConnections(0, 1, true);
  plug.SetOutputChannelConnections(1, 1, false);
  plug.AttachOutputBuffers(0, 1, ptrs);
  plug.PassThroughBuffers(0.0, kBlock);
  EXPECT_EQ(shared, before);
}

// The second output of "1-2" has no matching input, so it is zeroed instead of keeping its 9s.
// Only 3 of the 4 samples are processed, and the last keeps its 9 in both outputs.
TEST(ChannelDispatch, PassThroughZeroesOutputsWithoutInput)
{
  TestPlugin plug(1, "1-2", 1);
  plug.SetInputChannelConnections(0, 1, true);
  plug.SetOutputChannelConnections(0, 2, true);
  plug.SetBlockSize(4);
  std::vector<double> in = {1, 2, 3, 4}, out0(4, 9.0), out1(4, 9.0);
  double* ins[1] = {in.data()};
  double* outs[2] = {out0.data(), out1.data()};
  plug.AttachInputBuffers(0, 1, ins, 4);
  plug.AttachOutputBuffers(0, 2, outs);
  plug.PassThroughBuffers(0.0, 3);
  EXPECT_EQ(out0, (std::vector<double>{1, 2, 3, 9}));
  EXPECT_EQ(out1, (std::vector<double>{0, 0, 0, 9}));
}

// A 32-bit block leaves its samples in scratch: input 0 holds 1 + 3 = 4 at index 3, and output 1
// holds 2 * 2 + 100 = 104 at index 0. Setting the same size keeps them, while doubling it resizes
// and zeroes.
TEST(ChannelDispatch, SetBlockSizeZeroesOnlyOnChange)
{
  DispatchPlugin plug;
  std::vector<std::vector<float>> in = {Ramp(kBlock, 1.0f), Ramp(kBlock, 2.0f)};
  std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
  RunBlock(plug, in, out, kBlock, false);

  plug.SetBlockSize(kBlock);
  EXPECT_EQ(plug.In(0)->mScratch.Get()[3], 4.0);
  EXPECT_EQ(plug.Out(1)->mScratch.Get()[0], 104.0);

  plug.SetBlockSize(2 * kBlock);
  EXPECT_EQ(plug.BlockSize(), 2 * kBlock);
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_EQ(plug.In(c)->mScratch.GetSize(), 2 * kBlock);
    EXPECT_EQ(plug.Out(c)->mScratch.GetSize(), 2 * kBlock);
    EXPECT_EQ(std::vector<double>(plug.In(c)->mScratch.Get(), plug.In(c)->mScratch.Get() + 2 * kBlock),
              std::vector<double>(2 * kBlock, 0.0));
    EXPECT_EQ(plug.Out(c)->mScratch.Get()[0], 0.0);
  }
}

TEST(ChannelDispatch, ZeroFrameBlockStillCallsHookAndConvertsNothing)
{
  DispatchPlugin plug;
  std::vector<std::vector<float>> in = {Ramp(kBlock, 1.0f), Ramp(kBlock, 2.0f)};
  std::vector<std::vector<float>> out(2, std::vector<float>(kBlock, 7.0f));
  RunBlock(plug, in, out, 0, false);
  EXPECT_EQ(plug.hookCalls, 1);
  EXPECT_EQ(plug.lastFrames, 0);
  EXPECT_EQ(out[0], std::vector<float>(kBlock, 7.0f));
  // The host's input starts at 1, so a 0 here shows that no sample was widened into scratch.
  EXPECT_EQ(plug.In(0)->mScratch.Get()[0], 0.0);
  RunBlock(plug, in, out, 0, true);
  EXPECT_EQ(out[0], std::vector<float>(kBlock, 7.0f));

  // Before the first SetBlockSize the scratch is empty; an empty block is harmless.
  TestPlugin fresh;
  fresh.SetInputChannelConnections(0, 2, false);
  fresh.SetOutputChannelConnections(0, 2, false);
  fresh.ProcessBuffers(0.0f, 0);
  fresh.PassThroughBuffers(0.0f, 0);
  // An unconnected channel points at its scratch, which has no memory yet.
  EXPECT_EQ(fresh.InData()[0], nullptr);
}

TEST(ChannelDispatch, RangesAreCutAtTheListEnd)
{
  DispatchPlugin plug;
  // Each range is empty or lies wholly outside channels 0 and 1. All of them ask for a disconnect,
  // so a range that took effect would clear a flag.
  struct Case { int first, count; } nothing[] = {{0, 0}, {0, -1}, {2, 1}, {5, 3}, {-1, 1}};
  for (const Case& c : nothing)
  {
    plug.SetInputChannelConnections(c.first, c.count, false);
    plug.SetOutputChannelConnections(c.first, c.count, false);
    EXPECT_TRUE(plug.In(0)->mIsConnected && plug.In(1)->mIsConnected) << c.first << "," << c.count;
    EXPECT_TRUE(plug.Out(0)->mIsConnected && plug.Out(1)->mIsConnected) << c.first << "," << c.count;
  }

  plug.SetInputChannelConnections(1, 100, false);
  EXPECT_TRUE(plug.In(0)->mIsConnected);
  EXPECT_FALSE(plug.In(1)->mIsConnected);

  // One host buffer per connected channel of the range, in channel order.
  double a[kBlock] = {}, b[kBlock] = {};
  double* bufs[2] = {a, b};
  plug.SetInputChannelConnections(0, 1, false);
  plug.SetInputChannelConnections(1, 1, true);
  // Channel 0 is skipped without using up a buffer, so channel 1 gets a, the first in the list,
  // and not b.
  plug.AttachInputBuffers(0, 2, bufs, kBlock);
  EXPECT_EQ(plug.InData()[0], plug.In(0)->mScratch.Get());
  EXPECT_EQ(plug.InData()[1], a);
}

// The samples 1 to 12 go in over three blocks and come out three frames late: 0 0 0 1, then 2 3 4
// 5, then 6 7 8 9. The delay line carries three samples from one block into the next, and 10 to 12
// are still in it at the end.
TEST(ChannelDispatch, LatencyDelayLineDelaysThePassThrough)
{
  TestPlugin plug(1, "1-1", 1);
  plug.MakeDelay(1, 1, 3);
  plug.SetLatency(3);
  plug.SetInputChannelConnections(0, 1, true);
  plug.SetOutputChannelConnections(0, 1, true);
  plug.SetBlockSize(4);

  std::vector<double> got;
  for (int block = 0; block < 3; ++block)
  {
    std::vector<double> buf = Ramp(4, 1.0 + 4.0 * block);   // in place
    double* ptrs[1] = {buf.data()};
    plug.AttachInputBuffers(0, 1, ptrs, 4);
    plug.AttachOutputBuffers(0, 1, ptrs);
    plug.PassThroughBuffers(0.0, 4);
    got.insert(got.end(), buf.begin(), buf.end());
  }
  EXPECT_EQ(got, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
