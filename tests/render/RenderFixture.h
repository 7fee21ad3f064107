// Shared pieces of the corvalune-render tests: running the tool, a scratch
// folder, audio files through libsndfile, and the test host's own render of
// the same signal for comparison.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "Processor.h"

namespace rendertest {

template <typename Sample>
using Signal = testhost::Signal<Sample>;

struct ToolRun
{
  int exitCode = -1;
  std::string output;  // stdout
  std::string errors;  // stderr
};

// Runs the tool and waits for it. With `fileSizeLimit` above 0 the tool may
// write no file beyond that many bytes: such a write fails as on a full disk.
ToolRun runTool(const std::vector<std::string>& arguments, long fileSizeLimit = 0);

// A fresh folder, removed with everything in it.
class ScratchFolder
{
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path(const std::string& name) const { return mPath + "/" + name; }
  // The names in the folder, hidden ones included, sorted.
  std::vector<std::string> entries() const;

private:
  std::string mPath;
};

// Tones, noise and a few loud peaks, at most `amplitude`; channels differ.
Signal<float> testSignal(int channels, int frames, double amplitude);

// libsndfile writing `signal` as a file of `format` (major | subtype).
void writeAudio(const std::string& path, int format, int sampleRate, const Signal<float>& signal);
// Reads any file libsndfile reads; false when it cannot.
bool readAudio(const std::string& path, SF_INFO& info, Signal<double>& signal);

struct Change
{
  Steinberg::Vst::ParamID id;
  double normalized;
};

// What the test host renders: a fresh instance of the bundle, own parameters
// set through the controller, `changes` flushed after the processing setup,
// then blocks of `blockSize` frames through separate buffers.
template <typename Sample>
Signal<Sample> hostRender(const Signal<Sample>& input, double sampleRate, int blockSize,
                          const std::vector<Change>& changes);

void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
bool exists(const std::string& path);

}  // namespace rendertest
