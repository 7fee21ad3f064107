// corvalune_juce_host BUNDLE: loads a VST 3 bundle through JUCE's hosting and
// checks what a third-party host sees of the plug-in. Exit 0 when every check
// passes, 1 when one fails, 2 when the plug-in cannot be loaded at all.
#include <cstdio>

#include <juce_events/juce_events.h>

#include "HostChecks.h"

namespace {

int runChecks(const juce::File& bundle)
{
  CheckLog log;
  HostSession session;
  juce::String whyNot;
  if (!session.scan(bundle, whyNot))
  {
    std::fprintf(stderr, "corvalune_juce_host: %s\n", whyNot.toRawUTF8());
    return 2;
  }
  checkDescription(session, log);
  checkParameters(session, log);
  checkProcessing(session, log);
  checkParameterChangesReachSound(session, log);
  checkStateRoundTrip(session, log);
  log.printSummary();
  return log.failed() == 0 && log.passed() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: corvalune_juce_host PATH/Corvalune.vst3\n");
    return 2;
  }
  // The main thread becomes JUCE's message thread: loading, state calls and
  // texts belong there.
  juce::ScopedJuceInitialiser_GUI juceRuntime;
  return runChecks(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
}
