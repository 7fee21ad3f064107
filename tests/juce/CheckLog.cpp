/*
 * Counts passes and failures and prints a line for each check to standard output, flushed at once
 * so that the log so far survives if the plug-in later crashes the process.
 */
#include "CheckLog.h"

#include <cstdio>

bool CheckLog::expect(bool ok, const juce::String& what, const juce::String& detail)
{
  if (ok)
  {
    ++passCount;
    std::printf("PASS %s\n", what.toRawUTF8());
  }
  else
  {
    ++failCount;
    std::printf("FAIL %s%s%s\n", what.toRawUTF8(), detail.isEmpty() ? "" : ": ",
                detail.toRawUTF8());
  }
  std::fflush(stdout);
  // The outcome goes back to the caller, which can stop before it uses a null instance.
  return ok;
}

void CheckLog::note(const juce::String& text)
{
  std::printf("NOTE %s\n", text.toRawUTF8());
  std::fflush(stdout);
}

void CheckLog::printSummary() const
{
  std::printf("juce_host: %d passed, %d failed\n", passCount, failCount);
  std::fflush(stdout);
}
