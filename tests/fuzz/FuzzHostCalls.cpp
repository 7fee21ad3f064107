// Bytes as a sequence of host calls on one instance, as a careless or hostile
// host might make them: setups of any rate, largest block and sample size,
// activation and processing switches, blocks up to the setup's length (and
// beyond) with automation of any IDs, offsets and values, parameter calls,
// state saves and loads, the host bypass and program changes, in any order.
//
// Every call must answer a result the host interface names for it, and every
// accepted block at a rate the tremolo follows whose input stays within ±1
// must put out finite samples within what the chain can produce
// (chainbounds::kChainOutputBound), whatever came before.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ChainBounds.h"
#include "framework/platform/Bundle.h"
#include "HostContext.h"
#include "LinkedPlugin.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "Processor.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr ParamID kPresetId = 0x70727374;  // 'prst'
constexpr ParamID kBypassId = 0x62706173;  // 'bpas'
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Largest blocks named up to 2^16: each larger setup would cost an input the
// allocation and AddressSanitizer's marking of buffers that size, and slow the
// search. Setups of 2^27 frames are the bundle tests'.
constexpr int32 kLargestBlockNamed = 1 << 16;
// Longest block actually sent, whatever the setup allows.
constexpr int32 kLongestBlockSent = 4096;

[[noreturn]] void fail(const std::string& what)
{
  std::fprintf(stderr, "host-call fuzz: %s\n", what.c_str());
  std::abort();
}

void expectResult(const char* call, tresult result, std::initializer_list<tresult> allowed)
{
  for (const tresult answer : allowed)
    if (result == answer)
      return;
  fail(std::string(call) + " answered " + std::to_string(result));
}

// The input read front to back, a byte or a value at a time; past its end
// every read gives zero. Choices take one byte, so that seeds are easy to
// write (tools/fuzz.sh) and a mutation changes one choice.
class HostCallReader
{
public:
  HostCallReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

  bool more() const { return mPosition < mSize; }
  std::uint8_t byte() { return more() ? mData[mPosition++] : 0; }
  bool flag() { return (byte() & 1) != 0; }
  // 0 to n - 1.
  int below(int n) { return byte() % n; }
  template <typename T>
  T value()
  {
    T result {};
    unsigned char bytes[sizeof(T)] = {};
    for (unsigned char& b : bytes)
      b = byte();
    std::memcpy(&result, bytes, sizeof(T));
    return result;
  }
  // lowest to highest, from a 32-bit value.
  int32 between(int32 lowest, int32 highest)
  {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(highest) - lowest) + 1;
    return static_cast<int32>(lowest + static_cast<std::int64_t>(value<std::uint32_t>() % span));
  }
  template <typename T, std::size_t N>
  T pick(const T (&items)[N])
  {
    return items[byte() % N];
  }

private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mPosition = 0;
};

// A normalised value: an edge of the range or beyond it, any double, or one
// within 0..1.
double anyNormalized(HostCallReader& in)
{
  static const double edges[] = {0.0, -0.0, 1.0, 0.5, 0.49, 0.51, 0.99, 1.5, -0.3, -1.0, -1.5, -7.0,
                                 12.0, kNaN, kInf, -kInf, 5e-324, 1e300};
  switch (in.below(4))
  {
  case 0: return in.pick(edges);
  case 1: return in.value<double>();
  default: return in.byte() / 255.0;
  }
}

ParamID anyParamId(HostCallReader& in)
{
  static const ParamID ids[] = {0, 1, 2, 3, 4, 5, 6, kBypassId, kPresetId, 7, 0xFFFFFFFFu};
  return in.flag() ? in.value<ParamID>() : in.pick(ids);
}

// Input samples from a small generator, so that long blocks cost few bytes.
class Noise
{
public:
  explicit Noise(std::uint32_t seed) : mState(seed * 2654435761u + 1u) {}
  double next()  // within ±1
  {
    mState = mState * 1664525u + 1013904223u;
    return static_cast<double>(mState >> 8) / 8388608.0 - 1.0;
  }

private:
  std::uint32_t mState;
};

class Session
{
public:
  explicit Session(HostCallReader& in) : mIn(in) {}

  // Each call starts with a byte that names it (its value modulo 12, as in
  // the switch), followed by its choices.
  void run()
  {
    create();
    while (mIn.more())
    {
      switch (mIn.below(12))
      {
      case 0: setup(); break;
      case 1: expectResult("setActive", mComponent->setActive(mIn.flag()), {kResultOk}); break;
      case 2:
        expectResult("setProcessing", mProcessor->setProcessing(mIn.flag()), {kResultOk, kNotImplemented});
        break;
      case 3:
      case 4:
      case 5: block(); break;
      case 6: flush(); break;
      case 7: arrangeBuses(); break;
      case 8: activateBus(); break;
      case 9: parameterCall(); break;
      case 10: saveState(); break;
      case 11: loadState(); break;
      }
    }
    expectResult("terminate", mComponent->terminate(), {kResultOk});
  }

private:
  void create()
  {
    IPtr<IPluginFactory> factory(GetPluginFactory(), false);
    void* object = nullptr;
    if (!factory ||
        factory->createInstance(reinterpret_cast<FIDString>(fuzz::kClassId), IComponent::iid, &object) != kResultOk)
      fail("no instance");
    mComponent = IPtr<IComponent>(static_cast<IComponent*>(object), false);
    mProcessor = FUnknownPtr<IAudioProcessor>(mComponent.get());
    mController = FUnknownPtr<IEditController>(mComponent.get());
    if (!mProcessor || !mController)
      fail("no processor or controller");
    mHost = std::make_unique<testhost::Processor>(mComponent.get());
    expectResult("initialize", mComponent->initialize(mContext.get()), {kResultOk});
  }

  // setup: sample size, largest block, rate, process mode (a byte each, and
  // four or eight more where a choice asks for any value).
  void setup()
  {
    static const int32 blocks[] = {0, 1, 2, 3, 16, 64, 128, 256, 441, 512, 1024, 4096, 8192, -1, 65536,
                                   kLargestBlockNamed};
    static const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 22050.0, 8000.0,
                                   1e12,    0.0,     -0.0,    -48000.0, kNaN,     kInf,    -kInf,
                                   5e-324,  1.0,     8.0,     31.0,     31.9,     32.0,    44100.5};
    const int sizeChoice = mIn.below(8);
    const int32 sampleSize = sizeChoice < 4 ? kSample32 : sizeChoice < 7 ? kSample64 : mIn.value<int32>();
    const std::uint8_t blockChoice = mIn.byte();
    const int32 maxBlock =
      blockChoice < 240 ? blocks[blockChoice % 16] : mIn.between(-kLargestBlockNamed, kLargestBlockNamed);
    const std::uint8_t rateChoice = mIn.byte();
    const double rate = rateChoice < 210   ? rates[rateChoice % 21]
                        : rateChoice < 230 ? mIn.value<double>()
                                           : mIn.value<std::uint32_t>() / 20000.0;  // 0 to 215 kHz
    const int32 mode = mIn.below(3);

    const tresult result = mHost->setupProcessing(sampleSize, maxBlock, rate, mode);
    if (static_cast<uint32>(sampleSize) > kSample64 || maxBlock < 0)
      expectResult("setupProcessing (bad size)", result, {kResultFalse});
    else if (!(std::isfinite(rate) && rate > 0.0))
      expectResult("setupProcessing (no rate)", result, {kInvalidArgument});
    else
      expectResult("setupProcessing", result, {kResultOk, kOutOfMemory});
    if (result == kResultOk)
    {
      mSampleSize = sampleSize;
      mMaxBlock = maxBlock;
      mRate = rate;
      mHasSetup = true;
    }
  }

  // Up to four queues of one to three points: ID, then value and offset per point.
  IPtr<testhost::ParameterChanges> automation()
  {
    auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
    const int queues = mIn.below(5);
    for (int q = 0; q < queues; ++q)
    {
      const ParamID id = anyParamId(mIn);
      const int points = 1 + mIn.below(3);
      for (int p = 0; p < points; ++p)
      {
        const double value = anyNormalized(mIn);
        changes->add(id, value, mIn.flag() ? mIn.value<int32>() : 7 * p);
      }
    }
    if (mIn.below(16) == 0)
      changes->addMissingQueue();
    return changes;
  }

  // The channels a block brings for the first bus: as many as it has, of the
  // two buffers this host keeps.
  int32 busChannels(BusDirection direction)
  {
    BusInfo info {};
    if (mComponent->getBusCount(kAudio, direction) < 1 ||
        mComponent->getBusInfo(kAudio, direction, 0, info) != kResultOk)
      return 0;
    return info.channelCount < 2 ? info.channelCount : 2;
  }

  // block: length, sample size (now and then the other one than the setup's),
  // in place or not, input kind, noise seed, automation.
  void block()
  {
    const int32 largest = mHasSetup ? mMaxBlock : 0;
    int32 frames;
    switch (mIn.below(6))
    {
    case 0: frames = 0; break;
    case 1: frames = largest; break;
    case 2: frames = largest + 1; break;
    default: frames = mIn.between(0, largest); break;
    }
    if (frames > kLongestBlockSent)
      frames = kLongestBlockSent;
    const bool otherSize = mIn.below(16) == 0;
    if ((mSampleSize == kSample64) != otherSize)
      block<double>(frames, largest);
    else
      block<float>(frames, largest);
  }

  template <typename Sample>
  void block(int32 frames, int32 largest)
  {
    const bool inPlace = mIn.flag();
    const int kind = mIn.below(4);  // 0 silence, 1 wild, else within ±1
    Noise noise(mIn.byte());
    const auto changes = mIn.flag() ? automation() : IPtr<testhost::ParameterChanges>();

    const auto length = static_cast<std::size_t>(frames);
    std::vector<std::vector<Sample>> input(2, std::vector<Sample>(length)), output(2, std::vector<Sample>(length));
    for (auto& channel : input)
      for (Sample& x : channel)
      {
        x = kind == 0 ? Sample(0) : static_cast<Sample>(noise.next());
        if (kind == 1 && noise.next() > 0.9)
        {
          static const double wild[] = {kNaN, kInf, -kInf, 1e300, -1e6, 5e-324, -0.0, 44.0};
          x = static_cast<Sample>(wild[static_cast<int>((noise.next() + 1) * 3.999)]);
        }
      }
    if (inPlace)
      output = input;
    std::vector<Sample*> in, out;
    for (std::size_t c = 0; c < 2; ++c)
    {
      out.push_back(output[c].data());
      in.push_back(inPlace ? out.back() : input[c].data());
    }

    const tresult result = mHost->processBlock<Sample>(in.data(), busChannels(kInput), out.data(),
                                                       busChannels(kOutput), frames, changes.get());
    const bool sizeOfSetup = testhost::symbolicSampleSizeOf<Sample>() == mSampleSize;
    const bool refused = frames > largest || (frames > 0 && !sizeOfSetup);
    expectResult(refused ? "process (refused block)" : "process", result, {refused ? kResultFalse : kResultOk});
    if (refused || kind == 1 || !chainbounds::TremoloFollows(mRate))
      return;
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < length; ++i)
      {
        const double y = static_cast<double>(output[c][i]);
        if (!(std::fabs(y) <= chainbounds::kChainOutputBound))
          fail("output " + std::to_string(y) + " beyond what the chain can produce, channel " + std::to_string(c) +
               ", frame " + std::to_string(i) + ", at " + std::to_string(mRate) + " Hz");
      }
  }

  void flush()
  {
    const auto changes = automation();
    expectResult("process (flush)", mHost->flush(changes.get()), {kResultOk});
  }

  // Up to two arrangements each way: a usual one or any mask.
  void arrangeBuses()
  {
    static const SpeakerArrangement arrangements[] = {SpeakerArr::kMono, SpeakerArr::kStereo, SpeakerArr::kEmpty,
                                                      SpeakerArr::k51};
    std::vector<SpeakerArrangement> inputs, outputs;
    for (auto* list : {&inputs, &outputs})
    {
      const int count = mIn.below(3);
      for (int i = 0; i < count; ++i)
        list->push_back(mIn.flag() ? mIn.value<SpeakerArrangement>() : mIn.pick(arrangements));
    }
    expectResult("setBusArrangements", mHost->setBusArrangements(inputs, outputs), {kResultOk, kResultFalse});
  }

  void activateBus()
  {
    const BusDirection direction = mIn.flag() ? kInput : kOutput;
    const int32 index = mIn.below(4) - 1;
    expectResult("activateBus", mHost->activateBus(direction, index, mIn.flag()),
                 {kResultOk, kResultFalse, kInvalidArgument});
  }

  // The host bypass and program changes are parameter calls of 'bpas' and
  // 'prst' too.
  void parameterCall()
  {
    const ParamID id = anyParamId(mIn);
    switch (mIn.below(4))
    {
    case 0:
    case 1:
      expectResult("setParamNormalized", mController->setParamNormalized(id, anyNormalized(mIn)),
                   {kResultOk, kResultFalse});
      break;
    case 2:
    {
      String128 text {};
      expectResult("getParamStringByValue", mController->getParamStringByValue(id, anyNormalized(mIn), text),
                   {kResultOk, kResultFalse});
      break;
    }
    default:
    {
      std::u16string text(static_cast<std::size_t>(mIn.below(25)), u' ');
      for (char16_t& c : text)
        c = mIn.byte();
      ParamValue value = 0.0;
      expectResult("getParamValueByString",
                   mController->getParamValueByString(id, reinterpret_cast<TChar*>(text.data()), value),
                   {kResultOk, kResultFalse});
      break;
    }
    }
  }

  void saveState()
  {
    auto stream = testhost::makeHostObject<testhost::MemoryStream>();
    const bool component = mIn.flag();
    expectResult("getState", component ? mComponent->getState(stream.get()) : mController->getState(stream.get()),
                 {kResultOk});
    mSaved = stream->bytes();
  }

  // The last saved blob, cut or grown, or bytes of the input.
  void loadState()
  {
    std::vector<std::uint8_t> bytes = mSaved;
    switch (mIn.below(3))
    {
    case 0: break;
    case 1: bytes.resize(mIn.byte() % (bytes.size() + 9)); break;
    default:
      bytes.resize(static_cast<std::size_t>(mIn.below(73)));
      for (std::uint8_t& b : bytes)
        b = mIn.byte();
      break;
    }
    auto stream = testhost::makeHostObject<testhost::MemoryStream>(bytes);
    const bool component = mIn.flag();
    expectResult("setState", component ? mComponent->setState(stream.get()) : mController->setState(stream.get()),
                 {kResultOk, kResultFalse});
  }

  HostCallReader& mIn;
  IPtr<testhost::HostContext> mContext = testhost::makeHostObject<testhost::HostContext>();
  IPtr<IComponent> mComponent;
  IPtr<IAudioProcessor> mProcessor;
  IPtr<IEditController> mController;
  std::unique_ptr<testhost::Processor> mHost;

  // What the host set up last, as the instance took it.
  bool mHasSetup = false;
  int32 mSampleSize = kSample32;
  int32 mMaxBlock = 0;
  double mRate = 44100.0;
  std::vector<std::uint8_t> mSaved;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  // The code is linked in, so the module is this program, and the images come
  // from a bundle folder of the fuzzer's own. Loaded once, they serve every
  // instance from the cache.
  static const bool entered = [] {
    platform::RegisterBundle(CORVALUNE_BUNDLE_ID, CORVALUNE_FUZZ_BUNDLE);
    return ModuleEntry(dlopen(nullptr, RTLD_NOW));
  }();
  if (!entered)
    fail("ModuleEntry refused");
  // A fresh instance for every input, so that a finding replays on its own.
  HostCallReader in(data, size);
  Session(in).run();
  return 0;
}
