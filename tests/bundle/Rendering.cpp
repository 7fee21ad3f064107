/*
 * Builds a repeatable test signal, runs it through the ChainModel or a plug-in Instance, and
 * compares results bit by bit. modelRender cuts the signal with blockPlan and feeds applyToModel
 * before each block, while pluginRender turns the same Automation list into parameter changes for
 * the plug-in's own render. Automation is matched by block index on both sides, so both have to
 * cut the signal alike.
 */
#include "Rendering.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "CallerFloatMode.h"

namespace bundle {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The same arguments give the same samples. One generator runs on through all channels, so their
// noise differs, and the float signal is the double one rounded.
template <typename Sample>
Signal<Sample> testSignal(int channels, int frames, std::uint32_t seed)
{
  Signal<Sample> signal(static_cast<size_t>(channels), std::vector<Sample>(static_cast<size_t>(frames)));
  std::uint32_t state = seed * 2654435761u + 12345u;
  // The generator relies on unsigned wraparound. The shift keeps the top 24 bits, 0 to 16777215,
  // which the division and subtraction map from -1 to just under 1.
  auto noise = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  };
  for (int c = 0; c < channels; ++c)
  {
    for (int i = 0; i < frames; ++i)
    {
      double x = 4.0 * std::sin(0.0287 * (c + 1) * i) + 0.5 * noise();
      // Bursts fall on frames 100, 713, 1326 and so on, zeros on 7, 408, 809; a burst wins where
      // both match. The two zeros are equal under == but differ in their bits.
      if (i % 613 == 100)
        x = 60.0 * noise();  // well into saturation, both signs
      else if (i % 401 == 7)
        x = (c == 0) ? 0.0 : -0.0;
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<Sample>(x);
    }
  }
  return signal;
}

std::vector<std::pair<int, int>> blockPlan(int frames, const std::vector<int32>& sizes)
{
  std::vector<std::pair<int, int>> plan;
  int position = 0;
  int block = 0;
  // A signal of no frames still gets one block, (0, 0), so automation for block 0 is applied.
  // Otherwise a non-empty sizes needs a positive entry, as only that advances position.
  while (position < frames || block == 0)
  {
    // Sizes are used in rotation and the last block is cut to fit: 1000 frames with {256} give
    // 256, 256, 256 and 232. A zero or negative entry gives an empty block that still takes an
    // index.
    const int wanted = sizes.empty() ? frames : sizes[static_cast<size_t>(block) % sizes.size()];
    const int size = std::min(std::max(wanted, 0), frames - position);
    plan.emplace_back(position, size);
    position += size;
    ++block;
    if (frames == 0)
      break;
  }
  return plan;
}

void applyToModel(ChainModel& model, ParamID id, double value)
{
  // NaN changes nothing. A program change names preset (int)(1 x value), of
  // which only 0 exists; other values count as the nearer end of 0..1.
  if (std::isnan(value))
    return;
  // This comes before the clamp, which would turn -3.0 into 0.0 and so select preset 0. Truncation
  // makes both -0.9 and 0.99 name preset 0, while 1.0 does not.
  if (id == kPresetId)
  {
    if (value > -1.0 && value < 1.0)
      model.restoreDefaults();
    return;
  }
  value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
  // Exactly 0.5 leaves the bypass off. An id beyond the int32 range turns negative in the cast and
  // is ignored.
  if (id == kBypassId)
    model.setHostBypass(value > 0.5);
  else if (static_cast<int32>(id) >= 0 && static_cast<int32>(id) < kParamCount)
    model.automate(static_cast<int>(id), value);
}

template <typename Sample>
Signal<Sample> modelRender(ChainModel& model, const Signal<Sample>& input, const std::vector<int32>& sizes,
                           const std::vector<Automation>& automation, ModelFloatMode floatMode)
{
  // Automation, widening, chain and narrowing, as a block runs them.
  std::optional<testsupport::BlockFloatMode> blockMode;
  // The optional keeps the mode object alive until the function returns, so the sample conversions
  // are covered as well as model.process.
  if (floatMode == ModelFloatMode::block)
    blockMode.emplace();
  const int channels = static_cast<int>(input.size());
  const int frames = channels ? static_cast<int>(input[0].size()) : 0;
  Signal<Sample> output(input.size(), std::vector<Sample>(static_cast<size_t>(frames)));
  const auto plan = blockPlan(frames, sizes);
  std::vector<double> inL, inR, outL, outR;
  for (size_t block = 0; block < plan.size(); ++block)
  {
    // Only a queue's last point counts, and it holds for the whole block. Of two queues for the
    // same id in one block, the later in the list wins.
    for (const Automation& change : automation)
      if (change.block == static_cast<int>(block) && !change.values.empty())
        applyToModel(model, change.id, change.values.back());
    const auto [start, size] = plan[block];
    // For a mono signal the right input stays at zero and the right output is dropped.
    inL.assign(static_cast<size_t>(size), 0.0);
    inR.assign(static_cast<size_t>(size), 0.0);
    outL.assign(static_cast<size_t>(size), 0.0);
    outR.assign(static_cast<size_t>(size), 0.0);
    for (int i = 0; i < size; ++i)
    {
      inL[static_cast<size_t>(i)] = static_cast<double>(input[0][static_cast<size_t>(start + i)]);
      if (channels > 1)
        inR[static_cast<size_t>(i)] = static_cast<double>(input[1][static_cast<size_t>(start + i)]);
    }
    model.process(inL.data(), inR.data(), outL.data(), outR.data(), size);
    for (int i = 0; i < size; ++i)
    {
      output[0][static_cast<size_t>(start + i)] = static_cast<Sample>(outL[static_cast<size_t>(i)]);
      if (channels > 1)
        output[1][static_cast<size_t>(start + i)] = static_cast<Sample>(outR[static_cast<size_t>(i)]);
    }
  }
  return output;
}

template <typename Sample>
tresult pluginRender(Instance& plugin, const Signal<Sample>& input, Signal<Sample>& output,
                     const std::vector<int32>& sizes, bool inPlace, const std::vector<Automation>& automation)
{
  // One list is reused for all blocks; it is owned here, and the callback returns only a raw
  // pointer to it.
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  return plugin.processor().render<Sample>(input, output, sizes, inPlace, [&](int block, int64) -> IParameterChanges* {
    changes->clear();
    bool any = false;
    for (const Automation& change : automation)
    {
      if (change.block != block)
        continue;
      // Set even for a queue without values, so that block gets an empty list rather than null.
      any = true;
      for (size_t i = 0; i < change.values.size(); ++i)
        changes->add(change.id, change.values[i], static_cast<int32>(7 * i));
    }
    return any ? changes.get() : nullptr;
  });
}

namespace {

// Comparing bytes tells 0.0 from -0.0 and one NaN payload from another. The first difference ends
// the search and is the one reported.
template <typename Sample>
::testing::AssertionResult compare(const Sample* got, const Sample* expected, int frames, int channel,
                                   bool anyNaN = false)
{
  for (int i = 0; i < frames; ++i)
  {
    if (anyNaN && std::isnan(got[i]) && std::isnan(expected[i]))
      continue;
    if (std::memcmp(&got[i], &expected[i], sizeof(Sample)) != 0)
    {
      return ::testing::AssertionFailure() << "channel " << channel << ", frame " << i << ": got "
                                           << static_cast<double>(got[i]) << ", expected "
                                           << static_cast<double>(expected[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

// Channel counts and lengths are checked first, because the pointer overload reads the same number
// of frames from both sides.
template <typename Sample>
::testing::AssertionResult compare(const Signal<Sample>& got, const Signal<Sample>& expected, bool anyNaN)
{
  if (got.size() != expected.size())
    return ::testing::AssertionFailure() << got.size() << " channels, expected " << expected.size();
  for (size_t c = 0; c < got.size(); ++c)
  {
    if (got[c].size() != expected[c].size())
      return ::testing::AssertionFailure() << "channel " << c << " has " << got[c].size() << " frames";
    auto result = compare(got[c].data(), expected[c].data(), static_cast<int>(got[c].size()), static_cast<int>(c),
                          anyNaN);
    if (!result)
      return result;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

template <typename Sample>
::testing::AssertionResult sameBits(const Signal<Sample>& got, const Signal<Sample>& expected)
{
  return compare(got, expected, false);
}

template <typename Sample>
::testing::AssertionResult sameBitsAnyNaN(const Signal<Sample>& got, const Signal<Sample>& expected)
{
  return compare(got, expected, true);
}

::testing::AssertionResult sameBits(const double* got, const double* expected, int frames)
{
  return compare(got, expected, frames, 0);
}

::testing::AssertionResult sameBits(const float* got, const float* expected, int frames)
{
  return compare(got, expected, frames, 0);
}

// The header only declares these templates, so other sources link against these instantiations; a
// further sample type needs its own lines here.
template Signal<float> testSignal<float>(int, int, std::uint32_t);
template Signal<double> testSignal<double>(int, int, std::uint32_t);
template Signal<float> modelRender<float>(ChainModel&, const Signal<float>&, const std::vector<int32>&,
                                          const std::vector<Automation>&, ModelFloatMode);
template Signal<double> modelRender<double>(ChainModel&, const Signal<double>&, const std::vector<int32>&,
                                            const std::vector<Automation>&, ModelFloatMode);
template tresult pluginRender<float>(Instance&, const Signal<float>&, Signal<float>&, const std::vector<int32>&, bool,
                                     const std::vector<Automation>&);
template tresult pluginRender<double>(Instance&, const Signal<double>&, Signal<double>&, const std::vector<int32>&,
                                      bool, const std::vector<Automation>&);
template ::testing::AssertionResult sameBits<float>(const Signal<float>&, const Signal<float>&);
template ::testing::AssertionResult sameBits<double>(const Signal<double>&, const Signal<double>&);
template ::testing::AssertionResult sameBitsAnyNaN<float>(const Signal<float>&, const Signal<float>&);
template ::testing::AssertionResult sameBitsAnyNaN<double>(const Signal<double>&, const Signal<double>&);

}  // namespace bundle
