/*
 * Four bus lists, one for each pairing of audio or event with input or output, are the state
 * behind the host's bus calls: getBusList picks the list, the index is checked, and the bus
 * answers. A subclass fills the lists through the add methods, and terminate empties them before
 * the base class shuts down. The processing setup is merely stored, and process returns
 * kNotImplemented, so the signal work belongs in a subclass override. Interface queries try the
 * component and processor first and then fall back to the controller base.
 */
#include "framework/vst3/SingleComponentEffect.h"

#include <new>

namespace Steinberg {
namespace Vst {

namespace {

// Adopts a freshly made bus (it carries one reference) into a list; null when
// memory runs out, so no exception reaches the host through initialize.
template <class BusClass, class... Args>
BusClass* appendBus(BusList& list, Args... args) noexcept
{
  // Only bad_alloc is turned into null; because the function is noexcept, any other exception
  // would end the process.
  try
  {
    BusClass* bus = new BusClass(args...);
    list.push_back(IPtr<Bus>(bus, false)); // on failure the temporary releases the bus
    // A borrowed pointer: the list owns the bus, so the pointer is good only until the bus is
    // removed, unless the caller adds a reference.
    return bus;
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

// Run before each indexed access, so that at() never throws towards the host and a negative index
// is rejected before it is cast to an unsigned type.
bool indexInList(const BusList& list, int32 index)
{
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

} // namespace

SingleComponentEffect::SingleComponentEffect()
: audioInputs(kAudio, kInput)
, audioOutputs(kAudio, kOutput)
, eventInputs(kEvent, kInput)
, eventOutputs(kEvent, kOutput)
{
  // The defaults a host sees before its first setupProcessing.
  processSetup.processMode = kRealtime;
  // The one sample size canProcessSampleSize accepts.
  processSetup.symbolicSampleSize = kSample32;
  processSetup.maxSamplesPerBlock = 1024;
  processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
  // Refuses (kResultFalse) while a context from an earlier initialize is kept.
  return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
  // Without this, a later initialize that adds its buses again would append to the old ones, and
  // one output would become two.
  removeAllBusses();
  return EditControllerEx1::terminate();
}

// One object is component and controller: there is no separate controller class.
tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID /*classID*/)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode /*mode*/)
{
  return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
  // An unknown media type or direction has no list and counts as zero buses, not as an error.
  const BusList* list = getBusList(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info)
{
  BusList* list = getBusList(type, dir);
  if (!list || !indexInList(*list, index))
    return kInvalidArgument;
  Bus* bus = list->at(static_cast<size_t>(index));
  // Type and direction are known from the list, so they are filled in here; the bus adds its own
  // details in getInfo.
  info.mediaType = type;
  info.direction = dir;
  return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo& /*inInfo*/,
                                                         RoutingInfo& /*outInfo*/)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state)
{
  BusList* list = getBusList(type, dir);
  if (!list || !indexInList(*list, index))
    return kInvalidArgument;
  // Only the flag on the bus changes; no buffer or processing state is touched here.
  list->at(static_cast<size_t>(index))->setActive(state);
  return kResultTrue;
}

// Nothing in this class depends on activation, so both states are accepted.
tresult PLUGIN_API SingleComponentEffect::setActive(TBool /*state*/)
{
  return kResultOk;
}

// Takes one arrangement per existing audio bus, as many as there are buses.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs,
                                                             int32 numOuts)
{
  if (numIns < 0 || numOuts < 0)
    return kInvalidArgument;
  // A differing count is a refusal, not a malformed call: with one input and one output, a request
  // for two inputs returns kResultFalse and changes nothing. The sign test above has to come
  // first, since a negative count would turn into a huge size_t.
  if (static_cast<size_t>(numIns) != audioInputs.size() ||
      static_cast<size_t>(numOuts) != audioOutputs.size())
    return kResultFalse;
  // A null array is allowed when its count is zero, as for an effect without audio inputs.
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kInvalidArgument;

  // The speaker arrangements themselves are not examined; a subclass that supports only certain
  // layouts must check them before calling this.
  for (int32 i = 0; i < numIns; ++i)
  {
    AudioBus* bus = getAudioInput(i);
    if (!bus)
      return kResultFalse;
    bus->setArrangement(inputs[i]);
  }
  for (int32 i = 0; i < numOuts; ++i)
  {
    AudioBus* bus = getAudioOutput(i);
    if (!bus)
      return kResultFalse;
    bus->setArrangement(outputs[i]);
  }
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr)
{
  BusList* list = getBusList(kAudio, dir);
  if (!list || !indexInList(*list, index))
    return kInvalidArgument;
  // FCast checks the object's class at run time and gives null for a bus that is not an AudioBus.
  AudioBus* bus = FCast<AudioBus>(list->at(static_cast<size_t>(index)).get());
  if (!bus)
    return kResultFalse;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
  // 64-bit samples are declined, so a subclass that can handle them must override this along with
  // its process.
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
  // The whole setup is copied without checks and replaces the constructor's defaults;
  // getProcessSetup then returns these values.
  processSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool /*state*/)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData& /*data*/)
{
  return kNotImplemented;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr,
                                               BusType busType, int32 flags)
{
  // The order changes here: the bus constructor takes the arrangement last, after type and flags,
  // and appendBus passes its arguments on as given.
  return appendBus<AudioBus>(audioInputs, name, busType, flags, arr);
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr,
                                                BusType busType, int32 flags)
{
  return appendBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                               int32 flags)
{
  // As with audio, the channel count moves to the end for the constructor.
  return appendBus<EventBus>(eventInputs, name, busType, flags, channels);
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                                int32 flags)
{
  return appendBus<EventBus>(eventOutputs, name, busType, flags, channels);
}

tresult SingleComponentEffect::removeAudioBusses()
{
  // Clearing drops the lists' references, so pointers obtained from the add or get methods must
  // not be used afterwards unless a reference is held.
  audioInputs.clear();
  audioOutputs.clear();
  return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses()
{
  eventInputs.clear();
  eventOutputs.clear();
  return kResultOk;
}

tresult SingleComponentEffect::removeAllBusses()
{
  removeAudioBusses();
  removeEventBusses();
  return kResultOk;
}

AudioBus* SingleComponentEffect::getAudioInput(int32 index)
{
  if (!indexInList(audioInputs, index))
    return nullptr;
  return FCast<AudioBus>(audioInputs[static_cast<size_t>(index)].get());
}

AudioBus* SingleComponentEffect::getAudioOutput(int32 index)
{
  if (!indexInList(audioOutputs, index))
    return nullptr;
  return FCast<AudioBus>(audioOutputs[static_cast<size_t>(index)].get());
}

// The pointer leads to the member list itself, so changes made through it are seen by every other
// bus call. Callers must handle null, which stands for any other type or direction.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
  if (type == kAudio)
    return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
  if (type == kEvent)
    return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
  return nullptr;
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  // These two come first because the controller base does not know them. FUnknown is left to the
  // base, so it yields the same pointer whichever interface is asked, which hosts may rely on to
  // compare objects.
  QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
  QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
  // IEditController, IEditController2, IUnitInfo, IPluginBase, IConnectionPoint
  // and FUnknown, IDependent, FObject.
  return EditControllerEx1::queryInterface(iid, obj);
}

} // namespace Vst
} // namespace Steinberg
