// The audio thread waits for nobody: while a host callback, a host stream or
// a redraw is stuck on another thread, a block still runs to its end. Each
// case blocks one call on a gate, runs a block on a third thread and only
// then opens the gate; the long guard timeout detects a hang, it times nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "HeadlessEditor.h"
#include "Vst3TestSupport.h"
#include "framework/editor/Control.h"

using namespace vst3test;

namespace {

constexpr auto kHangGuard = std::chrono::seconds(20);
constexpr int kFrames = 32;

// Holds whoever enters it until the test opens it.
class Gate
{
public:
  void Enter()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    mEntered = true;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mOpen; });
  }
  bool WaitUntilEntered()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, kHangGuard, [this] { return mEntered; });
  }
  void Open()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mEntered = false;
  bool mOpen = false;
};

class GatedHandler : public RecordingHandler
{
public:
  tresult PLUGIN_API beginEdit(ParamID id) override
  {
    if (gateBegin) gate.Enter();
    return RecordingHandler::beginEdit(id);
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
  {
    gate.Enter();
    return RecordingHandler::performEdit(id, v);
  }
  Gate gate;
  bool gateBegin = false;
};

class GatedStream : public TestStream
{
public:
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    gate.Enter();
    return TestStream::read(buffer, numBytes, numBytesRead);
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    gate.Enter();
    return TestStream::write(buffer, numBytes, numBytesWritten);
  }
  Gate gate;
};

// A control bound to parameter 0 whose drawing can be held on a gate.
class GatedControl : public Control
{
public:
  GatedControl(PluginBase* plug, Gate* gate) : Control(plug, Rect{0, 0, 10, 10}, 0), mGate(gate) {}
  bool Draw(Editor*) override
  {
    if (mGate) mGate->Enter();
    return true;
  }

private:
  Gate* mGate;
};

class GatedEditor : public HeadlessEditor
{
public:
  GatedEditor(PluginBase* plug, Gate* drawGate) : HeadlessEditor(plug, 20, 20, 25)
  {
    control = new GatedControl(plug, drawGate);
    AttachControl(control);
  }
  GatedControl* control;
};

using PlugPtr = std::unique_ptr<TestPlug, PlugDeleter>;

PlugPtr MakeProcessing()
{
  PlugPtr plug(new TestPlug());
  plug->initialize(nullptr);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup{kRealtime, kSample64, kFrames, 48000.0};
  EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
  EXPECT_EQ(plug->setActive(true), kResultOk);
  return plug;
}

// One block with automation of parameter 0 to `value`, on a thread of its own.
std::future<tresult> StartBlock(TestPlug& plug, double value)
{
  return std::async(std::launch::async, [&plug, value] {
    std::vector<double> in(kFrames, 0.25), outL(kFrames, 0.0), outR(kFrames, 0.0);
    double* inputs[2] = {in.data(), in.data()};
    double* outputs[2] = {outL.data(), outR.data()};
    AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers64 = inputs;
    outBus.channelBuffers64 = outputs;
    TestQueue queue(0, {value});
    TestChanges changes;
    changes.queues = {&queue};
    ProcessData data;
    data.symbolicSampleSize = kSample64;
    data.numSamples = kFrames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    return plug.process(data);
  });
}

// Runs `stuck` on a thread until it enters `gate`, then a block, which must
// end while `stuck` is still held; the gate opens either way.
void ExpectBlockEndsWhileStuck(TestPlug& plug, Gate& gate, const std::function<void()>& stuck)
{
  std::thread caller(stuck);
  if (!gate.WaitUntilEntered())
  {
    gate.Open();
    caller.join();
    FAIL() << "the call never reached the host";
  }
  std::future<tresult> block = StartBlock(plug, 0.75);
  const bool ended = block.wait_for(kHangGuard) == std::future_status::ready;
  const double automated = plug.Plain(0);
  gate.Open();
  caller.join();
  ASSERT_TRUE(ended) << "the block waited for the stuck call";
  EXPECT_EQ(block.get(), kResultOk);
  EXPECT_DOUBLE_EQ(automated, 0.75);
}

} // namespace

TEST(WaitFree, ABlockDoesNotWaitForTheHostsEditNotices)
{
  PlugPtr plug = MakeProcessing();
  GatedHandler handler;
  plug->setComponentHandler(&handler);
  ExpectBlockEndsWhileStuck(*plug, handler.gate, [&] { plug->SetParameterFromEditor(1, 0.3); });
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"perform 1 0.300000"}));
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(1), 0.3);
  plug->setComponentHandler(nullptr);
}

TEST(WaitFree, ABlockDoesNotWaitForAnEditorGestureTheHostHoldsUp)
{
  PlugPtr plug = MakeProcessing();
  auto* editor = new GatedEditor(plug.get(), nullptr);
  plug->AttachEditor(editor);
  GatedHandler handler;
  handler.gateBegin = true;
  plug->setComponentHandler(&handler);
  MouseMod left;
  left.L = true;
  ExpectBlockEndsWhileStuck(*plug, handler.gate, [&] { editor->OnMouseDown(5, 5, &left); });
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 0"}));
  plug->setComponentHandler(nullptr);
}

TEST(WaitFree, ABlockDoesNotWaitForTheHostsStream)
{
  const struct
  {
    const char* what;
    bool component;
    bool save;
  } rows[] = {{"controller getState", false, true}, {"controller setState", false, false},
              {"component getState", true, true},   {"component setState", true, false}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    PlugPtr plug = MakeProcessing();
    GatedStream stream;
    if (!row.save)
    {
      for (int i = 0; i < 7; ++i) stream.PutDouble(0.5);
      stream.PutInt(0);
    }
    IEditController* controller = plug.get();
    IComponent* component = plug.get();
    tresult result = kInternalError;
    ExpectBlockEndsWhileStuck(*plug, stream.gate, [&] {
      if (row.save) result = row.component ? component->getState(&stream) : controller->getState(&stream);
      else result = row.component ? component->setState(&stream) : controller->setState(&stream);
    });
    EXPECT_EQ(result, kResultOk);
  }
}

TEST(WaitFree, AutomationDoesNotWaitForARedrawAndShowsAtTheNextOne)
{
  PlugPtr plug = MakeProcessing();
  Gate drawGate;
  auto* editor = new GatedEditor(plug.get(), &drawGate);
  plug->AttachEditor(editor);
  ExpectBlockEndsWhileStuck(*plug, drawGate, [&] {
    Rect all{0, 0, 20, 20};
    editor->Draw(&all);
  });
  // The value waited for the redraw to end; the next dirty check hands it over.
  Rect dirty;
  EXPECT_TRUE(editor->IsDirty(&dirty));
  EXPECT_DOUBLE_EQ(editor->control->GetValue(), 0.75);
}

// While the main thread delivers its notices, a block's release of the
// instance lock finds the rest of them queued: it leaves them to that
// delivery, so no host callback runs on the audio thread.
TEST(WaitFree, ABlockLeavesTheNoticesItFindsQueuedToTheThreadDeliveringThem)
{
  class ThreadHandler : public GatedHandler
  {
  public:
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
      Record();
      return GatedHandler::beginEdit(id);
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
    {
      Record();
      return GatedHandler::performEdit(id, v);
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
      Record();
      return GatedHandler::endEdit(id);
    }
    void Record()
    {
      std::lock_guard<std::mutex> lock(mutex);
      threads.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
  };

  PlugPtr plug = MakeProcessing();
  ThreadHandler handler;
  handler.gateBegin = true;
  plug->setComponentHandler(&handler);
  std::thread::id editing;
  ExpectBlockEndsWhileStuck(*plug, handler.gate, [&] {
    editing = std::this_thread::get_id();
    PluginBase::InstanceLock lock(plug.get());
    plug->BeginHostEdit(1);
    plug->SetParameterFromEditor(1, 0.3);
    plug->EndHostEdit(1);
  });
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 1", "perform 1 0.300000", "end 1"}));
  EXPECT_EQ(handler.threads, (std::vector<std::thread::id>(3, editing)));
  plug->setComponentHandler(nullptr);
}
