// Bus arrangements, processing setup and the block call, including the
// guards against blocks that break the host's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "AllocationFailure.h"
#include "Vst3TestSupport.h"

using namespace vst3test;

namespace {

// Rig announces this limit in its setup. The guard tests go past it by one frame, 65, and Rig's
// buffers are 16 frames longer so that such a block still ends inside them.
constexpr int kMaxBlock = 64;

// An initialised instance with active buses and buffers for up to kMaxBlock frames.
template <class Sample>
class Rig
{
public:
  // The default sample size follows Sample. On return the buses are active and the setup accepted,
  // so a test can call Run at once or first bend data, the buses or the pointers.
  explicit Rig(int32 sampleSize = std::is_same_v<Sample, double> ? kSample64 : kSample32)
  {
    plug->initialize(nullptr);
    plug->activateBus(kAudio, kInput, 0, true);
    plug->activateBus(kAudio, kOutput, 0, true);
    ProcessSetup setup{kRealtime, sampleSize, kMaxBlock, 48000.0};
    EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
    for (int c = 0; c < 2; ++c)
    {
      in[c].assign(kMaxBlock + 16, Sample(0));
      // The largest input is 0.5 + 79/256, about 0.81, so neither a doubled sample nor silence can
      // equal -7. A -7 left in an output therefore means that nothing wrote there.
      out[c].assign(kMaxBlock + 16, Sample(-7));
      // Channel 0 starts at 0.25 and channel 1 at 0.5, and each frame adds 1/256. These values and
      // their doubles are exact in float and double, which is why the tests can compare with
      // EXPECT_EQ instead of a tolerance.
      for (int i = 0; i < kMaxBlock + 16; ++i) in[c][static_cast<size_t>(i)] = Sample(0.25) * Sample(c + 1) + Sample(i) / Sample(256);
      inPtr[c] = in[c].data();
      outPtr[c] = out[c].data();
    }
    // The bus keeps the address of the pointer array, not a copy of its entries. A test that later
    // nulls inPtr[1] changes what the plug-in sees, and a Rig has to stay where it was built.
    SetBuffers(inBus, inPtr);
    SetBuffers(outBus, outPtr);
    inBus.numChannels = 2;
    outBus.numChannels = 2;
    data.symbolicSampleSize = sampleSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
  }

  // The 32-bit and 64-bit fields have different pointer types, so the choice must be made at
  // compile time: with a plain if, the branch for the other type would not compile.
  static void SetBuffers(AudioBusBuffers& bus, Sample** ptrs)
  {
    if constexpr (std::is_same_v<Sample, double>) bus.channelBuffers64 = ptrs;
    else bus.channelBuffers32 = ptrs;
  }

  // The count goes to process unchecked, so negative and oversized blocks reach the plug-in as a
  // host would send them.
  tresult Run(int nFrames)
  {
    data.numSamples = nFrames;
    return plug->process(data);
  }

  // Looks at the whole buffer, including the 16 spare frames past the block limit, so a write
  // beyond the block counts as well.
  bool OutputUntouched(int c) const
  {
    for (Sample s : out[c]) if (s != Sample(-7)) return false;
    return true;
  }

  std::unique_ptr<TestPlug, PlugDeleter> plug{new TestPlug()};
  std::vector<Sample> in[2], out[2];
  Sample* inPtr[2] = {};
  Sample* outPtr[2] = {};
  AudioBusBuffers inBus, outBus;
  ProcessData data;
};

} // namespace

TEST(BusArrangements, RequestsAdaptTheBuses)
{
  const SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
  // Each row starts from a fresh instance. The bus name shows whether the bus was replaced: a
  // stereo input is called "Main Input", a mono one "Input". A refused request normally leaves
  // stereo in place, but the last row is refused and still ends up mono.
  const struct
  {
    std::vector<SpeakerArrangement> ins, outs;
    tresult result;
    const char* inName;
    SpeakerArrangement inArr, outArr;
  } rows[] = {
    {{stereo}, {stereo}, kResultOk, "Main Input", stereo, stereo},
    {{mono}, {mono}, kResultOk, "Input", mono, mono},
    {{stereo}, {mono}, kResultFalse, "Main Input", stereo, stereo},
    {{}, {stereo}, kResultFalse, "Main Input", stereo, stereo},
    {{mono, mono}, {mono}, kResultFalse, "Input", mono, mono},  // adapted, yet answers 1
  };
  for (const auto& row : rows)
  {
    std::unique_ptr<TestPlug, PlugDeleter> plug(new TestPlug());
    plug->initialize(nullptr);
    // setBusArrangements takes pointers to non-const data, so it gets copies of the const row. The
    // empty list of the fourth row arrives as a count of 0.
    auto ins = row.ins;
    auto outs = row.outs;
    EXPECT_EQ(plug->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                       static_cast<int32>(outs.size())),
              row.result);
    BusInfo bus{};
    plug->getBusInfo(kAudio, kInput, 0, bus);
    EXPECT_EQ(Ascii(bus.name), row.inName);
    SpeakerArrangement arr = 0;
    plug->getBusArrangement(kInput, 0, arr);
    EXPECT_EQ(arr, row.inArr);
    plug->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, row.outArr);
  }

  // Without buses (before initialize) nothing can be arranged.
  std::unique_ptr<TestPlug, PlugDeleter> bare(new TestPlug());
  SpeakerArrangement arr = SpeakerArr::kStereo;
  EXPECT_EQ(bare->setBusArrangements(&arr, 1, &arr, 1), kResultFalse);
}

TEST(BusArrangements, ReplacedBusStartsInactive)
{
  Rig<double> rig;
  SpeakerArrangement mono = SpeakerArr::kMono;
  // The Rig activated its stereo buses in the constructor. The mono request puts new ones in their
  // place, and that activation does not carry over.
  ASSERT_EQ(rig.plug->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
  rig.inBus.numChannels = 1;
  rig.outBus.numChannels = 1;
  // An inactive output is no error: the call answers kResultOk and simply leaves the buffer alone.
  EXPECT_EQ(rig.Run(8), kResultOk);
  EXPECT_TRUE(rig.OutputUntouched(0));  // the new "Output" bus is not active yet
}

TEST(ProcessingSetup, SampleSizesAndWhatSetupResets)
{
  // kSample32 is 0 and kSample64 is 1, so 2 and -1 are the nearest values outside either end of
  // the valid range.
  const struct
  {
    int32 size;
    tresult result;
  } rows[] = {{kSample32, kResultOk}, {kSample64, kResultOk}, {2, kResultFalse}, {-1, kResultFalse}};
  for (const auto& row : rows)
  {
    // This instance is never initialised, so the rows also show that setup does not depend on
    // initialize having run.
    TestPlug plug;
    EXPECT_EQ(plug.canProcessSampleSize(row.size), row.result) << row.size;
    ProcessSetup setup{kRealtime, row.size, 32, 96000.0};
    EXPECT_EQ(plug.setupProcessing(setup), row.result) << row.size;
    // A refused size leaves the values of a new instance: 44100 Hz, block size 0 and no call of
    // Reset. An accepted one sets rate and block size and calls Reset once.
    EXPECT_EQ(plug.CurrentSampleRate(), row.result == kResultOk ? 96000.0 : 44100.0);
    EXPECT_EQ(plug.BlockSize(), row.result == kResultOk ? 32 : 0);
    EXPECT_EQ(plug.resets, row.result == kResultOk ? 1 : 0);
  }

  Rig<double> rig;
  rig.plug->SetHostBypass(true);
  // Everything but the process mode differs from the Rig's setup. The refusal must leave both the
  // host bypass and the stored 64-bit sample size as they were.
  ProcessSetup refused{kRealtime, 2, 16, 22050.0};
  rig.plug->setupProcessing(refused);
  EXPECT_TRUE(rig.plug->IsHostBypassed());
  EXPECT_EQ(rig.plug->getProcessSetup().symbolicSampleSize, kSample64);
  // An accepted setup, by contrast, switches the host bypass off, and the bypass parameter the
  // controller reports has to follow it back to 0.
  ProcessSetup setup{kOffline, kSample64, kMaxBlock, 48000.0};
  rig.plug->setupProcessing(setup);
  EXPECT_FALSE(rig.plug->IsHostBypassed());
  EXPECT_EQ(rig.plug->getParamNormalized(Vst3Plugin::kBypassParamID), 0.0);
  EXPECT_TRUE(rig.plug->IsRenderingOffline());
  EXPECT_EQ(rig.plug->getLatencySamples(), 0u);
  EXPECT_EQ(rig.plug->getTailSamples(), 0u);
  EXPECT_EQ(rig.plug->setActive(true), kResultOk);
}

// Memory for the new buffers runs out: the host is told, and the previous
// setup (buffers, rate, host bypass, sample size) serves on.
TEST(ProcessingSetup, ASetupThatCannotGetItsBuffersChangesNothing)
{
  Rig<double> rig;
  rig.plug->SetHostBypass(true);
  // Read after the Rig's own setup has already reset the plug-in, so the later comparison sees
  // only resets caused by the failed setup.
  const int resets = rig.plug->resets;
  {
    // The inner scope ends this object right after the refused setup, so the checks and the block
    // below run without it.
    AllocationFailure noMemory(1 << 20);
    // Sample size, block size (1048576 frames) and rate all differ from the Rig's 64-bit, 64
    // frames and 48000 Hz, so any field applied before the failure would show in the checks below.
    ProcessSetup setup{kRealtime, kSample32, 1 << 20, 96000.0};
    EXPECT_EQ(rig.plug->setupProcessing(setup), kOutOfMemory);
  }
  EXPECT_EQ(rig.plug->BlockSize(), kMaxBlock);
  EXPECT_EQ(rig.plug->CurrentSampleRate(), 48000.0);
  EXPECT_TRUE(rig.plug->IsHostBypassed());
  EXPECT_EQ(rig.plug->getProcessSetup().symbolicSampleSize, kSample64);
  EXPECT_EQ(rig.plug->resets, resets);
  // With the host bypass on, the input would pass through unchanged and the hook would not run. It
  // has to be off for the doubling below to appear.
  rig.plug->SetHostBypass(false);
  ASSERT_EQ(rig.Run(kMaxBlock), kResultOk);
  // The last frame of a full block shows that the old buffers still hold all 64 frames: the input
  // 0.5 + 63/256 = 0.74609375 comes out as 1.4921875.
  EXPECT_EQ(rig.out[1][kMaxBlock - 1], 2.0 * rig.in[1][kMaxBlock - 1]);
}

TEST(Process, StereoBlocksRunTheHookInBothSampleSizes)
{
  Rig<double> rig64;
  ASSERT_EQ(rig64.Run(kMaxBlock), kResultOk);
  Rig<float> rig32;
  ASSERT_EQ(rig32.Run(kMaxBlock), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kMaxBlock; ++i)
    {
      EXPECT_EQ(rig64.out[c][i], 2.0 * rig64.in[c][i]);
      // The hook works on doubles in either case, so a 32-bit block is widened before it and
      // narrowed after it.
      EXPECT_EQ(rig32.out[c][i], static_cast<float>(2.0 * rig32.in[c][i]));
    }
  EXPECT_EQ(rig64.out[0][kMaxBlock], -7.0);  // nothing past the block
}

// Buffers of the other sample size than the setup's are not read in the
// setup's size: the block is refused, and the silence is written in the
// block's own size (16 floats are the first 8 doubles of each buffer).
TEST(Process, BlockOfTheOtherSampleSizeIsRefusedWithSilenceOfItsOwnSize)
{
  Rig<double> rig;
  // Only the block's declared size changes. The setup stays 64-bit and the memory behind the
  // pointers still holds doubles, which is why the checks below count in doubles.
  rig.data.symbolicSampleSize = kSample32;
  EXPECT_EQ(rig.Run(16), kResultFalse);
  EXPECT_EQ(rig.plug->blocks, 0);
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_EQ(rig.out[c][7], 0.0);
    EXPECT_EQ(rig.out[c][8], -7.0);
  }
  // A flush moves no sample: its sample size does not matter.
  rig.data.numSamples = 0;
  EXPECT_EQ(rig.plug->process(rig.data), kResultOk);
}

TEST(Process, MonoBlockReadsSilenceOnTheSecondInput)
{
  Rig<float> rig;
  ASSERT_EQ(rig.Run(16), kResultOk);  // stereo first: scratch holds samples
  rig.inBus.numChannels = 1;
  rig.outBus.numChannels = 1;
  // The stereo block wrote to this buffer, so the marker has to be restored before OutputUntouched
  // can say anything about the mono block.
  rig.out[1].assign(rig.out[1].size(), -7.0f);
  ASSERT_EQ(rig.Run(16), kResultOk);
  // The hook reads two channels whatever the bus carries. For a mono block the second must be 16
  // zeros, not the samples left from the stereo block.
  EXPECT_EQ(rig.plug->seenInput[1], std::vector<double>(16, 0.0));
  EXPECT_EQ(rig.out[0][5], static_cast<float>(2.0 * rig.in[0][5]));
  EXPECT_TRUE(rig.OutputUntouched(1));
}

TEST(Process, InactiveOrExtraOutputBusesAreNotWritten)
{
  Rig<double> rig;
  rig.plug->activateBus(kAudio, kOutput, 0, false);
  ASSERT_EQ(rig.Run(8), kResultOk);
  EXPECT_TRUE(rig.OutputUntouched(0));
  EXPECT_TRUE(rig.OutputUntouched(1));

  // A second bus lies beyond the instance's channels and the component's buses.
  Rig<double> two;
  std::vector<double> extra(kMaxBlock, -7.0);
  // Both channels point at one buffer, so a write to either channel of the second bus would show
  // in extra.
  double* extraPtr[2] = {extra.data(), extra.data()};
  AudioBusBuffers outs[2];
  // The copied bus still refers to the pointer array inside two, so the first bus goes on writing
  // to two.out.
  outs[0] = two.outBus;
  outs[1].numChannels = 2;
  outs[1].channelBuffers64 = extraPtr;
  two.data.outputs = outs;
  two.data.numOutputs = 2;
  ASSERT_EQ(two.Run(8), kResultOk);
  EXPECT_EQ(two.out[1][0], 2.0 * two.in[1][0]);
  EXPECT_EQ(extra, std::vector<double>(kMaxBlock, -7.0));
}

TEST(Process, HostBypassPassesTheInputThroughExactly)
{
  Rig<float> rig;
  // Just above the threshold: 0.51 switches the bypass on, while the automation table below shows
  // that 0.5 leaves it off.
  TestQueue bypass(Vst3Plugin::kBypassParamID, {0.51});
  TestChanges changes;
  changes.queues = {&bypass};
  rig.data.inputParameterChanges = &changes;
  ASSERT_EQ(rig.Run(kMaxBlock), kResultOk);
  EXPECT_TRUE(rig.plug->IsHostBypassed());
  EXPECT_EQ(rig.plug->blocks, 0);
  for (int c = 0; c < 2; ++c)
    EXPECT_TRUE(std::equal(rig.in[c].begin(), rig.in[c].begin() + kMaxBlock, rig.out[c].begin()));
}

TEST(Automation, LastPointOfEachQueueAppliesBeforeTheAudio)
{
  // Bass starts at 0.8, so 0.8 in a row means it was left alone or restored. Three points on one
  // queue give a single change notice. In the first preset row, bass goes to 0.1 (the first 0 in
  // changes), then the preset sets all seven parameters (0 to 6) and brings bass back to 0.8.
  const struct
  {
    const char* what;
    std::vector<TestQueue*> queues;
    double bass;      // plain value after the block
    bool bypassed;
    std::vector<int> changes;
  } rows[] = {
    {"last point wins", {new TestQueue(0, {0.2, 0.5, 0.9})}, 0.9, false, {0}},
    {"bypass at 0.5 stays off", {new TestQueue(Vst3Plugin::kBypassParamID, {0.5})}, 0.8, false, {}},
    {"no points", {new TestQueue(0, {})}, 0.8, false, {}},
    {"getPoint fails", {new TestQueue(0, {0.3}, true)}, 0.8, false, {}},
    {"unknown IDs", {new TestQueue(7, {0.3}), new TestQueue(0xFFFFFFFF, {0.3})}, 0.8, false, {}},
    {"preset 0.99 restores defaults",
     {new TestQueue(0, {0.1}), new TestQueue(Vst3Plugin::kPresetParamID, {0.99})},
     0.8, false, {0, 0, 1, 2, 3, 4, 5, 6}},
    {"preset 1.0 asks for a preset that is not there",
     {new TestQueue(0, {0.1}), new TestQueue(Vst3Plugin::kPresetParamID, {1.0})}, 0.1, false, {0}},
    {"below 0 counts as 0", {new TestQueue(0, {-1e300})}, 0.0, false, {0}},
    {"above 1 counts as 1", {new TestQueue(0, {1e6})}, 1.0, false, {0}},
    {"NaN changes nothing",
     {new TestQueue(0, {std::nan("")}), new TestQueue(Vst3Plugin::kBypassParamID, {std::nan("")})},
     0.8, false, {}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    Rig<double> rig;
    // Drops whatever construction and setup recorded, so that the list compared below holds the
    // block's changes alone.
    rig.plug->paramChanges.clear();
    TestChanges changes;
    // TestChanges only borrows the queues, so they have to live until Run has returned. The row's
    // queues are deleted after the last check that needs them.
    changes.queues.assign(row.queues.begin(), row.queues.end());
    rig.data.inputParameterChanges = &changes;
    ASSERT_EQ(rig.Run(16), kResultOk);
    EXPECT_DOUBLE_EQ(rig.plug->Plain(0), row.bass);
    EXPECT_EQ(rig.plug->IsHostBypassed(), row.bypassed);
    EXPECT_EQ(rig.plug->paramChanges, row.changes);
    for (auto* q : row.queues) delete q;
  }
}

TEST(Guards, OversizedOrEarlyBlocksAreRefusedWithSilence)
{
  // Automation still applies; every present output buffer gets numSamples zeros.
  Rig<float> rig;
  TestQueue bass(0, {0.3});
  TestChanges changes;
  changes.queues = {&bass};
  rig.data.inputParameterChanges = &changes;
  // One frame over the limit: 65 frames against a setup for 64.
  EXPECT_EQ(rig.Run(kMaxBlock + 1), kResultFalse);
  EXPECT_DOUBLE_EQ(rig.plug->Plain(0), 0.3);
  EXPECT_EQ(rig.plug->blocks, 0);
  for (int c = 0; c < 2; ++c)
  {
    // Index 64 is the 65th and last frame of the refused block and must be silenced. Index 65 lies
    // just past it and keeps its marker.
    EXPECT_EQ(rig.out[c][kMaxBlock], 0.0f);
    EXPECT_EQ(rig.out[c][kMaxBlock + 1], -7.0f);
  }

  // Before any setup the block size is 0: any frames are too many.
  std::unique_ptr<TestPlug, PlugDeleter> early(new TestPlug());
  early->initialize(nullptr);
  early->activateBus(kAudio, kOutput, 0, true);  // an inactive bus is never written
  std::vector<float> buf(8, -7.0f);
  // The bus announces two channels but the second has no buffer. Writing the silence has to skip
  // the null pointer and still fill the first channel.
  float* ptrs[2] = {buf.data(), nullptr};
  AudioBusBuffers out;
  out.numChannels = 2;
  out.channelBuffers32 = ptrs;
  ProcessData data;
  data.numSamples = 8;
  data.numOutputs = 1;
  data.outputs = &out;
  EXPECT_EQ(early->process(data), kResultFalse);
  EXPECT_EQ(buf, std::vector<float>(8, 0.0f));

  // A flush: no buses, no samples, automation only.
  ProcessData flush;
  flush.numOutputs = 3;  // but no array
  // A TestQueue is not used up by reading, so the same 0.3 can be sent to a second instance.
  flush.inputParameterChanges = &changes;
  EXPECT_EQ(early->process(flush), kResultOk);
  EXPECT_DOUBLE_EQ(early->Plain(0), 0.3);
  // Zero frames do not exceed a block size of 0, so the flush gets through where the 8 frames
  // before it were refused, and the hook runs with nothing to process.
  EXPECT_EQ(early->blocks, 1);
}

TEST(Guards, MissingBuffersCountAsUnconnectedChannels)
{
  const struct
  {
    const char* what;
    bool nullInputArray, nullChannelArray, nullSecondChannel;
  } rows[] = {
    {"null inputs array", true, false, false},
    {"null channel buffer array", false, true, false},
    {"null second channel pointer", false, false, true},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    Rig<double> rig;
    ASSERT_EQ(rig.Run(8), kResultOk);  // connected first, so a stale pointer would show
    if (row.nullInputArray) rig.data.inputs = nullptr;
    if (row.nullChannelArray)
    {
      // Both directions lose their arrays while the buses still announce two channels, so the
      // channel count alone must not lead to a read through the array.
      rig.inBus.channelBuffers64 = nullptr;
      rig.outBus.channelBuffers64 = nullptr;
    }
    if (row.nullSecondChannel)
    {
      rig.inPtr[1] = nullptr;
      rig.outPtr[1] = nullptr;
    }
    // The first, connected block filled both outputs, so the markers are put back before the block
    // that matters.
    rig.out[0].assign(rig.out[0].size(), -7.0);
    rig.out[1].assign(rig.out[1].size(), -7.0);
    ASSERT_EQ(rig.Run(8), kResultOk);
    EXPECT_EQ(rig.plug->seenInput[1], std::vector<double>(8, 0.0));
    // With only the inputs missing, the outputs are still connected and channel 1 receives the
    // doubled silence, so it may be checked as untouched only in the other two rows.
    if (!row.nullInputArray) { EXPECT_TRUE(rig.OutputUntouched(1)); }
    // Losing the second channel must not cost the first one its processing.
    if (row.nullSecondChannel) { EXPECT_EQ(rig.out[0][2], 2.0 * rig.in[0][2]); }
  }
}

TEST(Guards, NegativeFramesAndSurplusChannelsReadNothingExtra)
{
  Rig<double> rig;
  // A negative count is accepted like a flush: the answer is kResultOk and no sample is written.
  EXPECT_EQ(rig.Run(-5), kResultOk);
  EXPECT_TRUE(rig.OutputUntouched(0));

  // The bus announces more channels than the instance has; only two pointers exist.
  auto* inPtrs = new double*[2]{rig.in[0].data(), rig.in[1].data()};
  auto* outPtrs = new double*[2]{rig.out[0].data(), rig.out[1].data()};
  rig.inBus.numChannels = 6;
  rig.outBus.numChannels = 6;
  rig.inBus.channelBuffers64 = inPtrs;
  rig.outBus.channelBuffers64 = outPtrs;
  EXPECT_EQ(rig.Run(8), kResultOk);
  EXPECT_EQ(rig.Run(kMaxBlock + 1), kResultFalse);  // the refusal reads no further either
  // The buses keep these addresses, so no further block may run on this rig after the arrays are
  // gone.
  delete[] inPtrs;
  delete[] outPtrs;
}

namespace {

using testsupport::ControlBits;
using testsupport::kFlushBothBits;
using testsupport::ReadFloatMode;

// Compares bytes because == is too weak here: it calls 0.0 and -0.0 equal, and with
// denormals-are-zero set it also takes a subnormal such as 1e-310 for zero.
bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Whatever mode the host's audio thread has, a block's work (its automation
// too) runs with flush-to-zero and denormals-are-zero, and the thread gets
// its own mode back on every way out of the call.
TEST(FloatMode, EveryWayOutOfABlockGivesTheCallerItsMode)
{
  if (!testsupport::kHasFloatMode) GTEST_SKIP() << "no MXCSR on this processor";
  enum class Way { block64, block32, hostBypass, flush, oversized, otherSampleSize, failingHook };
  // Ways that share the default branch of the switch below differ only in what is prepared before
  // the call: the bypass queue, the block's sample size or the throwing hook.
  const struct
  {
    const char* what;
    Way way;
    tresult result;
    bool runsHook;
  } ways[] = {
    {"64-bit block", Way::block64, kResultOk, true},
    {"32-bit block", Way::block32, kResultOk, true},
    {"host bypass", Way::hostBypass, kResultOk, false},
    {"flush", Way::flush, kResultOk, true},
    {"oversized block", Way::oversized, kResultFalse, false},
    {"block of the other sample size", Way::otherSampleSize, kResultFalse, false},
    {"hook that throws", Way::failingHook, kInternalError, true},
  };
  for (const auto& mode : testsupport::kCallerModes)
    for (const auto& row : ways)
    {
      SCOPED_TRACE(std::string(mode.name) + ", " + row.what);
      // Both rigs are built before the caller's mode is set, so their construction and setup run
      // in the thread's ordinary mode and only the block call meets the mode under test.
      Rig<double> rig64;
      Rig<float> rig32;
      TestPlug& plug = row.way == Way::block32 ? *rig32.plug : *rig64.plug;
      TestQueue bass(0, {0.3});
      TestQueue bypass(Vst3Plugin::kBypassParamID, {1.0});
      TestChanges changes;
      changes.queues = {&bass};
      if (row.way == Way::hostBypass) changes.queues.push_back(&bypass);
      rig64.data.inputParameterChanges = &changes;
      rig32.data.inputParameterChanges = &changes;
      if (row.way == Way::otherSampleSize) rig64.data.symbolicSampleSize = kSample32;
      plug.throwInBlock = row.way == Way::failingHook;
      // Forgets the changes made during construction, so that exactly one entry, for the bass
      // queue, is expected after the call.
      plug.paramChangeModes.clear();

      const testsupport::ScopedFloatMode caller(mode.set, mode.clear);
      // Read back from the processor after setting, so the comparison is with the mode the thread
      // really has.
      const unsigned before = ControlBits(ReadFloatMode());
      tresult result = kResultOk;
      switch (row.way)
      {
      case Way::block32: result = rig32.Run(kMaxBlock); break;
      case Way::flush: result = rig64.Run(0); break;
      case Way::oversized: result = rig64.Run(kMaxBlock + 1); break;
      default: result = rig64.Run(kMaxBlock); break;
      }
      // The first check after the call, and it applies to refused blocks and to the throwing hook
      // too, since the mode must be restored on those paths as well.
      EXPECT_EQ(ControlBits(ReadFloatMode()), before);
      EXPECT_EQ(result, row.result);
      EXPECT_EQ(plug.blocks, row.runsHook ? 1 : 0);
      if (row.runsHook)
      {
        // The block adds the two flush bits and must leave the caller's other control bits as they
        // are.
        EXPECT_EQ(ControlBits(plug.blockMode), before | kFlushBothBits);
      }
      // Every row changes bass once, even when the block is refused or bypassed. The host bypass
      // queue adds no notice of its own.
      EXPECT_EQ(plug.paramChangeModes.size(), 1u);
      for (unsigned inside : plug.paramChangeModes) EXPECT_EQ(ControlBits(inside), before | kFlushBothBits);
    }
}

// In the block's mode a subnormal counts as the zero of its sign: in the
// widening of 32-bit input and in the automation's arithmetic.
TEST(FloatMode, TheWideningAndTheAutomationReadSubnormalsAsZero)
{
  if (!testsupport::kHasFloatMode) GTEST_SKIP() << "no MXCSR on this processor";
  Rig<float> rig;
  // 1e-40 is subnormal as a float but an ordinary number as a double. Once widened it would no
  // longer be flushed, so the zero has to come from the widening itself.
  rig.in[0][3] = 1e-40f;
  rig.in[1][5] = -1e-40f;
  TestQueue bass(0, {5e-324});
  TestChanges changes;
  changes.queues = {&bass};
  rig.data.inputParameterChanges = &changes;
  // The caller has both flush bits off, so the zeros expected below can only come from the mode
  // the block sets for itself.
  const testsupport::ScopedFloatMode caller(0, kFlushBothBits);
  ASSERT_EQ(rig.Run(16), kResultOk);
  EXPECT_TRUE(SameBits(rig.plug->seenInput[0][3], 0.0)) << rig.plug->seenInput[0][3];
  EXPECT_TRUE(SameBits(rig.plug->seenInput[1][5], -0.0)) << rig.plug->seenInput[1][5];
  // An ordinary neighbour, 0.25 + 4/256 = 0.265625, must be widened unchanged.
  EXPECT_TRUE(SameBits(rig.plug->seenInput[0][4], static_cast<double>(rig.in[0][4])));
  // Bass started at 0.8, so a zero shows that the point was applied and its subnormal value
  // flushed.
  EXPECT_TRUE(SameBits(rig.plug->Plain(0), 0.0)) << rig.plug->Plain(0);
}

// The controller and the state calls keep the caller's mode: with the host's
// thread as it is here, a subnormal value stays what it is.
TEST(FloatMode, ControllerAndStateCallsRunInTheCallersMode)
{
  if (!testsupport::kHasFloatMode) GTEST_SKIP() << "no MXCSR on this processor";
  Rig<double> rig;
  const testsupport::ScopedFloatMode caller(0, kFlushBothBits);
  const unsigned before = ControlBits(ReadFloatMode());
  rig.plug->paramChangeModes.clear();
  ASSERT_EQ(rig.plug->setParamNormalized(0, 5e-324), kResultOk);
  EXPECT_TRUE(SameBits(rig.plug->Plain(0), 5e-324)) << rig.plug->Plain(0);

  TestStream blob;
  // One double per parameter in index order, so 1e-310 goes to parameter 1, whose range starts at
  // 0 and therefore admits it.
  for (double v : {0.8, 1e-310, 0.7, 0.5, 0.5, 0.0, 1.0}) blob.PutDouble(v);
  blob.PutInt(0);
  IEditController* controller = rig.plug.get();
  ASSERT_EQ(controller->setState(&blob), kResultOk);
  EXPECT_TRUE(SameBits(rig.plug->Plain(1), 1e-310)) << rig.plug->Plain(1);
  // Without this the loop below would also pass on an empty list, that is, if no change had been
  // reported.
  ASSERT_FALSE(rig.plug->paramChangeModes.empty());
  for (unsigned mode : rig.plug->paramChangeModes) EXPECT_EQ(ControlBits(mode), before);
  EXPECT_EQ(ControlBits(ReadFloatMode()), before);
}
