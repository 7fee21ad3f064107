// Records the outcome of each host check and prints one line per check.
#pragma once

#include <juce_core/juce_core.h>

class CheckLog
{
public:
  // Records one check; detail says what was seen when it fails.
  bool expect(bool ok, const juce::String& what, const juce::String& detail = {});
  // A line that is neither pass nor fail: what JUCE showed, for the record.
  void note(const juce::String& text);

  int passed() const { return passCount; }
  int failed() const { return failCount; }
  void printSummary() const;

private:
  int passCount = 0;
  int failCount = 0;
};
