// Rendering a signal through the bundle and through the chain model with the
// same blocks and the same automation, and comparing the two bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "BundleFixture.h"
#include "ChainModel.h"
#include "ParameterChanges.h"

namespace bundle {

template <typename Sample>
using Signal = testhost::Signal<Sample>;

// Tones, noise, loud bursts past the waveshaper's saturation, zeros and -0.0.
template <typename Sample>
Signal<Sample> testSignal(int channels, int frames, std::uint32_t seed = 1);

// One queue of a block: its points' values at rising offsets.
struct Automation
{
  int block;
  Steinberg::Vst::ParamID id;
  std::vector<double> values;
};

// Block start and size, as Processor::render cuts the signal.
std::vector<std::pair<int, int>> blockPlan(int frames, const std::vector<Steinberg::int32>& sizes);

// What the bundle does with the last value of one queue.
void applyToModel(ChainModel& model, Steinberg::Vst::ParamID id, double value);

// The model computes in the floating-point mode of the plug-in's blocks
// (flush-to-zero and denormals-are-zero), or, when asked, in the caller's.
enum class ModelFloatMode
{
  block,
  caller
};

template <typename Sample>
Signal<Sample> modelRender(ChainModel& model, const Signal<Sample>& input, const std::vector<Steinberg::int32>& sizes,
                           const std::vector<Automation>& automation = {},
                           ModelFloatMode floatMode = ModelFloatMode::block);

template <typename Sample>
Steinberg::tresult pluginRender(Instance& plugin, const Signal<Sample>& input, Signal<Sample>& output,
                                const std::vector<Steinberg::int32>& sizes, bool inPlace,
                                const std::vector<Automation>& automation = {});

template <typename Sample>
::testing::AssertionResult sameBits(const Signal<Sample>& got, const Signal<Sample>& expected);
// The same, except that any NaN matches any NaN: which of two NaN operands an
// operation passes on follows the operand order the compiler chose.
template <typename Sample>
::testing::AssertionResult sameBitsAnyNaN(const Signal<Sample>& got, const Signal<Sample>& expected);
::testing::AssertionResult sameBits(const double* got, const double* expected, int frames);
::testing::AssertionResult sameBits(const float* got, const float* expected, int frames);

}  // namespace bundle
