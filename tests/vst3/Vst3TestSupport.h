// Small host-side fakes and a test plug-in for driving Vst3Plugin directly.
#pragma once

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CallerFloatMode.h"

#include "framework/vst3/Vst3Plugin.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/common/pluginview.h"

namespace vst3test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Interfaces owned by the test: counted, never deleted by release.
#define VST3TEST_STACK_REFCOUNT                                    \
  uint32 PLUGIN_API addRef() override { return ++refs; }           \
  uint32 PLUGIN_API release() override { return --refs; }          \
  int refs = 1;

// Which shape of plug-in the test builds.
struct PlugShape
{
  // Pairs of input and output channel counts: one in and one out, or two in and two out. A request
  // for stereo in and mono out matches neither and is refused.
  const char* channelIO = "1-1 2-2";
  int nPresets = 1;
  bool isInstrument = false;
  // On by default, yet groupedParams takes precedence when both are set. With both off the plug-in
  // has no parameters at all.
  bool corvaluneParams = true;   // the effect's seven parameters
  bool groupedParams = false;    // four parameters in groups A, B, A and none
};

class TestPlug : public Vst3Plugin
{
public:
  // The parameter count handed to the base must match the initialisation below: four for the
  // grouped shape, seven for the effect, otherwise none. If destroyed is given, the flag must
  // outlive the instance, because the destructor writes to it.
  explicit TestPlug(const PlugShape& shape = PlugShape(), bool* destroyed = nullptr)
    : Vst3Plugin(InstanceInfo(), shape.groupedParams ? 4 : (shape.corvaluneParams ? 7 : 0),
                 shape.channelIO, shape.nPresets, "Test", "", "Maker", 0x10000, FourCC("Tst1"),
                 FourCC("Mkr1"), 0, false, false, shape.isInstrument, 0),
      mDestroyed(destroyed)
  {
    if (shape.groupedParams)
    {
      ParamAt(0)->InitDouble("G0", 0.5, 0.0, 1.0, 0.01, "", "A");
      ParamAt(1)->InitDouble("G1", 0.5, 0.0, 1.0, 0.01, "", "B");
      // Group A returns after B, so a group met again has to be recognised and not counted twice.
      ParamAt(2)->InitDouble("G2", 0.5, 0.0, 1.0, 0.01, "", "A");
      ParamAt(3)->InitDouble("G3", 0.5, 0.0, 1.0, 0.01, "", "");
    }
    else if (shape.corvaluneParams)
    {
      // Bass runs from 0 to 1, which lets tests compare its plain value directly with the
      // normalised value they sent. Speed starts at 0.01 and Depth reaches 2, so for these the two
      // differ.
      ParamAt(0)->InitDouble("Bass", 0.8, 0.0, 1.0, 0.01, "%");
      ParamAt(1)->InitDouble("Mid", 0.4, 0.0, 1.0, 0.01, "%");
      ParamAt(2)->InitDouble("Treble", 0.7, 0.0, 1.0, 0.01, "%");
      ParamAt(3)->InitDouble("Speed", 0.5, 0.01, 1.0, 0.01, "%");
      ParamAt(4)->InitDouble("Depth", 0.5, 0.0, 2.0, 0.01, "%");
      ParamAt(5)->InitInt("Amp Bypass", 0, 0, 1);
      ParamAt(6)->InitInt("Tremolo Bypass", 1, 0, 1);
    }
    // Comes after the parameters have received their defaults, so that the preset holds those
    // values and selecting it restores them.
    MakeDefaultPreset("-", 1);
  }

  ~TestPlug() override
  {
    if (mDestroyed) *mDestroyed = true;
  }

  // Parameter changes can arrive from block calls and from controller calls, so the lock covers
  // both lists. They grow together, one entry each per change, and the mode is read on the spot
  // because it belongs to the calling thread.
  void OnParamChange(int idx) override
  {
    InstanceLock lock(this);
    paramChanges.push_back(idx);
    paramChangeModes.push_back(testsupport::ReadFloatMode());
  }

  void Reset() override { ++resets; }

  // Doubles the input, so processed and passed-through blocks differ; keeps
  // what the inputs held and the floating-point mode it ran in.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    // The counter and the mode are recorded before the possible throw, so a failing block still
    // counts and still shows the mode it ran in.
    ++blocks;
    blockMode = testsupport::ReadFloatMode();
    if (throwInBlock) throw std::runtime_error("a failing block");
    for (int c = 0; c < 2; ++c)
    {
      // Taken before the channel's output is written, so the record stays right even if input and
      // output share memory. nFrames must not be negative; with 0 the record becomes empty.
      seenInput[c].assign(inputs[c], inputs[c] + nFrames);
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = 2.0 * inputs[c][i];
    }
  }

  // Sets the state directly, without a parameter change or a notice, so tests can start from a
  // bypassed instance.
  void SetHostBypass(bool on) { mIsBypassed = on; }
  double Plain(int idx) const { return ParamAt(idx)->PlainValue(); }
  int ParamGroupCount() const { return mParamGroups.GetSize(); }

  std::vector<int> paramChanges;
  std::vector<unsigned> paramChangeModes;  // the MXCSR at each of them
  std::vector<double> seenInput[2];
  unsigned blockMode = 0;
  bool throwInBlock = false;
  int resets = 0;
  int blocks = 0;

private:
  bool* mDestroyed;
};

// Deletes through release, as the host does.
struct PlugDeleter
{
  // A new instance holds one reference, and giving it back destroys the plug-in. If something else
  // still holds a reference, the instance lives on.
  void operator()(TestPlug* plug) const { plug->release(); }
};

// A host stream over a byte vector; it can deliver fewer bytes than asked and
// fail a chosen read.
class TestStream : public IBStream
{
public:
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  // The count starts at 1 for the test itself and release never deletes, so these objects can live
  // on the stack and a test can read refs to see whether references were given back.
  VST3TEST_STACK_REFCOUNT

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    ++readCalls;
    // Counted over all reads of the stream. The failing read returns before anything is copied, so
    // neither the position nor numBytesRead changes.
    if (readCalls == failReadNumber) return kResultFalse;
    const int32 left = static_cast<int32>(bytes.size() - pos);
    // A short read still answers kResultOk: with 60 bytes stored and the position at 56, a request
    // for 8 delivers 4. Only numBytesRead tells the caller.
    const int32 n = numBytes < left ? numBytes : left;
    if (n > 0) std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    if (numBytesRead) *numBytesRead = n;
    return kResultOk;
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    writeSizes.push_back(numBytes);
    const auto* b = static_cast<const unsigned char*>(buffer);
    // Writing appends at the end and leaves the read position alone, so a state just saved into a
    // fresh stream can be read back from its start without a seek.
    if (numBytes > 0) bytes.insert(bytes.end(), b, b + numBytes);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
  }
  // Code that uses this stream has to manage with reading and writing in sequence, since it cannot
  // move the position.
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
  tresult PLUGIN_API tell(int64* p) override
  {
    if (p) *p = static_cast<int64>(pos);
    return kResultOk;
  }

  void PutDouble(double v) { Put(&v, sizeof(v)); }
  void PutInt(int32 v) { Put(&v, sizeof(v)); }
  // Copies raw bytes in the machine's own order with no padding between values: seven doubles and
  // one int32 make 60 bytes.
  void Put(const void* src, size_t n)
  {
    const auto* b = static_cast<const unsigned char*>(src);
    bytes.insert(bytes.end(), b, b + n);
  }

  std::vector<unsigned char> bytes;
  size_t pos = 0;
  int readCalls = 0;
  int failReadNumber = 0;  // 1-based; 0 fails none
  std::vector<int32> writeSizes;
};

class TestMenu : public IContextMenu
{
public:
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  VST3TEST_STACK_REFCOUNT

  int32 PLUGIN_API getItemCount() override { return 0; }
  tresult PLUGIN_API getItem(int32, Item&, IContextMenuTarget**) override { return kResultFalse; }
  tresult PLUGIN_API addItem(const Item&, IContextMenuTarget*) override { return kResultFalse; }
  tresult PLUGIN_API removeItem(const Item&, IContextMenuTarget*) override { return kResultFalse; }
  tresult PLUGIN_API popup(UCoord x, UCoord y) override
  {
    popups.push_back({x, y});
    return kResultOk;
  }

  std::vector<std::pair<int, int>> popups;
};

// Records the edit notices it receives; offers IComponentHandler3 on request.
class RecordingHandler : public IComponentHandler, public IComponentHandler3
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    // Both base interfaces derive from FUnknown, so a request for it needs one fixed choice.
    // Answering through IComponentHandler gives the object a single identity.
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<IComponentHandler*>(this);
      return kResultOk;
    }
    // With offerHandler3 off the object acts as a host without context menus, and the request
    // falls through to kNoInterface.
    if (offerHandler3 && FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid))
    {
      addRef();
      *obj = static_cast<IComponentHandler3*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3TEST_STACK_REFCOUNT

  tresult PLUGIN_API beginEdit(ParamID id) override
  {
    // Recorded before onBegin runs, so anything a nested call adds to the list appears after its
    // begin.
    calls.push_back("begin " + std::to_string(id));
    // A host that runs its event loop here may reach the instance again.
    if (onBegin) onBegin(id);
    return answer;
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
  {
    // std::to_string prints six decimals, so parameter 3 at 0.5 is recorded as "perform 3
    // 0.500000".
    calls.push_back("perform " + std::to_string(id) + " " + std::to_string(v));
    return answer;
  }
  tresult PLUGIN_API endEdit(ParamID id) override
  {
    calls.push_back("end " + std::to_string(id));
    return answer;
  }
  tresult PLUGIN_API restartComponent(int32 flags) override
  {
    calls.push_back("restart " + std::to_string(flags));
    return kResultOk;
  }
  IContextMenu* PLUGIN_API createContextMenu(IPlugView* view, const ParamID* paramID) override
  {
    menuView = view;
    // A null paramID means the menu is asked for without a parameter and is kept as -1, which no
    // test takes for a real index.
    menuParam = paramID ? static_cast<int>(*paramID) : -1;
    ++menusAsked;
    // The request has already been recorded and counted here, so a test that withholds the menu
    // can still see that it was asked for.
    if (!giveMenu) return nullptr;
    // The caller receives a reference of its own and has to release it; menu.refs is back at 1
    // once it has.
    menu.addRef();
    return &menu;
  }

  std::vector<std::string> calls;
  std::function<void(ParamID)> onBegin;
  bool offerHandler3 = true;
  bool giveMenu = true;
  tresult answer = kResultOk;
  IPlugView* menuView = nullptr;
  int menuParam = -1;
  int menusAsked = 0;
  TestMenu menu;
};

// Adds nothing to CPluginView; it serves tests that need some view object to pass along.
class TestView : public CPluginView
{
};

// One parameter's automation for a block.
class TestQueue : public IParamValueQueue
{
public:
  TestQueue(ParamID id, std::vector<double> values, bool failGetPoint = false)
    : mId(id), mValues(std::move(values)), mFail(failGetPoint)
  {
  }
  // Tests create queues with new and delete them directly, not through release, which here only
  // counts.
  virtual ~TestQueue() = default;
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  VST3TEST_STACK_REFCOUNT

  ParamID PLUGIN_API getParameterId() override { return mId; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mValues.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
  {
    // With mFail set, getPointCount still reports the points, so a caller finds out only from this
    // result that the value was not delivered.
    if (mFail || index < 0 || index >= getPointCount()) return kResultFalse;
    // Points lie 7 frames apart: three of them sit at 0, 7 and 14, all inside a block of 16
    // frames.
    offset = index * 7;
    value = mValues[static_cast<size_t>(index)];
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

private:
  ParamID mId;
  std::vector<double> mValues;
  bool mFail;
};

class TestChanges : public IParameterChanges
{
public:
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  VST3TEST_STACK_REFCOUNT

  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    // An index out of range gives null. A null entry in queues would be handed on as it is.
    return (index >= 0 && index < getParameterCount()) ? queues[static_cast<size_t>(index)] : nullptr;
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }

  // Borrowed pointers: the test owns the queues and must keep them alive while a block may read
  // them.
  std::vector<IParamValueQueue*> queues;
};

// Keeps the low byte of each UTF-16 unit, so the result is meaningful for ASCII names only. A null
// pointer gives an empty string.
inline std::string Ascii(const TChar* s)
{
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

} // namespace vst3test
