// One instance called from every thread a careless host uses, all at once: the
// audio thread, two parameter threads, a state thread, an activation thread
// that reconfigures while blocks keep coming, and the GUI thread with the
// editor open, redrawn by its timer and edited with the mouse. Under
// ThreadSanitizer an unsynchronised access is a report; in any build the
// answers must stay sane. CORVALUNE_STRESS_SECONDS sets the duration (2 s).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BundleFixture.h"
#include "ComponentHandler.h"
#include "MemoryStream.h"
#include "framework/platform/InProcessWindow.h"
#include "pluginterfaces/gui/iplugview.h"

namespace bundle {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Also the largest entry in the activation thread's list of block sizes, and the length
// BlockBuffers allocates once per channel. A larger block size added there must raise this
// constant too, or process would run past the vectors.
constexpr int32 kMaxFrames = 4096;
constexpr int kEditorWidth = 800;
constexpr int kEditorHeight = 371;
// Eight bytes for each parameter's plain value, then a four-byte word that CheckBlob accepts only
// as 0 or 1.
constexpr int32 kBlobSize = kParamCount * 8 + 4;

// The duration in seconds; 0 when the variable holds no positive number.
double StressSeconds()
{
  const char* text = std::getenv("CORVALUNE_STRESS_SECONDS");
  // Unset and empty both mean the default; text that is present but unusable gives 0 below, which
  // the test refuses.
  if (!text || !*text) return 2.0;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // The whole text must be a number: "1.5" gives 1.5, while "2s" stops strtod at the s and gives
  // 0. A NaN fails the comparison and gives 0 as well.
  return (end != text && *end == '\0' && seconds > 0.0) ? seconds : 0.0;
}

// Parameters with two positions only. CheckNormalized demands exactly 0 or 1 of them, and
// RandomBlob rounds their plain values.
bool IsSwitch(int idx)
{
  return idx == kAmpBypass || idx == kTremoloBypass;
}

// Random choices for one thread. The engine has no lock, so each thread makes its own. The seeds
// are fixed, so the sequence drawn repeats from run to run and only the interleaving of the
// threads differs.
class Rng
{
public:
  explicit Rng(unsigned seed) : mEngine(seed) {}
  // Gives 0 to n - 1 and needs n of at least 1, because the distribution requires its lower bound
  // not to exceed its upper one.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mEngine); }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(mEngine); }
  template <class T, size_t N>
  T pick(const T (&items)[N])
  {
    return items[below(static_cast<int>(N))];
  }

private:
  std::mt19937 mEngine;
};

// What the threads found wrong: every finding counts, the first few are kept.
class Findings
{
public:
  // Returns ok unchanged, so a caller can stop early on a failure. A check that passes leaves
  // before the mutex is touched and so adds no ordering between threads, which could hide a race
  // from ThreadSanitizer.
  bool expect(bool ok, const char* what, double value = 0.0)
  {
    if (ok) return true;
    char text[160];
    std::snprintf(text, sizeof(text), "%s (%.17g)", what, value);
    std::lock_guard<std::mutex> lock(mMutex);
    // A fault that recurs on each block would otherwise fill memory and the log. With 25 findings,
    // report prints 20 messages and then "5 more findings".
    if (mMessages.size() < 20) mMessages.emplace_back(text);
    ++mCount;
    return false;
  }

  // Turns the findings into test failures. The test calls it after joining the threads, so the
  // list is complete by then.
  void report()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const std::string& message : mMessages) ADD_FAILURE() << message;
    if (mCount > mMessages.size()) ADD_FAILURE() << (mCount - mMessages.size()) << " more findings";
  }

private:
  std::mutex mMutex;
  std::vector<std::string> mMessages;
  size_t mCount = 0;
};

// The setup the activation thread made last. Its generation is odd while a
// change is under way, so a block that saw the same even generation before and
// after it ran wholly under the setup it read.
struct PublishedSetup
{
  // Starts even, so the setup made before the threads start already counts as settled. The fields
  // below change only while this is odd.
  std::atomic<unsigned> generation{0};
  std::atomic<int32> sampleSize{kSample32};
  std::atomic<int32> maxBlock{0};
  std::atomic<int32> channels{0};
};

// What the threads share. It holds atomics and a mutex and so cannot be copied; the threads take
// it by reference, and it has to outlive them.
struct Stress
{
  explicit Stress(Instance& instance) : plugin(instance) {}

  Instance& plugin;
  // Set once by the test; each thread reads it at the top of its loop and finishes the turn it is
  // in.
  std::atomic<bool> stop{false};
  Findings findings;
  PublishedSetup setup;
  // The plain values at normalized 0 and 1. They need no atomics because the test fills them
  // before the first thread starts and they are only read afterwards.
  double plainMin[kParamCount] = {};
  double plainMax[kParamCount] = {};
  // How much of each kind was done, so a run that did nothing shows.
  std::atomic<long> checkedBlocks{0};
  std::atomic<long> parameterCalls{0};
  std::atomic<long> stateCalls{0};
  std::atomic<long> reconfigurations{0};
  std::atomic<long> gestures{0};
  // Counts single host callbacks, not gestures: a drag that sends begin, three performs and end
  // adds 5.
  std::atomic<long> hostEdits{0};
  std::atomic<long> reattachments{0};

  // Both ends belong to the range, and a NaN is outside it because both comparisons fail.
  bool plainInRange(int idx, double plain) const { return plain >= plainMin[idx] && plain <= plainMax[idx]; }
};

// ---- Audio thread ------------------------------------------------------------

// A block's buffers for up to two channels. Without processing in place the
// outputs start as NaN, so a sample the plug-in did not write shows.
template <class Sample>
class BlockBuffers
{
public:
  explicit BlockBuffers(Rng& rng)
  {
    for (int c = 0; c < 2; ++c)
    {
      // Sized once for the largest block and both channels, so even a block drawn from a
      // half-changed setup stays inside the buffers.
      mInput[c].resize(kMaxFrames);
      for (Sample& sample : mInput[c]) sample = static_cast<Sample>(1.8 * rng.unit() - 0.9);
      mOutput[c].resize(kMaxFrames);
    }
  }

  // Runs one block and returns the plug-in's answer. In place, input and output are the same
  // memory, filled from a copy so that mInput keeps its signal for later blocks. An unwritten
  // sample shows only when not in place, since in place it would still hold a finite input.
  tresult process(testhost::Processor& processor, int32 channels, int32 frames, bool inPlace,
                  IParameterChanges* changes)
  {
    Sample* inputs[2] = {};
    Sample* outputs[2] = {};
    for (int c = 0; c < channels; ++c)
    {
      std::vector<Sample>& out = mOutput[c];
      if (inPlace)
        std::copy(mInput[c].begin(), mInput[c].begin() + frames, out.begin());
      else
        std::fill(out.begin(), out.begin() + frames, std::numeric_limits<Sample>::quiet_NaN());
      outputs[c] = out.data();
      inputs[c] = inPlace ? out.data() : mInput[c].data();
    }
    return processor.processBlock<Sample>(inputs, channels, outputs, channels, frames, changes);
  }

  // Looks only at the channels and frames just processed; beyond them the vectors hold samples of
  // earlier blocks. The NaN written beforehand fails isfinite just like one the plug-in computed.
  bool outputsFinite(int32 channels, int32 frames) const
  {
    for (int c = 0; c < channels; ++c)
      for (int32 i = 0; i < frames; ++i)
        if (!std::isfinite(mOutput[c][static_cast<size_t>(i)])) return false;
    return true;
  }

private:
  std::vector<Sample> mInput[2];
  std::vector<Sample> mOutput[2];
};

// A few own parameters with one to three points each; now and then the host
// bypass and the preset.
void Automate(Rng& rng, testhost::ParameterChanges& changes, int32 frames)
{
  changes.clear();
  // Zero to three draws. The same parameter can be drawn twice, and the offsets are not sorted.
  // For a flush of 0 frames the bound becomes 1, which leaves offset 0.
  for (int n = rng.below(4); n > 0; --n)
  {
    const ParamID id = static_cast<ParamID>(rng.below(kParamCount));
    for (int points = 1 + rng.below(3); points > 0; --points)
      changes.add(id, rng.unit(), rng.below(frames > 0 ? frames : 1));
  }
  if (rng.below(8) == 0) changes.add(kBypassId, rng.below(2));
  if (rng.below(64) == 0) changes.add(kPresetId, 0.0);
}

// Calls process without pause and without regard to the activation thread. Whatever the timing,
// the call has to return; its answer is judged only if the setup held still around it.
void AudioThread(Stress& run)
{
  Rng rng(1);
  testhost::Processor& processor = run.plugin.processor();
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  BlockBuffers<float> buffers32(rng);
  BlockBuffers<double> buffers64(rng);
  while (!run.stop.load())
  {
    // Read before the setup fields and compared again after the block. Reading it later could pair
    // old fields with a newer generation and judge a block by the wrong setup.
    const unsigned generation = run.setup.generation.load();
    const int32 sampleSize = run.setup.sampleSize.load();
    const int32 channels = run.setup.channels.load();
    // Must be at least 1 for the draw below, which is why the test publishes 1024 before this
    // thread starts. The block then has 1 to maxBlock frames.
    const int32 maxBlock = run.setup.maxBlock.load();
    // One block in sixteen is a parameter flush.
    const int32 frames = rng.below(16) == 0 ? 0 : 1 + rng.below(maxBlock);
    const bool inPlace = rng.below(2) == 0;
    Automate(rng, *changes, frames);

    tresult result = kResultOk;
    bool finite = true;
    if (frames == 0)
    {
      result = processor.flush(changes.get());
    }
    else if (sampleSize == kSample64)
    {
      result = buffers64.process(processor, channels, frames, inPlace, changes.get());
      finite = buffers64.outputsFinite(channels, frames);
    }
    else
    {
      result = buffers32.process(processor, channels, frames, inPlace, changes.get());
      finite = buffers32.outputsFinite(channels, frames);
    }

    // Example: a block that starts at generation 4 and still finds 4 afterwards is judged. If it
    // finds 5, a change began meanwhile; if it started at 5, one was already under way. In both
    // cases a refusal or unwritten output is no finding.
    if (generation % 2 == 0 && run.setup.generation.load() == generation)
    {
      run.findings.expect(result == kResultOk, "process refused a well-formed block of frames", frames);
      run.findings.expect(finite, "process left output unwritten or not finite; frames", frames);
      ++run.checkedBlocks;
    }
  }
}

// ---- Parameter threads -------------------------------------------------------

void CheckNormalized(Stress& run, ParamID id, double value)
{
  const bool isSwitch = id == kBypassId || IsSwitch(static_cast<int>(id));
  // The setter is given fractions such as 0.37 for switches too, yet reading one back must give
  // exactly 0 or 1.
  if (isSwitch)
    run.findings.expect(value == 0.0 || value == 1.0, "getParamNormalized of a switch", value);
  else
    run.findings.expect(value >= 0.0 && value <= 1.0, "getParamNormalized outside 0..1", value);
}

// Each turn picks one of five kinds of call at random and checks the answer. Two of these run with
// different seeds, so the controller is also called by two threads of the same kind at once.
void ParameterThread(Stress& run, unsigned seed)
{
  Rng rng(seed);
  IEditController* controller = run.plugin.controller();
  Findings& findings = run.findings;
  while (!run.stop.load())
  {
    const int idx = rng.below(kParamCount);
    const ParamID id = static_cast<ParamID>(idx);
    const double value = rng.unit();
    switch (rng.below(5))
    {
      case 0:
        for (ParamID read = 0; read < static_cast<ParamID>(kParamCount); ++read)
          CheckNormalized(run, read, controller->getParamNormalized(read));
        CheckNormalized(run, kBypassId, controller->getParamNormalized(kBypassId));
        break;
      case 1:
      {
        // One set in four goes to the host bypass, which lies outside the plug-in's own parameter
        // indices and would otherwise never be drawn.
        const ParamID target = rng.below(4) == 0 ? kBypassId : id;
        findings.expect(controller->setParamNormalized(target, value) == kResultOk, "setParamNormalized", target);
        break;
      }
      case 2:
      {
        String128 text = {};
        // A failed conversion leaves no text worth parsing, so the break skips the checks that
        // depend on it.
        if (!findings.expect(controller->getParamStringByValue(id, value, text) == kResultOk,
                             "getParamStringByValue", id))
          break;
        findings.expect(text[0] != 0, "getParamStringByValue gave no text", id);
        // Starts outside 0..1, so a parser that reports success without writing a value is caught
        // by the range check.
        ParamValue parsed = -1.0;
        findings.expect(controller->getParamValueByString(id, text, parsed) == kResultOk, "getParamValueByString", id);
        // Only the range is checked, not equality with the value that went in, since the text may
        // be rounded.
        findings.expect(parsed >= 0.0 && parsed <= 1.0, "getParamValueByString outside 0..1", parsed);
        break;
      }
      case 3:
      {
        // Maps the fraction onto the parameter's range: in a range of 20 to 120, 0.25 gives 45.
        // The plain value is thus valid and its normalized form has to lie in 0..1.
        const double plain = run.plainMin[idx] + value * (run.plainMax[idx] - run.plainMin[idx]);
        const double normalized = controller->plainParamToNormalized(id, plain);
        findings.expect(normalized >= 0.0 && normalized <= 1.0, "plainParamToNormalized outside 0..1", normalized);
        break;
      }
      default:
        findings.expect(run.plainInRange(idx, controller->normalizedParamToPlain(id, value)),
                        "normalizedParamToPlain outside the range", id);
        break;
    }
    ++run.parameterCalls;
  }
}

// ---- State thread ------------------------------------------------------------

void CheckBlob(Stress& run, const std::vector<std::uint8_t>& blob, const char* what)
{
  // The checks below index by the expected size, so a blob of another length is reported with its
  // size and read no further.
  if (!run.findings.expect(blob.size() == static_cast<size_t>(kBlobSize), what, static_cast<double>(blob.size()))) return;
  const std::vector<double> plains = plainsOf(blob);
  for (int i = 0; i < kParamCount; ++i)
    run.findings.expect(run.plainInRange(i, plains[static_cast<size_t>(i)]), what, plains[static_cast<size_t>(i)]);
  // The flag word is little-endian: its low byte comes first and holds 0 or 1, and the three bytes
  // after it must be zero.
  const std::uint8_t word = blob[kBlobSize - 4];
  run.findings.expect((word == 0 || word == 1) && blob[kBlobSize - 3] == 0 && blob[kBlobSize - 2] == 0 &&
                        blob[kBlobSize - 1] == 0,
                      what, word);
}

// Builds a state a plug-in could have saved: plain values inside their ranges, switches on whole
// numbers, and a flag of 0 or 1. StateThread can therefore expect setState to accept it.
std::vector<std::uint8_t> RandomBlob(Stress& run, Rng& rng)
{
  std::vector<double> plains(kParamCount);
  for (int i = 0; i < kParamCount; ++i)
  {
    const double plain = run.plainMin[i] + rng.unit() * (run.plainMax[i] - run.plainMin[i]);
    plains[static_cast<size_t>(i)] = IsSwitch(i) ? std::round(plain) : plain;
  }
  return blobOf(plains, rng.below(2));
}

// Saves and restores through component and controller at random. A blob saved by one may be
// restored into the other, so both have to share one format.
void StateThread(Stress& run)
{
  Rng rng(4);
  IEditController* controller = run.plugin.controller();
  IComponent* component = run.plugin.component();
  Findings& findings = run.findings;
  // Begins with a valid blob, so a restore drawn before the first save has something to load.
  std::vector<std::uint8_t> saved = RandomBlob(run, rng);
  while (!run.stop.load())
  {
    const bool ofComponent = rng.below(2) == 0;
    if (rng.below(2) == 0)
    {
      auto stream = testhost::makeHostObject<testhost::MemoryStream>();
      const tresult result = ofComponent ? component->getState(stream.get()) : controller->getState(stream.get());
      // The component may not carry the state (yet).
      if (!(ofComponent && result == kNotImplemented))
      {
        findings.expect(result == kResultOk, ofComponent ? "component getState" : "controller getState", result);
        CheckBlob(run, stream->bytes(), ofComponent ? "component state" : "controller state");
        saved = stream->bytes();
      }
    }
    else
    {
      // Half the restores replay the last saved state, the others bring a fresh one that moves
      // many parameters at once.
      auto stream = testhost::makeHostObject<testhost::MemoryStream>(rng.below(2) == 0 ? saved : RandomBlob(run, rng));
      const tresult result = ofComponent ? component->setState(stream.get()) : controller->setState(stream.get());
      // Only the component may decline with kNotImplemented; the controller has to accept.
      findings.expect(result == kResultOk || (ofComponent && result == kNotImplemented),
                      ofComponent ? "component setState" : "controller setState", result);
    }
    ++run.stateCalls;
  }
}

// ---- Activation thread -------------------------------------------------------

// Reconfigures in the order a host keeps (deactivate, arrange, set up,
// activate) but never waits for the audio thread, which goes on calling
// process throughout.
void ActivationThread(Stress& run)
{
  Rng rng(5);
  testhost::Processor& processor = run.plugin.processor();
  Findings& findings = run.findings;
  const int32 sampleSizes[] = {kSample32, kSample64};
  const int32 maxBlocks[] = {64, 256, 1024, kMaxFrames};
  const double rates[] = {44100.0, 48000.0, 96000.0};
  while (!run.stop.load())
  {
    // A pause of 2 to 19 ms leaves room for blocks that fit wholly between two changes. Without
    // such gaps checkedBlocks could stay at 0 and fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng.below(18)));
    // Makes the generation odd before the plug-in is touched. Done after setActive(false), a block
    // refused for being inactive could still see an even, unchanged generation and be reported.
    run.setup.generation.fetch_add(1);
    findings.expect(processor.setActive(false) == kResultOk, "setActive(false)");
    // One time in four the instance is only deactivated and activated again.
    if (rng.below(4) != 0)
    {
      const int32 channels = 1 + rng.below(2);
      const int32 sampleSize = rng.pick(sampleSizes);
      const int32 maxBlock = rng.pick(maxBlocks);
      findings.expect(processor.setBusArrangements(channels, channels) == kResultOk, "setBusArrangements", channels);
      findings.expect(processor.activateMainBuses(true) == kResultOk, "activateBus");
      findings.expect(processor.setupProcessing(sampleSize, maxBlock, rng.pick(rates)) == kResultOk,
                      "setupProcessing", maxBlock);
      // Published while the generation is still odd, so a reader that sees the next even number
      // also sees these three values together.
      run.setup.sampleSize = sampleSize;
      run.setup.maxBlock = maxBlock;
      run.setup.channels = channels;
    }
    findings.expect(processor.setActive(true) == kResultOk, "setActive(true)");
    // Even again, and only after activation has returned. The number moves on even when the setup
    // stayed the same, so blocks that overlapped the pause are not judged.
    run.setup.generation.fetch_add(1);
    ++run.reconfigurations;
  }
}

// ---- Editor thread -----------------------------------------------------------

platform::Event MouseEvent(platform::EventType type, int x, int y)
{
  platform::Event event;
  event.type = type;
  // The window point that addresses editor pixel (x, y).
  event.locationInWindow = {x + 2.5, static_cast<double>(kEditorHeight - 3 - y) + 0.5};
  return event;
}

// A few vertical drags on one of the five knobs, from its centre.
void DragKnob(platform::InProcessWindow& window, Rng& rng)
{
  // Left edges of the knobs; adding 40 reaches the centre, for example 113 + 40 = 153. They must
  // follow the editor's layout, or the drags miss and hostEdits suffers.
  const int knobLeft[] = {113, 222, 333, 482, 588};
  const int x = rng.pick(knobLeft) + 40;
  int y = 69 + 40;
  window.SendEvent(MouseEvent(platform::EventType::MouseDown, x, y));
  for (int drags = 1 + rng.below(6); drags > 0; --drags)
  {
    // Moves by -20 to 20 pixels. Six moves can add up to 120, so the pointer may leave the knob,
    // or even the top of the editor, while the button is held.
    y += rng.below(41) - 20;
    window.SendEvent(MouseEvent(platform::EventType::MouseDragged, x, y));
  }
  window.SendEvent(MouseEvent(platform::EventType::MouseUp, x, y));
}

// Presses and releases at one spot, 11 pixels right of a switch's left edge: x is 260 or 572.
void ClickSwitch(platform::InProcessWindow& window, Rng& rng)
{
  const int switchLeft[] = {249, 561};
  const int x = rng.pick(switchLeft) + 11;
  window.SendEvent(MouseEvent(platform::EventType::MouseDown, x, 350));
  window.SendEvent(MouseEvent(platform::EventType::MouseUp, x, 350));
}

// The editor's edits as the host received them: each perform inside its
// parameter's begin and end, one gesture at a time, values in 0..1.
void CheckEdits(Stress& run, const std::vector<testhost::ComponentHandler::Edit>& edits)
{
  using Kind = testhost::ComponentHandler::EditKind;
  // The parameter whose gesture is open, or -1 for none. With -1 a perform or end that lacks its
  // begin matches no id and is reported.
  long open = -1;
  for (const auto& edit : edits)
  {
    const long id = static_cast<long>(edit.id);
    if (edit.kind == Kind::begin)
    {
      run.findings.expect(open < 0, "beginEdit inside another gesture", id);
      run.findings.expect(id < kParamCount, "beginEdit of no own parameter", id);
      open = id;
    }
    else if (edit.kind == Kind::perform)
    {
      run.findings.expect(id == open, "performEdit outside its gesture", id);
      run.findings.expect(edit.value >= 0.0 && edit.value <= 1.0, "performEdit outside 0..1", edit.value);
    }
    else if (edit.kind == Kind::end)
    {
      run.findings.expect(id == open, "endEdit of no open gesture", id);
      open = -1;
    }
  }
  // Callers pass the list only after a mouse-up, so a gesture still open here is one the editor
  // failed to end.
  run.findings.expect(open < 0, "a gesture was left open", open);
  run.hostEdits += static_cast<long>(edits.size());
}

// The host's GUI thread: opens the view in a window of its own, pumps the
// window's run loop so the redraw timer fires, drags knobs and clicks
// switches, and now and then closes the view, or lets it go, and opens again.
void EditorThread(Stress& run, testhost::ComponentHandler& handler)
{
  Rng rng(6);
  IEditController* controller = run.plugin.controller();
  platform::ManualRunLoop loop;
  platform::InProcessWindow window(kEditorWidth, kEditorHeight, &loop);
  // Declared after the loop and the window, so it is released before them on whatever path the
  // function ends.
  IPtr<IPlugView> view;
  bool open = false;
  for (int turn = 1; !run.stop.load(); ++turn)
  {
    // createView returns a reference that belongs to the caller, and owned takes it over without
    // adding another. A view kept from an earlier turn is attached again instead.
    if (!view) view = owned(controller->createView("editor"));
    if (!run.findings.expect(view != nullptr, "createView")) break;
    if (!open)
    {
      open = view->attached(window.ContentView(), platform::kInProcessViewType) == kResultOk;
      if (!run.findings.expect(open, "the view did not open")) break;
    }
    loop.RunFor(0.041);  // one tick of the 25 fps redraw timer
    if (rng.below(2) == 0)
      DragKnob(window, rng);
    else
      ClickSwitch(window, rng);
    ++run.gestures;
    // Each sixteenth turn closes the view. One time in three it is also released, so both
    // reopening the same view and creating a new one get exercised.
    if (turn % 16 == 0)
    {
      run.findings.expect(view->removed() == kResultOk, "removed");
      open = false;
      if (rng.below(3) == 0) view = nullptr;
      CheckEdits(run, handler.edits());
      // Emptied after each check, so the next one starts with no gesture open and counts no edit
      // twice.
      handler.clear();
      ++run.reattachments;
    }
  }
  // Looked at before the view is removed, while the window still belongs to an open editor in the
  // normal case.
  const std::vector<uint32_t>& pixels = window.Pixels();
  run.findings.expect(std::any_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel != 0; }),
                      "the editor never drew into the window");
  // Detaches before the reference is dropped, and only if attached: the loop may have ended just
  // after a close.
  if (open) view->removed();
  view = nullptr;
  CheckEdits(run, handler.edits());
}

// -----------------------------------------------------------------------------

TEST(ConcurrencyStress, EveryHostThreadAtOnce)
{
  const double seconds = StressSeconds();
  ASSERT_GT(seconds, 0.0) << "CORVALUNE_STRESS_SECONDS takes a positive number of seconds";
  ASSERT_INSTANCE(plugin);
  Stress run(*plugin);
  IEditController* controller = plugin->controller();
  for (int i = 0; i < kParamCount; ++i)
  {
    // The ends of each range come from the controller itself, before other threads run. The range
    // checks take the value at 0 as the lower end.
    run.plainMin[i] = controller->normalizedParamToPlain(static_cast<ParamID>(i), 0.0);
    run.plainMax[i] = controller->normalizedParamToPlain(static_cast<ParamID>(i), 1.0);
  }
  auto handler = testhost::makeHostObject<testhost::ComponentHandler>();
  ASSERT_EQ(controller->setComponentHandler(handler.get()), kResultOk);
  // Matches what is published below, together with the default of kSample32, so blocks can be
  // judged before the first reconfiguration.
  ASSERT_EQ(plugin->processor().prepare(2, kSample32, 1024, 48000.0), kResultOk);
  run.setup.maxBlock = 1024;
  run.setup.channels = 2;

  // The ASSERT checks all come before this point. One that returned later would destroy threads
  // not yet joined, which terminates the program.
  std::vector<std::thread> threads;
  threads.emplace_back(AudioThread, std::ref(run));
  threads.emplace_back(ParameterThread, std::ref(run), 2u);
  threads.emplace_back(ParameterThread, std::ref(run), 3u);
  threads.emplace_back(StateThread, std::ref(run));
  threads.emplace_back(ActivationThread, std::ref(run));
  threads.emplace_back(EditorThread, std::ref(run), std::ref(*handler));
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  run.stop = true;
  // Joining comes before detaching the handler and reading the findings, since the threads use run
  // and handler, which live in this function.
  for (std::thread& thread : threads) thread.join();
  controller->setComponentHandler(nullptr);

  run.findings.report();
  // A thread that did nothing would find nothing wrong, so each counter has to have moved.
  // Reattachments need sixteen editor turns, which sets a lower limit on a useful duration.
  EXPECT_GT(run.checkedBlocks.load(), 0);
  EXPECT_GT(run.parameterCalls.load(), 0);
  EXPECT_GT(run.stateCalls.load(), 0);
  EXPECT_GT(run.reconfigurations.load(), 0);
  EXPECT_GT(run.gestures.load(), 0);
  EXPECT_GT(run.hostEdits.load(), 0);
  EXPECT_GT(run.reattachments.load(), 0);
  std::printf("%.1f s: %ld checked blocks, %ld parameter calls, %ld state calls, %ld reconfigurations, "
              "%ld gestures, %ld host edits, %ld reattachments\n",
              seconds, run.checkedBlocks.load(), run.parameterCalls.load(), run.stateCalls.load(),
              run.reconfigurations.load(), run.gestures.load(), run.hostEdits.load(), run.reattachments.load());
}

}  // namespace
}  // namespace bundle
