/*
 * Runs the render tool as a child process and, for comparison, renders the same signal in this
 * process through the plug-in itself. Signals are held as one vector per channel and interleaved
 * for audio files. The plug-in module is loaded once and shared, while each render creates its own
 * instance and sets its parameters anew.
 */
#include "RenderFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "HostContext.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"

namespace rendertest {

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Output goes to temporary files, not pipes, so the tool cannot block on a full pipe while this
// waits for it to exit. The exit code stays -1 when the child cannot be started or waited for.
ToolRun runTool(const std::vector<std::string>& arguments, long fileSizeLimit)
{
  ToolRun run;
  char outName[] = "/tmp/corvalune-render-out-XXXXXX";
  char errName[] = "/tmp/corvalune-render-err-XXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  if (out < 0 || err < 0)
  {
    ADD_FAILURE() << "no files for the tool's output";
    return run;
  }

  std::vector<std::string> command = {CORVALUNE_RENDER_TOOL};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which must not change before execv; the list
  // has to end with a null.
  for (std::string& argument : command)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0)
  {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (fileSizeLimit > 0)
    {
      // Ignored, so the write fails with EFBIG instead of killing the tool.
      std::signal(SIGXFSZ, SIG_IGN);
      // The limit and the ignored signal both survive execv. The limit also covers the two files
      // that receive stdout and stderr.
      rlimit limit {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, which would otherwise run or print twice.
    _exit(127);
  }
  int status = 0;
  // Death by a signal is reported as a shell does: SIGSEGV, 11, gives 139.
  if (child > 0 && waitpid(child, &status, 0) == child)
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(out);
  close(err);
  run.output = readText(outName);
  run.errors = readText(errName);
  unlink(outName);
  unlink(errName);
  return run;
}

ScratchFolder::ScratchFolder()
{
  std::string pattern = (fs::temp_directory_path() / "corvalune-render-test-XXXXXX").string();
  if (mkdtemp(pattern.data()))
    mPath = pattern;
  else
    ADD_FAILURE() << "no scratch folder";
}

ScratchFolder::~ScratchFolder()
{
  std::error_code ignored;
  // An empty path means no folder was made. The error_code overload keeps a failed removal from
  // throwing out of the destructor.
  if (!mPath.empty())
    fs::remove_all(mPath, ignored);
}

std::vector<std::string> ScratchFolder::entries() const
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(mPath))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Signal<float> testSignal(int channels, int frames, double amplitude)
{
  Signal<float> signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  // One generator with a fixed seed runs on through the channels, so each run gives the same
  // signal while the noise differs between channels.
  std::uint32_t state = 12345u;
  for (int c = 0; c < channels; ++c)
  {
    for (int i = 0; i < frames; ++i)
    {
      state = state * 1664525u + 1013904223u;
      // The shift leaves 24 bits, 0 to 16777215, which scale to -1 up to just below 1.
      const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
      double x = 0.6 * std::sin(0.031 * (c + 1) * i) + 0.2 * std::sin(0.0043 * i) + 0.1 * noise;
      // The sum above stays within 0.9, so frames 200, 709, 1218 and so on carry the full
      // amplitude: positive in the first channel, negative in the others.
      if (i % 509 == 200)
        x = (c == 0) ? 1.0 : -1.0;
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<float>(amplitude * x);
    }
  }
  return signal;
}

void writeAudio(const std::string& path, int format, int sampleRate, const Signal<float>& signal)
{
  SF_INFO info {};
  info.format = format;
  info.channels = static_cast<int>(signal.size());
  info.samplerate = sampleRate;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const size_t frames = signal.empty() ? 0 : signal[0].size();
  std::vector<float> interleaved(frames * signal.size());
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < signal.size(); ++c)
      interleaved[i * signal.size() + c] = signal[c][i];
  EXPECT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)),
            static_cast<sf_count_t>(frames));
  EXPECT_EQ(sf_close(file), 0);
}

bool readAudio(const std::string& path, SF_INFO& info, Signal<double>& signal)
{
  // libsndfile wants the format zeroed before it opens a file for reading.
  info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    return false;
  std::vector<double> interleaved(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  if (got != info.frames)
    return false;
  const auto channels = static_cast<size_t>(info.channels);
  signal.assign(channels, std::vector<double>(static_cast<size_t>(info.frames)));
  for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
    for (size_t c = 0; c < channels; ++c)
      signal[c][i] = interleaved[i * channels + c];
  return true;
}

namespace {

// The statics are set on the first call and kept until the process ends. A failed load is not
// tried again, but each later call reports it.
testhost::PluginModule* module()
{
  static std::string error;
  static std::unique_ptr<testhost::PluginModule> loaded = testhost::PluginModule::load(CORVALUNE_BUNDLE_PATH, error);
  if (!loaded)
    ADD_FAILURE() << "bundle not loaded: " << error;
  return loaded.get();
}

}  // namespace

// The early returns give a signal with no channels, which a comparison with real output then
// reports as well.
template <typename Sample>
Signal<Sample> hostRender(const Signal<Sample>& input, double sampleRate, int blockSize,
                          const std::vector<Change>& changes)
{
  Signal<Sample> output;
  testhost::PluginModule* loaded = module();
  if (!loaded)
    return output;
  PClassInfo info;
  const int32 index = loaded->findClass(kVstAudioEffectClass);
  if (index < 0 || !loaded->classInfo(index, info))
  {
    ADD_FAILURE() << "no effect class";
    return output;
  }
  auto context = testhost::makeHostObject<testhost::HostContext>();
  std::string error;
  auto instance = testhost::PluginInstance::create(*loaded, info.cid, context.get(), error);
  if (!instance)
  {
    ADD_FAILURE() << error;
    return output;
  }
  // As a host does: the controller's value first (the preset and bypass
  // parameters refuse it), the effect's through the block.
  for (const Change& change : changes)
    instance->controller()->setParamNormalized(change.id, change.normalized);

  testhost::Processor processor(instance->component());
  const auto channels = static_cast<int32>(input.size());
  EXPECT_EQ(processor.prepare(channels, testhost::symbolicSampleSizeOf<Sample>(), blockSize, sampleRate), kResultOk);
  auto flushed = testhost::makeHostObject<testhost::ParameterChanges>();
  for (const Change& change : changes)
    flushed->add(change.id, change.normalized);
  EXPECT_EQ(processor.flush(flushed.get()), kResultOk);
  EXPECT_EQ(processor.render(input, output, {blockSize}, false), kResultOk);
  processor.setActive(false);
  return output;
}

// The template's body is visible only here, so these are the two sample types other files can link
// to.
template Signal<float> hostRender<float>(const Signal<float>&, double, int, const std::vector<Change>&);
template Signal<double> hostRender<double>(const Signal<double>&, double, int, const std::vector<Change>&);

void writeText(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // A file that is missing or empty gives an empty string.
  text << file.rdbuf();
  return text.str();
}

bool exists(const std::string& path)
{
  std::error_code ignored;
  return fs::exists(path, ignored);
}

}  // namespace rendertest
