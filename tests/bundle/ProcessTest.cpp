// Audio through the bundle: every sample size, channel count and buffer layout
// against the chain model, and the per-block automation rules.
#include <cmath>

#include "Rendering.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Every entry of kBlockSizes stays at or below this, so the setup made with it refuses no block
// for its length.
constexpr int32 kMaxBlock = 512;
// Plug-in and model must be cut by the same list. A change takes hold for a whole block, so the
// cutting decides which samples it reaches. The zeros put empty blocks at the start and in the
// middle of the run.
const std::vector<int32> kBlockSizes = {0, 1, 17, 512, 0, 256, 511, 3, 512, 100, 64};

struct IoCase
{
  const char* name;
  int32 sampleSize;
  int channels;
  bool inPlace;
  double sampleRate;
};

// The numeric values index the name table in renderCaseName, so a new mode needs a name at the
// same position there.
enum class Mode
{
  bothSwitchesBypassed,
  defaults,
  tremoloOn,
  ampBypassedTremoloOn
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of the
// type it prints.
void PrintTo(const IoCase& io, std::ostream* os)
{
  *os << io.name;
}

void PrintTo(Mode mode, std::ostream* os)
{
  *os << static_cast<int>(mode);
}

std::vector<Automation> automationFor(Mode mode)
{
  // A change in the middle of the run: several points, the last one counts.
  const std::vector<Automation> later = {{5, kBass, {0.2, 0.5, 0.9}}, {5, kTreble, {0.95}}, {8, kMid, {0.05}}};
  std::vector<Automation> automation;
  switch (mode)
  {
  case Mode::bothSwitchesBypassed:
    // Returns at once, without the later tone changes: this mode is also compared with the raw
    // input.
    return {{0, kAmpBypass, {1.0}}, {0, kTremoloBypass, {1.0}}};
  case Mode::defaults:
    automation = {};
    break;
  case Mode::tremoloOn:
    // The switches are bypasses, so 0.0 turns the tremolo on and 1.0 would take it out.
    automation = {{0, kTremoloBypass, {0.0}}, {0, kSpeed, {0.8}}, {0, kDepth, {0.75}}};
    break;
  case Mode::ampBypassedTremoloOn:
    automation = {{0, kAmpBypass, {1.0}}, {0, kTremoloBypass, {0.0}}, {0, kSpeed, {1.0}}, {0, kDepth, {1.0}}};
    break;
  }
  automation.insert(automation.end(), later.begin(), later.end());
  return automation;
}

class RenderTest : public ::testing::TestWithParam<std::tuple<IoCase, Mode>>
{
protected:
  // Sample must agree with the case's sampleSize, because prepare() announces that size and blocks
  // of the other size are refused. The function returns void since the ASSERT macros leave it with
  // a plain return.
  template <typename Sample>
  void run()
  {
    const auto& [io, mode] = GetParam();
    ASSERT_INSTANCE(plugin);
    ASSERT_EQ(plugin->processor().prepare(io.channels, io.sampleSize, kMaxBlock, io.sampleRate), kResultOk);

    // Kept const because it is needed three times: for the plug-in, for the model and for the
    // bypass comparison, also when the plug-in works in place.
    const Signal<Sample> input = testSignal<Sample>(io.channels, 6000, 3);
    const auto automation = automationFor(mode);
    Signal<Sample> output;
    ASSERT_EQ(pluginRender(*plugin, input, output, kBlockSizes, io.inPlace, automation), kResultOk);

    // A fresh model at the rate given to prepare(), so that both chains start from the same state.
    ChainModel model(io.sampleRate);
    const Signal<Sample> expected = modelRender(model, input, kBlockSizes, automation);
    EXPECT_TRUE(sameBits(output, expected));
    // This check does without the model, so a mistake shared by model and plug-in would still
    // show. It can ask for identical bits even for floats, since widening a float to double and
    // narrowing it again gives the same value.
    if (mode == Mode::bothSwitchesBypassed)
    {
      EXPECT_TRUE(sameBits(output, input));
    }
  }
};

TEST_P(RenderTest, MatchesTheChainBitForBit)
{
  // The sample size is a run-time parameter but the buffers need a compile-time type; this is
  // where one becomes the other.
  if (std::get<0>(GetParam()).sampleSize == kSample32)
    run<float>();
  else
    run<double>();
}

// The eight rows are all combinations of two sample sizes, two channel counts and two buffer
// layouts. The sample rates are only spread over them, not combined with each.
const IoCase kIoCases[] = {
  {"f32_stereo_separate", kSample32, 2, false, 48000.0}, {"f32_stereo_inplace", kSample32, 2, true, 44100.0},
  {"f32_mono_separate", kSample32, 1, false, 44100.0},   {"f32_mono_inplace", kSample32, 1, true, 48000.0},
  {"f64_stereo_separate", kSample64, 2, false, 44100.0}, {"f64_stereo_inplace", kSample64, 2, true, 48000.0},
  {"f64_mono_separate", kSample64, 1, false, 48000.0},   {"f64_mono_inplace", kSample64, 1, true, 96000.0},
};

// GoogleTest needs a distinct name for each parameter set. The row name and the mode name together
// give one, for example f32_mono_inplace_tremolo for Mode::tremoloOn, whose value is 2.
std::string renderCaseName(const ::testing::TestParamInfo<std::tuple<IoCase, Mode>>& info)
{
  static const char* modes[] = {"bypassed", "defaults", "tremolo", "ampBypassedTremolo"};
  return std::string(std::get<0>(info.param).name) + "_" + modes[static_cast<int>(std::get<1>(info.param))];
}

// Eight rows times four modes make 32 tests.
INSTANTIATE_TEST_SUITE_P(Bundle, RenderTest,
                         ::testing::Combine(::testing::ValuesIn(kIoCases),
                                            ::testing::Values(Mode::bothSwitchesBypassed, Mode::defaults,
                                                              Mode::tremoloOn, Mode::ampBypassedTremoloOn)),
                         renderCaseName);

// One block of 64-bit stereo with the given changes; the model gets the same.
struct OneBlock
{
  std::unique_ptr<Instance> plugin;
  // The rate must equal the one start() gives the plug-in. The model lives as long as the
  // instance, so several calls of block() continue one signal history on both sides.
  ChainModel model {48000.0};
  // A test may change samples before it calls block(), which hands the same signal to both sides.
  Signal<double> input = testSignal<double>(2, 256, 9);

  // Must have returned true before block() is called, since that uses plugin without a check.
  bool start()
  {
    plugin = makeInstance();
    return plugin && plugin->processor().prepare(2, kSample64, kMaxBlock, 48000.0) == kResultOk;
  }

  // Runs the block through both and compares.
  ::testing::AssertionResult block(IParameterChanges* changes, const std::vector<std::pair<ParamID, double>>& modelChanges)
  {
    // The copy gives the output its shape and separate storage, which leaves the input intact for
    // the model.
    Signal<double> output = input;
    double* in[2] = {input[0].data(), input[1].data()};
    double* out[2] = {output[0].data(), output[1].data()};
    const tresult result = plugin->processor().processBlock<double>(in, 2, out, 2, 256, changes);
    if (result != kResultOk)
      return ::testing::AssertionFailure() << "process answered " << result;
    // The caller states what the model should get instead of having it derived from the queues. A
    // test can therefore send three points and expect one, or send a queue and expect nothing.
    for (const auto& [id, value] : modelChanges)
      applyToModel(model, id, value);
    // The model advances by one block per successful call, in step with the plug-in. After a
    // refused block this line is not reached and the model stays where it was.
    const Signal<double> expected = modelRender(model, input, {256});
    return sameBits(output, expected);
  }
};

TEST(Automation, LastPointOfAQueueHoldsForTheWholeBlock)
{
  OneBlock run;
  ASSERT_TRUE(run.start());
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  // The points lie at samples 0, 100 and 200 of 256, while the model takes 0.9 from sample 0. A
  // plug-in that followed the offsets would differ in the first 200 samples.
  changes->add(kBass, 0.2, 0).add(kBass, 0.5, 100).add(kBass, 0.9, 200);
  EXPECT_TRUE(run.block(changes.get(), {{kBass, 0.9}}));
  EXPECT_EQ(run.plugin->normalized(kBass), 0.9);
}

TEST(Automation, BypassTurnsOnAboveOneHalf)
{
  struct Row
  {
    double value;
    bool bypassed;
  };
  // 0.5 itself is still off, so the comparison is strict. The value read back is the switch
  // position: 0.51 comes back as 1.0.
  for (const Row row : {Row {0.5, false}, Row {0.51, true}, Row {1.0, true}, Row {0.0, false}})
  {
    SCOPED_TRACE(row.value);
    // A new instance for each row, so no bypass state is carried over from the row before.
    OneBlock run;
    ASSERT_TRUE(run.start());
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    changes->add(kBypassId, row.value);
    EXPECT_TRUE(run.block(changes.get(), {{kBypassId, row.value}}));
    EXPECT_EQ(run.plugin->normalized(kBypassId), row.bypassed ? 1.0 : 0.0);
  }
}

TEST(Automation, PresetBelowOneRestoresTheDefaultsAndOneChangesNothing)
{
  OneBlock run;
  ASSERT_TRUE(run.start());
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  const std::vector<std::pair<ParamID, double>> moved = {{kBass, 0.1}, {kMid, 0.9},  {kTreble, 0.3},
                                                         {kSpeed, 0.6}, {kDepth, 0.9}, {kAmpBypass, 1.0},
                                                         {kTremoloBypass, 0.0}};
  for (const auto& [id, value] : moved)
    changes->add(id, value);
  ASSERT_TRUE(run.block(changes.get(), moved));

  // Without this the earlier queues would be sent again along with the preset and hide its effect.
  changes->clear();
  changes->add(kPresetId, 1.0);
  // With one preset, 1.0 gives index 1, which is past the only index 0. The model is told nothing
  // and the moved values must survive.
  EXPECT_TRUE(run.block(changes.get(), {}));
  for (const auto& [id, value] : moved)
    EXPECT_EQ(run.plugin->normalized(id), value) << "parameter " << id;

  changes->clear();
  changes->add(kPresetId, 0.99);
  // 0.99 truncates to index 0. The audio comparison also shows that the restored values reach the
  // chain, not just the values read back.
  EXPECT_TRUE(run.block(changes.get(), {{kPresetId, 0.99}}));
  for (int i = 0; i < kParamCount; ++i)
    EXPECT_EQ(run.plugin->normalized(static_cast<ParamID>(i)), normalizedFromPlain(i, kParamRanges[i].defaultValue))
      << "parameter " << i;
}

// A program change names preset (int)(presets x value), truncated toward zero:
// with the one preset, values from just above -1 up to just below 1 restore it
// and every other value names no preset and changes nothing.
TEST(Automation, ProgramChangesOutsideZeroToOneNameAPresetByTruncation)
{
  // -0.3 tells truncation from rounding down: truncated it is 0 and names the preset, rounded down
  // it would be -1 and name none.
  const struct
  {
    double value;
    bool restoresDefaults;
  } rows[] = {{-0.3, true}, {-1.0, false}, {-1.5, false}, {-7.0, false}, {std::nan(""), false}, {1.5, false}};
  const std::vector<std::pair<ParamID, double>> moved = {{kBass, 0.1}, {kDepth, 0.9}, {kAmpBypass, 1.0}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.value);
    OneBlock run;
    ASSERT_TRUE(run.start());
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    for (const auto& [id, value] : moved)
      changes->add(id, value);
    ASSERT_TRUE(run.block(changes.get(), moved));

    changes->clear();
    changes->add(kPresetId, row.value);
    EXPECT_TRUE(run.block(changes.get(), {{kPresetId, row.value}}));
    for (const auto& [id, value] : moved)
    {
      // The ID serves as index into kParamRanges, so moved may hold only the effect's own
      // parameters, not kBypassId or kPresetId.
      const double expected = row.restoresDefaults ? normalizedFromPlain(id, kParamRanges[id].defaultValue) : value;
      EXPECT_EQ(run.plugin->normalized(id), expected) << "parameter " << id;
    }
  }
}

TEST(Automation, QueuesThatCannotBeReadOrNameNothingChangeNothing)
{
  struct Row
  {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fill)(testhost::ParameterChanges&);
  };
  const Row rows[] = {
    {"no points", [](testhost::ParameterChanges& c) { c.queue(kBass); }},
    {"getPoint fails",
     [](testhost::ParameterChanges& c) {
       // The point gives the failing read something to lose: if 0.1 reached the bass, the
       // comparison with the default below would fail.
       c.add(kBass, 0.1);
       c.queue(kBass).setGetPointFails(true);
     }},
    {"missing queue", [](testhost::ParameterChanges& c) { c.addMissingQueue(); }},
    {"ID 7", [](testhost::ParameterChanges& c) { c.add(7, 0.3); }},
    {"ID 0x12345678", [](testhost::ParameterChanges& c) { c.add(0x12345678, 0.3); }},
    {"ID -1", [](testhost::ParameterChanges& c) { c.add(0xFFFFFFFFu, 0.3); }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    OneBlock run;
    ASSERT_TRUE(run.start());
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    row.fill(*changes);
    // The model gets no change, so the audio must be that of the default settings.
    EXPECT_TRUE(run.block(changes.get(), {}));
    for (int i = 0; i < kParamCount; ++i)
      EXPECT_EQ(run.plugin->normalized(static_cast<ParamID>(i)), normalizedFromPlain(i, kParamRanges[i].defaultValue));
    // Checked on its own because the loop over kParamCount does not cover the host bypass.
    EXPECT_EQ(run.plugin->normalized(kBypassId), 0.0);
  }
}

TEST(Automation, AFlushAppliesTheChangesAndAnswersOk)
{
  ASSERT_INSTANCE(plugin);
  ASSERT_EQ(plugin->processor().prepare(2, kSample32, kMaxBlock, 48000.0), kResultOk);
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kDepth, 0.125).add(kBypassId, 1.0);
  // No audio is compared here; what counts is that the new values can be read back right after the
  // call.
  EXPECT_EQ(plugin->processor().flush(changes.get()), kResultOk);
  EXPECT_EQ(plugin->normalized(kDepth), 0.125);
  EXPECT_EQ(plugin->normalized(kBypassId), 1.0);
}

TEST(Automation, ANewProcessingSetupTurnsTheHostBypassOff)
{
  OneBlock run;
  ASSERT_TRUE(run.start());
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  changes->add(kBypassId, 1.0);
  ASSERT_TRUE(run.block(changes.get(), {{kBypassId, 1.0}}));
  ASSERT_EQ(run.plugin->normalized(kBypassId), 1.0);

  testhost::Processor& processor = run.plugin->processor();
  // VST 3 allows a new setup only while the component is inactive, hence the switch off before it
  // and on after it.
  ASSERT_EQ(processor.setActive(false), kResultOk);
  ASSERT_EQ(processor.setupProcessing(kSample64, kMaxBlock, 48000.0), kResultOk);
  ASSERT_EQ(processor.setActive(true), kResultOk);
  EXPECT_EQ(run.plugin->normalized(kBypassId), 0.0);
  // The setup cleared the plug-in's bypass, but the model knows nothing of that setup and has to
  // be told. The null pointer stands for a block without parameter changes.
  EXPECT_TRUE(run.block(nullptr, {{kBypassId, 0.0}}));
}

TEST(Processing, ASampleRateChangeKeepsTheFilterAndOscillatorState)
{
  ASSERT_INSTANCE(plugin);
  testhost::Processor& processor = plugin->processor();
  ASSERT_EQ(processor.prepare(2, kSample64, kMaxBlock, 48000.0), kResultOk);
  const auto input = testSignal<double>(2, 3000, 5);
  // The tremolo is switched on so that the oscillator's phase shows in the output and is part of
  // what has to survive the rate change.
  const std::vector<Automation> tremolo = {{0, kTremoloBypass, {0.0}}, {0, kSpeed, {1.0}}};
  ChainModel model(48000.0);

  Signal<double> output;
  ASSERT_EQ(pluginRender(*plugin, input, output, {300}, false, tremolo), kResultOk);
  ASSERT_TRUE(sameBits(output, modelRender(model, input, {300}, tremolo)));

  ASSERT_EQ(processor.setActive(false), kResultOk);
  ASSERT_EQ(processor.setupProcessing(kSample64, kMaxBlock, 22050.0), kResultOk);
  ASSERT_EQ(processor.setActive(true), kResultOk);
  // The rate is changed on the same model instead of building a new one, which would start with
  // cleared state. The second run sends no automation, so the tremolo settings must last as well.
  model.setSampleRate(22050.0);
  ASSERT_EQ(pluginRender(*plugin, input, output, {300}, false), kResultOk);
  EXPECT_TRUE(sameBits(output, modelRender(model, input, {300})));
}

TEST(Processing, StereoMonoStereoFeedsSilenceToTheMissingChannel)
{
  ASSERT_INSTANCE(plugin);
  testhost::Processor& processor = plugin->processor();
  // One model serves all three passes, so each pass starts from the state the previous one left.
  ChainModel model(44100.0);
  const std::vector<int32> sizes = {200};
  auto stereo = testSignal<float>(2, 1000, 11);
  auto mono = testSignal<float>(1, 1000, 12);

  ASSERT_EQ(processor.prepare(2, kSample32, kMaxBlock, 44100.0), kResultOk);
  Signal<float> output;
  ASSERT_EQ(pluginRender(*plugin, stereo, output, sizes, false), kResultOk);
  ASSERT_TRUE(sameBits(output, modelRender(model, stereo, sizes)));

  // The mono pass feeds the model silence for the second channel. The final stereo pass then shows
  // whether the plug-in did the same: had it frozen that channel's state, the first samples would
  // differ.
  for (int channels : {1, 2})
  {
    SCOPED_TRACE(channels);
    ASSERT_EQ(processor.setActive(false), kResultOk);
    ASSERT_EQ(processor.setBusArrangements(channels, channels), kResultOk);
    // Comes after the new arrangement, because an output bus that is not active gets nothing
    // written. The sample size and rate from prepare() stay in force, so there is no new setup
    // here.
    ASSERT_EQ(processor.activateMainBuses(true), kResultOk);
    ASSERT_EQ(processor.setActive(true), kResultOk);
    const auto& input = channels == 1 ? mono : stereo;
    ASSERT_EQ(pluginRender(*plugin, input, output, sizes, false), kResultOk);
    EXPECT_TRUE(sameBits(output, modelRender(model, input, sizes)));
  }
}

TEST(Processing, NotANumberInputIsStoppedByTheShaperButPassesTheAmpBypass)
{
  for (const bool ampBypassed : {false, true})
  {
    SCOPED_TRACE(ampBypassed);
    OneBlock run;
    ASSERT_TRUE(run.start());
    // One NaN of each sign, in different channels and at different positions, so that both
    // channels are tested separately.
    run.input[0][10] = std::nan("");
    run.input[1][20] = -std::numeric_limits<double>::quiet_NaN();
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    changes->add(kAmpBypass, ampBypassed ? 1.0 : 0.0);
    // The block is sent directly and the model does not take part. Its state lags behind
    // afterwards, so run.block() could not follow in this iteration.
    Signal<double> output = run.input;
    double* in[2] = {run.input[0].data(), run.input[1].data()};
    double* out[2] = {output[0].data(), output[1].data()};
    ASSERT_EQ(run.plugin->processor().processBlock<double>(in, 2, out, 2, 256, changes.get()), kResultOk);
    EXPECT_EQ(std::isnan(output[0][10]), ampBypassed);
    EXPECT_EQ(std::isnan(output[1][20]), ampBypassed);
    // A NaN that got into a filter's memory would come out again in later samples, so the whole
    // block is examined and not only the two positions.
    if (!ampBypassed)
    {
      for (int c = 0; c < 2; ++c)
        for (double sample : output[static_cast<size_t>(c)])
          ASSERT_TRUE(std::isfinite(sample));
    }
  }
}

// The plug-in reads the stored sample size, not the block's own field.
TEST(Processing, BlocksMustCarryTheSampleSizeOfTheSetup)
{
  OneBlock run;
  ASSERT_TRUE(run.start());
  // Filled with ones so that written and unwritten samples can be told apart.
  Signal<double> output(2, std::vector<double>(256, 1.0));
  double* in[2] = {run.input[0].data(), run.input[1].data()};
  double* out[2] = {output[0].data(), output[1].data()};
  AudioBusBuffers inputs, outputs;
  inputs.numChannels = outputs.numChannels = 2;
  // The SDK keeps the 32-bit and 64-bit channel pointers in a union, so a reader that goes by the
  // announced size sees these same buffers as floats.
  inputs.channelBuffers64 = in;
  outputs.channelBuffers64 = out;
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  data.numSamples = 256;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inputs;
  data.outputs = &outputs;
  // 64-bit buffers announced as 32-bit: refused, silence written as 256
  // floats (the first 128 doubles), and the chain does not move.
  ASSERT_EQ(run.plugin->processor().process(data), kResultFalse);
  for (const auto& channel : output)
  {
    // 256 floats take 1024 bytes, the room of 128 doubles. Index 127 is the last one cleared and
    // 128 the first left alone, which bounds the write on both sides.
    EXPECT_EQ(channel[127], 0.0);
    EXPECT_EQ(channel[128], 1.0);
  }
  // The model has not seen the refused block, so the two agree only if the plug-in's chain did not
  // advance for it.
  EXPECT_TRUE(run.block(nullptr, {}));

  // A refused setup keeps the 64-bit size for later blocks.
  ProcessSetup refused {kRealtime, 2, kMaxBlock, 48000.0};
  ASSERT_EQ(run.plugin->processor().setActive(false), kResultOk);
  // The 2 is neither kSample32 (0) nor kSample64 (1), which is why this setup is refused.
  EXPECT_EQ(run.plugin->audioProcessor()->setupProcessing(refused), kResultFalse);
  ASSERT_EQ(run.plugin->processor().setActive(true), kResultOk);
  // The block carries doubles, so it would be refused if the failed setup had replaced the stored
  // size.
  EXPECT_TRUE(run.block(nullptr, {}));
}

TEST(Processing, OutputBusesTheHostDidNotActivateAreNotWritten)
{
  ASSERT_INSTANCE(plugin);
  testhost::Processor& processor = plugin->processor();
  // The steps are done singly instead of through prepare(), so that only the input bus gets
  // activated.
  ASSERT_EQ(processor.setupProcessing(kSample32, kMaxBlock, 48000.0), kResultOk);
  ASSERT_EQ(processor.activateBus(kInput, 0, true), kResultOk);
  ASSERT_EQ(processor.setActive(true), kResultOk);

  auto input = testSignal<float>(2, 128, 4);
  // The two buses get different fill values, so a mix-up between them would show too.
  Signal<float> first(2, std::vector<float>(128, 0.25f)), second(2, std::vector<float>(128, 0.5f));
  const Signal<float> untouchedFirst = first, untouchedSecond = second;
  float* in[2] = {input[0].data(), input[1].data()};
  float* out1[2] = {first[0].data(), first[1].data()};
  float* out2[2] = {second[0].data(), second[1].data()};
  AudioBusBuffers inputs, outputs[2];
  inputs.numChannels = outputs[0].numChannels = outputs[1].numChannels = 2;
  inputs.channelBuffers32 = in;
  outputs[0].channelBuffers32 = out1;
  outputs[1].channelBuffers32 = out2;
  // A default ProcessData announces 32-bit samples and has no parameter changes, which fits this
  // setup.
  ProcessData data;
  data.numSamples = 128;
  data.numInputs = 1;
  data.numOutputs = 2;
  data.inputs = &inputs;
  data.outputs = outputs;
  EXPECT_EQ(processor.process(data), kResultOk);
  EXPECT_TRUE(sameBits(first, untouchedFirst));  // never activated
  EXPECT_TRUE(sameBits(second, untouchedSecond));  // beyond the plug-in's buses

  ASSERT_EQ(processor.activateBus(kOutput, 0, true), kResultOk);
  EXPECT_EQ(processor.process(data), kResultOk);
  ChainModel model(48000.0);
  // The result is dropped on purpose; the call only moves the model past the first block. Without
  // it the next comparison would set the plug-in's second block against the model's first.
  modelRender(model, input, {128});  // the chain also ran for the unwritten block
  EXPECT_TRUE(sameBits(first, modelRender(model, input, {128})));
  EXPECT_TRUE(sameBits(second, untouchedSecond));
}

}  // namespace
}  // namespace bundle
