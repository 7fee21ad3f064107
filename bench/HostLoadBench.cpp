// corvalune_bench_hostload [--seconds N] [--bundle PATH] [--slow-edit MS] [--slow-stream MS]
//
// The built bundle under the load a host puts on it, paced in real time. The
// audio thread sends 512-frame stereo 64-bit blocks at 48 kHz on absolute
// deadlines, with automation on two knobs and the tremolo on, while the main
// thread does what a host's GUI thread does: keeps the editor open in the
// in-process window system and pumps its run loop, makes 1,000 parameter
// calls and 20 state calls a second, and drags a knob, whose edits reach the
// host's component handler.
//
// The plug-in is measured from outside: over each process call, wall time
// minus the audio thread's CPU time is the time the thread was off the CPU,
// blocked on a lock (or preempted). Worst and 99.9th percentile of that wait
// and of the block time are printed. --slow-edit and --slow-stream make the
// host take its time over each performEdit, or each read and write of the
// state stream, to show whether the audio thread waits for them.
//
// Not a Google Benchmark: the blocks are paced like a host's, not run back to
// back, and the figures are percentiles over the blocks of one run.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ComponentHandler.h"
#include "HostContext.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "PluginModule.h"
#include "Processor.h"
#include "framework/platform/InProcessWindow.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

using namespace Steinberg;

namespace {

constexpr const char* kUsage =
  "usage: corvalune_bench_hostload [--seconds N] [--bundle PATH] [--slow-edit MS] [--slow-stream MS]\n"
  "Runs the bundle under a host's load in real time and prints the audio thread's lock waits.\n"
  "  --seconds N       length of the run (default 10)\n"
  "  --bundle PATH     the shared object to load (default: $CORVALUNE_BUNDLE, else this build's)\n"
  "  --slow-edit MS    the host's performEdit takes MS milliseconds\n"
  "  --slow-stream MS  each read and write of the host's state stream takes MS milliseconds\n";

constexpr int32 kFrames = 512;
constexpr int kSampleRate = 48000;
constexpr int64_t kSecond = 1'000'000'000;

// The plug-in's parameters.
constexpr Vst::ParamID kBass = 0;
constexpr Vst::ParamID kMid = 1;
constexpr Vst::ParamID kSpeed = 3;
constexpr Vst::ParamID kDepth = 4;
constexpr Vst::ParamID kTremoloBypass = 6;

// The Treble knob, which the mouse drags: its centre in editor pixels.
constexpr int kKnobX = 373;
constexpr int kKnobY = 109;

// The main thread's load.
constexpr int64_t kParameterCallPeriod = kSecond / 1000;
constexpr int64_t kStateCallPeriod = kSecond / 20;
constexpr int64_t kMouseStepPeriod = kSecond / 40;  // ten steps a gesture: four gestures a second
constexpr int kMouseStepsPerGesture = 10;
constexpr int kDragPixelsPerStep = 3;
constexpr int64_t kRunLoopPeriod = kSecond / 200;

struct Options
{
  double seconds = 10.0;
  std::string bundle;
  int slowEditMs = 0;
  int slowStreamMs = 0;
};

int64_t Now(clockid_t clock = CLOCK_MONOTONIC)
{
  timespec ts {};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

void SleepUntil(int64_t monotonicNs)
{
  timespec ts {};
  ts.tv_sec = static_cast<time_t>(monotonicNs / kSecond);
  ts.tv_nsec = static_cast<long>(monotonicNs % kSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR)
  {
  }
}

void Pause(int ms)
{
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The start of block n, counted from the start of the run, without drift.
int64_t BlockStart(int64_t n) { return n * kFrames * kSecond / kSampleRate; }

// ---- The host's objects ------------------------------------------------------

// Counts the editor's edits and takes the given time over each performEdit.
class SlowHandler : public testhost::ComponentHandler
{
public:
  explicit SlowHandler(int delayMs) : mDelayMs(delayMs) {}

  tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override
  {
    mPerformed.fetch_add(1, std::memory_order_relaxed);
    Pause(mDelayMs);
    return kResultOk;
  }

  int performed() const { return mPerformed.load(std::memory_order_relaxed); }

private:
  const int mDelayMs;
  std::atomic<int> mPerformed {0};
};

// A state stream that takes the given time over each read and write.
class SlowStream : public testhost::MemoryStream
{
public:
  SlowStream(int delayMs, std::vector<std::uint8_t> bytes = {})
    : MemoryStream(std::move(bytes)), mDelayMs(delayMs)
  {
  }

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    Pause(mDelayMs);
    return MemoryStream::read(buffer, numBytes, numBytesRead);
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    Pause(mDelayMs);
    return MemoryStream::write(buffer, numBytes, numBytesWritten);
  }

private:
  const int mDelayMs;
};

// The in-process window, counting the displays in which the editor drew.
class CountingWindow : public platform::InProcessWindow
{
public:
  using InProcessWindow::InProcessWindow;

  void RunLoopDidRun() override
  {
    for (platform::View* view : ContentView()->Subviews())
    {
      if (!view->NeedsDisplayRect().IsEmpty())
      {
        ++mDraws;
        break;
      }
    }
    Display();
  }

  int draws() const { return mDraws; }

private:
  int mDraws = 0;
};

// ---- The audio thread --------------------------------------------------------

struct AudioResults
{
  std::vector<int64_t> waitNs;  // each block: wall time minus CPU time inside process
  std::vector<int64_t> sleptNs; // the same, of the blocks in which the thread blocked (a
                                // voluntary context switch inside process)
  std::vector<int64_t> wallNs;  // each block: wall time of process
  std::vector<int64_t> floorNs; // each period: wall minus CPU time around plain computation
  int deadlineMisses = 0;
  int64_t skippedPeriods = 0;
  int blocksPreempted = 0;      // an involuntary one: another thread took the CPU
  int refusedBlocks = 0;        // process answered other than kResultOk
  std::string scheduling;
};

std::string RequestRealtimePriority()
{
  sched_param param {};
  param.sched_priority = std::min(70, sched_get_priority_max(SCHED_FIFO));
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0)
    return "SCHED_FIFO " + std::to_string(param.sched_priority);
  return "SCHED_OTHER (real-time priority refused)";
}

// One call timed from outside: its wall time, the part of it the thread spent
// off the CPU, and whether the thread blocked or was preempted meanwhile.
struct CallTimes
{
  int64_t wallNs;
  int64_t offCpuNs;
  bool blocked;
  bool preempted;
};

template <class Call>
CallTimes Measure(Call&& call)
{
  rusage before {};
  getrusage(RUSAGE_THREAD, &before);
  const int64_t wall0 = Now();
  const int64_t cpu0 = Now(CLOCK_THREAD_CPUTIME_ID);
  call();
  const int64_t cpu1 = Now(CLOCK_THREAD_CPUTIME_ID);
  const int64_t wall1 = Now();
  rusage after {};
  getrusage(RUSAGE_THREAD, &after);
  return {wall1 - wall0, std::max<int64_t>(0, (wall1 - wall0) - (cpu1 - cpu0)), after.ru_nvcsw != before.ru_nvcsw,
          after.ru_nivcsw != before.ru_nivcsw};
}

void Spin(int64_t ns)
{
  for (const int64_t until = Now() + ns; Now() < until;)
  {
  }
}

// Blocks paced on absolute deadlines from `start` until `stop` is set. A block
// that ends after its deadline is a miss; the periods it overran are skipped,
// as an audio device does after an overrun.
void RunAudio(Vst::IAudioProcessor* processor, int64_t start, const std::atomic<bool>& stop, AudioResults& results)
{
  results.scheduling = RequestRealtimePriority();

  std::vector<double> input[2], output[2];
  for (int c = 0; c < 2; ++c)
  {
    input[c].resize(kFrames);
    output[c].resize(kFrames);
  }
  double* in[2] = {input[0].data(), input[1].data()};
  double* out[2] = {output[0].data(), output[1].data()};
  Vst::AudioBusBuffers inputBus;
  inputBus.numChannels = 2;
  inputBus.channelBuffers64 = in;
  Vst::AudioBusBuffers outputBus;
  outputBus.numChannels = 2;
  outputBus.channelBuffers64 = out;

  Vst::ProcessContext context {};
  context.state = Vst::ProcessContext::kPlaying;
  context.sampleRate = kSampleRate;
  context.tempo = 120.0;
  context.timeSigNumerator = 4;
  context.timeSigDenominator = 4;

  // Two points a block for each automated knob; a point at an offset already
  // taken replaces it, so after the first block nothing is allocated here.
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();

  Vst::ProcessData data;
  data.processMode = Vst::kRealtime;
  data.symbolicSampleSize = Vst::kSample64;
  data.numSamples = kFrames;
  data.numInputs = 1;
  data.inputs = &inputBus;
  data.numOutputs = 1;
  data.outputs = &outputBus;
  data.inputParameterChanges = changes.get();
  data.processContext = &context;

  auto prepareBlock = [&](int64_t frame) {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kFrames; ++i)
        input[c][static_cast<size_t>(i)] = 0.8 * std::sin(0.05 * static_cast<double>(frame + i + 7 * c));
    for (int32 offset : {0, kFrames - 1})
    {
      // The knobs sweep at half a hertz: their film-strip frames change every few blocks.
      const double t = static_cast<double>(frame + offset) / kSampleRate;
      changes->add(kBass, 0.5 + 0.4 * std::sin(std::numbers::pi * t), offset);
      changes->add(kMid, 0.5 + 0.4 * std::cos(std::numbers::pi * t), offset);
    }
    context.projectTimeSamples = frame;
    context.continousTimeSamples = frame;
  };

  // A few unmeasured blocks first, as a host's pre-roll; their median length
  // is the length of the plain computation that shows the machine's own share.
  int64_t frame = 0;
  std::vector<int64_t> preRoll;
  for (int i = 0; i < 16; ++i, frame += kFrames)
  {
    prepareBlock(frame);
    preRoll.push_back(Measure([&] { processor->process(data); }).wallNs);
  }
  std::sort(preRoll.begin(), preRoll.end());
  const int64_t spinNs = preRoll[preRoll.size() / 2];

  for (int64_t period = 0; !stop.load(std::memory_order_relaxed);)
  {
    const int64_t wake = start + BlockStart(period);
    SleepUntil(wake);
    prepareBlock(frame);
    tresult result = kResultOk;
    const CallTimes block = Measure([&] { result = processor->process(data); });
    const int64_t blockEnd = Now();
    results.wallNs.push_back(block.wallNs);
    results.waitNs.push_back(block.offCpuNs);
    if (block.blocked) results.sleptNs.push_back(block.offCpuNs);
    if (block.preempted) ++results.blocksPreempted;
    if (result != kResultOk) ++results.refusedBlocks;
    frame += kFrames;

    // Half a period later, with the thread woken the same way, the same
    // measurement around computation that takes no lock.
    const int64_t halfway = wake + (BlockStart(period + 1) - BlockStart(period)) / 2;
    if (Now() < halfway)
    {
      SleepUntil(halfway);
      results.floorNs.push_back(Measure([&] { Spin(spinNs); }).offCpuNs);
    }

    ++period;
    if (blockEnd > start + BlockStart(period)) ++results.deadlineMisses;
    const int64_t now = Now();
    while (start + BlockStart(period) < now)
    {
      ++period;
      ++results.skippedPeriods;
    }
  }
}

// ---- The main thread ---------------------------------------------------------

// A repeating task of the main thread, due once in each period at a random
// point of it: a host's GUI timers and input keep no fixed phase to the audio
// clock, and a schedule locked to the blocks could miss every collision.
// Falling behind by more than a quarter second it gives up what it missed, as
// a host's timers do after a stall.
class Pacer
{
public:
  Pacer(int64_t period, int64_t start, std::minstd_rand& random)
    : mPeriod(period), mSlot(start), mRandom(random), mNext(start + Jitter())
  {
  }

  bool Due(int64_t now)
  {
    if (now < mNext) return false;
    mSlot += mPeriod;
    if (now - mSlot > kSecond / 4) mSlot = now;
    mNext = mSlot + Jitter();
    return true;
  }

  int64_t next() const { return mNext; }

private:
  int64_t Jitter() { return std::uniform_int_distribution<int64_t>(0, mPeriod - 1)(mRandom); }

  const int64_t mPeriod;
  int64_t mSlot;
  std::minstd_rand& mRandom;
  int64_t mNext;
};

class MainThreadLoad
{
public:
  MainThreadLoad(Vst::IEditController* controller, CountingWindow& window, int editorHeight, int streamDelayMs)
    : mController(controller), mWindow(window), mEditorHeight(editorHeight), mStreamDelayMs(streamDelayMs),
      mParamCount(std::max<int32>(1, controller->getParameterCount()))
  {
  }

  // setParamNormalized, getParamNormalized and getParamStringByValue in turn.
  void ParameterCall()
  {
    const int64_t n = mParameterCalls++;
    const auto id = static_cast<Vst::ParamID>((n / 3) % mParamCount);
    switch (n % 3)
    {
      case 0:
      {
        // Speed and Depth move within their middle range: the tremolo stays audible.
        const double value = 0.5 + 0.2 * std::sin(0.001 * static_cast<double>(n));
        mController->setParamNormalized((n / 3) % 2 ? kDepth : kSpeed, value);
        break;
      }
      case 1:
        mController->getParamNormalized(id);
        break;
      default:
      {
        Vst::String128 text {};
        mController->getParamStringByValue(id, static_cast<double>((n / 3) % 11) / 10.0, text);
        break;
      }
    }
  }

  // getState and setState in turn; setState takes the blob last saved.
  void StateCall()
  {
    const int64_t n = mStateCalls++;
    tresult result = kResultFalse;
    if (n % 2 == 0)
    {
      auto stream = testhost::makeHostObject<SlowStream>(mStreamDelayMs);
      result = mController->getState(stream.get());
      if (result == kResultOk) mSavedState = stream->bytes();
    }
    else if (!mSavedState.empty())
    {
      auto stream = testhost::makeHostObject<SlowStream>(mStreamDelayMs, mSavedState);
      result = mController->setState(stream.get());
    }
    if (result != kResultOk) ++mFailedStateCalls;
  }

  // One step of a drag gesture on the knob: down, drags, up. Gestures go up
  // and down in turn, so the knob's value stays in its range.
  void MouseStep()
  {
    const int64_t n = mMouseSteps++;
    const int step = static_cast<int>(n % kMouseStepsPerGesture);
    const int direction = (n / kMouseStepsPerGesture) % 2 == 0 ? -1 : 1;
    const int lastDrag = kMouseStepsPerGesture - 2;
    platform::Event event;
    if (step == 0)
    {
      event.type = platform::EventType::MouseDown;
      ++mGestures;
    }
    else
      event.type = step <= lastDrag ? platform::EventType::MouseDragged : platform::EventType::MouseUp;
    const int y = kKnobY + direction * kDragPixelsPerStep * std::min(step, lastDrag);
    // Window coordinates have their origin at the bottom left; the view's
    // editor pixels lie 2 in and 3 down.
    event.locationInWindow = {kKnobX + 2.5, static_cast<double>(mEditorHeight - 3 - y) + 0.5};
    mWindow.SendEvent(event);
  }

  int64_t parameterCalls() const { return mParameterCalls; }
  int64_t stateCalls() const { return mStateCalls; }
  int64_t failedStateCalls() const { return mFailedStateCalls; }
  int64_t gestures() const { return mGestures; }

private:
  Vst::IEditController* mController;
  CountingWindow& mWindow;
  const int mEditorHeight;
  const int mStreamDelayMs;
  const int32 mParamCount;
  std::vector<std::uint8_t> mSavedState;
  int64_t mParameterCalls = 0;
  int64_t mStateCalls = 0;
  int64_t mFailedStateCalls = 0;
  int64_t mMouseSteps = 0;
  int64_t mGestures = 0;
};

// ---- Figures -----------------------------------------------------------------

// Linear between the nearest ranks; microseconds.
double PercentileUs(std::vector<int64_t> values, double fraction)
{
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const double rank = fraction * static_cast<double>(values.size() - 1);
  const auto below = static_cast<size_t>(rank);
  const size_t above = std::min(below + 1, values.size() - 1);
  const double weight = rank - static_cast<double>(below);
  return (static_cast<double>(values[below]) * (1.0 - weight) + static_cast<double>(values[above]) * weight) / 1e3;
}

void PrintRow(const char* name, const std::vector<int64_t>& values)
{
  std::printf("  %-24s %12.1f %12.1f %12.1f\n", name, PercentileUs(values, 1.0), PercentileUs(values, 0.999),
              PercentileUs(values, 0.5));
}

int Fail(const std::string& message, int code = 1)
{
  std::fprintf(stderr, "corvalune_bench_hostload: %s\n", message.c_str());
  return code;
}

// False with the reason in `error`, or with no error for --help.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
  if (const char* path = std::getenv("CORVALUNE_BUNDLE"); path && *path) options.bundle = path;
  if (options.bundle.empty()) options.bundle = CORVALUNE_BUNDLE_PATH;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return false;
    if (arg != "--bundle" && arg != "--seconds" && arg != "--slow-edit" && arg != "--slow-stream")
    {
      error = "unknown option " + arg;
      return false;
    }
    if (i + 1 >= argc)
    {
      error = arg + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    if (arg == "--bundle")
    {
      options.bundle = value;
      continue;
    }
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || !(number >= 0.0 && number < 1e6) ||
        (arg == "--seconds" && number <= 0.0))
    {
      error = arg + " takes a positive number, not \"" + value + "\"";
      return false;
    }
    if (arg == "--seconds")
      options.seconds = number;
    else if (arg == "--slow-edit")
      options.slowEditMs = static_cast<int>(number);
    else
      options.slowStreamMs = static_cast<int>(number);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
  {
    if (error.empty())
    {
      std::fputs(kUsage, stdout);
      return 0;
    }
    return Fail(error + "\n" + kUsage, 2);
  }

  std::unique_ptr<testhost::PluginModule> module = testhost::PluginModule::load(options.bundle, error);
  if (!module) return Fail(error);
  const int32 classIndex = module->findClass(kVstAudioEffectClass);
  PClassInfo info;
  if (classIndex < 0 || !module->classInfo(classIndex, info)) return Fail("the bundle offers no audio effect");

  {
    auto context = testhost::makeHostObject<testhost::HostContext>();
    auto instance = testhost::PluginInstance::create(*module, info.cid, context.get(), error);
    if (!instance) return Fail(error);
    Vst::IEditController* controller = instance->controller();
    if (!controller) return Fail("the effect has no edit controller");
    auto handler = testhost::makeHostObject<SlowHandler>(options.slowEditMs);
    controller->setComponentHandler(handler.get());

    testhost::Processor processor(instance->component());
    if (processor.prepare(2, Vst::kSample64, kFrames, kSampleRate) != kResultOk) return Fail("prepare failed");
    auto tremoloOn = testhost::makeHostObject<testhost::ParameterChanges>();
    tremoloOn->add(kTremoloBypass, 0.0).add(kSpeed, 0.5).add(kDepth, 0.5);
    processor.flush(tremoloOn.get());

    IPtr<IPlugView> view = owned(controller->createView("editor"));
    ViewRect size;
    if (!view || view->getSize(&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0)
      return Fail("the plug-in offers no editor view");
    platform::ManualRunLoop loop;
    CountingWindow window(size.getWidth(), size.getHeight(), &loop);
    // Bundles from before the in-process window system had a type name of its
    // own took it under NSView.
    const FIDString viewType = view->isPlatformTypeSupported(platform::kInProcessViewType) == kResultOk
                                 ? platform::kInProcessViewType
                                 : kPlatformTypeNSView;
    if (view->attached(window.ContentView(), viewType) != kResultOk) return Fail("the editor did not open");
    loop.RunFor(0.1);  // the first frame

    MainThreadLoad load(controller, window, size.getHeight(), options.slowStreamMs);
    AudioResults audio;
    const size_t expectedBlocks = static_cast<size_t>(options.seconds * kSampleRate / kFrames) + 16;
    audio.waitNs.reserve(expectedBlocks);
    audio.wallNs.reserve(expectedBlocks);
    audio.floorNs.reserve(expectedBlocks);
    audio.sleptNs.reserve(expectedBlocks);

    // The audio thread's first block is due a little after the start, once it runs.
    const int64_t start = Now() + kSecond / 100;
    const int64_t end = start + static_cast<int64_t>(options.seconds * static_cast<double>(kSecond));
    std::atomic<bool> stop {false};
    std::thread audioThread(RunAudio, processor.audioProcessor(), start, std::cref(stop), std::ref(audio));

    const double loopStart = loop.Now();
    std::minstd_rand random(1);
    Pacer pump(kRunLoopPeriod, start, random);
    Pacer parameters(kParameterCallPeriod, start, random);
    Pacer state(kStateCallPeriod, start, random);
    Pacer mouse(kMouseStepPeriod, start, random);
    SleepUntil(start);
    for (int64_t now = Now(); now < end; now = Now())
    {
      if (pump.Due(now)) loop.AdvanceTo(loopStart + static_cast<double>(now - start) / static_cast<double>(kSecond));
      while (parameters.Due(now)) load.ParameterCall();
      if (state.Due(now)) load.StateCall();
      if (mouse.Due(now)) load.MouseStep();
      SleepUntil(std::min({pump.next(), parameters.next(), state.next(), mouse.next(), end}));
    }
    stop.store(true, std::memory_order_relaxed);
    audioThread.join();

    view->removed();
    view = nullptr;
    processor.setActive(false);
    controller->setComponentHandler(nullptr);

    const double seconds = static_cast<double>(Now() - start) / static_cast<double>(kSecond);
    std::printf("Corvalune under host load, %.1f s\n", seconds);
    std::printf("  bundle        %s\n", options.bundle.c_str());
    std::printf("  host          performEdit %d ms, state stream read/write %d ms\n", options.slowEditMs,
                options.slowStreamMs);
    std::printf("  audio thread  %d-frame stereo 64-bit blocks at %d Hz every %.3f ms, automation on 2 knobs,"
                " tremolo on; %s\n",
                kFrames, kSampleRate, static_cast<double>(BlockStart(1)) / 1e6, audio.scheduling.c_str());
    std::printf("  main thread   %lld parameter calls, %lld state calls (%lld failed), %lld knob drags"
                " (%d edits reached the host), %d editor redraws\n",
                static_cast<long long>(load.parameterCalls()), static_cast<long long>(load.stateCalls()),
                static_cast<long long>(load.failedStateCalls()), static_cast<long long>(load.gestures()),
                handler->performed(), window.draws());
    std::printf("\n  %-24s %12s %12s %12s\n", "per process call (us)", "worst", "99.9 %", "median");
    PrintRow("lock wait (off CPU)", audio.waitNs);
    PrintRow("block time (wall)", audio.wallNs);
    PrintRow("off CPU, no plug-in", audio.floorNs);
    std::printf("\n  %zu blocks, %d deadline misses (%lld periods skipped), %d refused\n", audio.wallNs.size(),
                audio.deadlineMisses, static_cast<long long>(audio.skippedPeriods), audio.refusedBlocks);
    std::printf("  the audio thread blocked in %zu blocks and was preempted in %d\n", audio.sleptNs.size(),
                audio.blocksPreempted);
    if (!audio.sleptNs.empty())
      std::printf("  off CPU in the blocks where it blocked: worst %.1f us, median %.1f us\n",
                  PercentileUs(audio.sleptNs, 1.0), PercentileUs(audio.sleptNs, 0.5));
    std::printf("  (off CPU, no plug-in: the same measurement around plain computation as long as a block,\n"
                "   half a period after each block; what the machine adds to every figure above. A wait\n"
                "   for a lock or a host puts the thread to sleep, a voluntary context switch; off-CPU time\n"
                "   in a block with none is the machine's, e.g. a virtual machine's stolen time)\n");
  }
  return 0;
}
