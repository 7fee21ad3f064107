// Prepares a hosted instance for a layout, rate and sample size, and runs a
// fixed test signal through it block by block.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "CheckLog.h"
#include "HostSession.h"

struct RenderSetup
{
  int channels = 2;  // 1 mono, 2 stereo, in and out alike
  double sampleRate = 48000.0;
  bool doublePrecision = false;
  int blockSize = 512;
  int blocks = 6;

  juce::String describe() const;
};

// One vector of samples per channel, the input as the plug-in received it.
struct Rendered
{
  std::vector<std::vector<double>> input;
  std::vector<std::vector<double>> output;
};

// Layout, precision and rate as a host sets them; false with a reason when
// JUCE or the plug-in refuses.
bool prepare(juce::AudioPluginInstance& instance, const RenderSetup& setup,
             juce::String& whyNot);

// A fresh instance prepared for the setup, or null after a failed check.
std::unique_ptr<juce::AudioPluginInstance> preparedInstance(HostSession& session,
                                                            const RenderSetup& setup,
                                                            const juce::String& label,
                                                            CheckLog& log);

// Runs setup.blocks blocks of the test signal through the instance.
Rendered render(juce::AudioPluginInstance& instance, const RenderSetup& setup);

double maxDifference(const std::vector<std::vector<double>>& a,
                     const std::vector<std::vector<double>>& b);
bool allFinite(const std::vector<std::vector<double>>& signal);
