// Construction, initialisation, identity, edits toward the host and the host
// hooks of the instance base.
#include "framework/vst3/Vst3Plugin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/vst3/HostParameter.h"
#include "framework/vst3/Vst3View.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A bus label widened for the SDK's bus names; a missing label gives "".
void WidenLabel(const TextBuf* label, String128 out)
{
  UString(out, str16BufferSize(String128)).fromAscii(label ? label->Get() : "");
}

} // namespace

Vst3Plugin::Vst3Plugin(InstanceInfo, int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* mfrName,
                       int vendorVersion, int uniqueID, int mfrID, int latency,
                       bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSideChainChans)
  : PluginBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion,
               uniqueID, mfrID, latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIVST3),
    SingleComponentEffect(),
    mSideChainChannels(nSideChainChans)
{
  SetInputChannelConnections(0, NInChannels(), true);
  SetOutputChannelConnections(0, NOutChannels(), true);
  if (NInChannels() >= 1) CreateLatencyDelay(NInChannels(), NOutChannels(), latency);

  SetInputBusLabel(0, "Main Input");
  if (mSideChainChannels != 0) SetInputBusLabel(1, "Aux Input");
  if (mIsInst)
  {
    // Outputs pair up into stereo buses. With four channels i runs 0, 2 and labels 0 and 1 become
    // "Output 1" and "Output 2"; initialize must step the same way to find them.
    for (int i = 0; i < NOutChannels(); i += 2)
    {
      char label[32];
      std::snprintf(label, sizeof(label), "Output %i", i / 2 + 1);
      SetOutputBusLabel(i / 2, label);
    }
  }
  else
  {
    SetOutputBusLabel(0, "Output");
  }
  // With no validity flag set, GetTempo and GetTimeSig give the TimeInfo defaults until a block
  // brings a context.
  mProcessContext = {};
}

Vst3Plugin::~Vst3Plugin()
{
  std::vector<IPlugView*>().swap(mViews);
}

tresult PLUGIN_API Vst3Plugin::initialize(FUnknown* context)
{
  tresult result = SingleComponentEffect::initialize(context);
  // The SDK refuses a second initialize only when it keeps a context; after a
  // null context the component is refused here, so nothing is built twice.
  if (result == kResultOk && mComponentBuilt) result = kResultFalse;
  if (result == kResultOk)
  {
    // A bus that cannot be made counts as memory exhausted.
    const auto require = [](const void* made) {
      // Throwing sends a missing bus down the same path as a failed allocation, to the catch that
      // takes the component apart.
      if (!made) throw std::bad_alloc();
    };
    try
    {
      String128 name;
      // NInChannels() includes the side chain: four inputs with two of them side chain leave 2, a
      // stereo main bus.
      const SpeakerArrangement mainIn = getSpeakerArrForChans(NInChannels() - mSideChainChannels);
      // getSpeakerArrForChans gives 0 for no channels or more than six, and then no main input is
      // added. Stereo is the bits 1 and 2, so 3 passes.
      if (static_cast<int32>(mainIn & 0xFFFFFFFF) > 0)
      {
        WidenLabel(mInputBusLabels.Get(0), name);
        require(addAudioInput(name, mainIn, kMain, BusInfo::kDefaultActive));
      }

      if (mIsInst)
      {
        for (int i = 0; i < NOutChannels(); i += 2)
        {
          WidenLabel(mOutputBusLabels.Get(i / 2), name);
          require(addAudioOutput(name, SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive));
        }
      }
      else
      {
        WidenLabel(mOutputBusLabels.Get(0), name);
        require(addAudioOutput(name, getSpeakerArrForChans(NOutChannels()), kMain, BusInfo::kDefaultActive));
      }

      if (mSideChainChannels != 0)
      {
        if (mSideChainChannels > 2) mSideChainChannels = 2;
        WidenLabel(mInputBusLabels.Get(1), name);
        // After the main input this bus has index 1, like its label. The flags 0 leave it inactive
        // until the host turns it on.
        require(addAudioInput(name, getSpeakerArrForChans(mSideChainChannels), kAux, 0));
      }

      if (mDoesMIDI) require(addEventInput(STR16("MIDI Input"), 1, kMain, BusInfo::kDefaultActive));

      if (PresetCount() >= 1)
      {
        // The step count must stay in line with ApplyAutomation, which multiplies the normalized
        // value by PresetCount(): with 8 presets, 0.5 gives index 4.
        parameters.addParameter(new Parameter(STR16("Preset"), kPresetParamID, nullptr, 0.0,
                                              PresetCount(), ParameterInfo::kIsProgramChange,
                                              kRootUnitId, nullptr));
      }

      if (!mIsInst)
      {
        auto* bypass = new StringListParameter(
          STR16("Bypass"), kBypassParamID, nullptr,
          ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
          kRootUnitId, nullptr);
        // The order of the two strings sets their values: "off" is 0 and "on" is 1, which
        // setParamNormalized and ApplyAutomation split at 0.5.
        bypass->appendString(STR16("off"));
        bypass->appendString(STR16("on"));
        parameters.addParameter(bypass);
      }

      // The ID of an own parameter is its index i, which IsOwnParamID and ParamAt rely on. Its
      // place in the host's list differs: behind Preset and Bypass, parameter 0 is at list index 2
      // and still has ID 0.
      for (int i = 0; i < ParamCount(); ++i)
      {
        Param* param = ParamAt(i);
        const char* group = param->GetParamGroupForHost();
        UnitID unit = kRootUnitId;
        if (group[0] != '\0')
        {
          // The group list only grows, so a later initialize finds the same unit IDs.
          for (int j = 0; j < mParamGroups.GetSize(); ++j)
          {
            if (std::strcmp(mParamGroups.Get(j), group) == 0)
            {
              // Unit 0 is the root, so group j is unit j + 1: a match at j = 1 gives unit 2, for
              // which getUnitInfo reads group 1 back.
              unit = j + 1;
              break;
            }
          }
          if (unit == kRootUnitId)
          {
            if (!mParamGroups.Add(group)) throw std::bad_alloc();
            // The size after adding is the new group's index plus one, the same numbering as for a
            // match.
            unit = mParamGroups.GetSize();
          }
        }
        parameters.addParameter(new HostParameter(param, static_cast<ParamID>(i), unit));
      }
      mComponentBuilt = true;
    }
    catch (...)
    {
      // Out of memory half-way: leave no half-built component behind.
      SingleComponentEffect::terminate();
      // mComponentBuilt is still false, so the check above does not refuse another attempt.
      result = kOutOfMemory;
    }
  }

  OnHostIdentified();
  RestorePreset(0);
  return result;
}

tresult PLUGIN_API Vst3Plugin::terminate()
{
  // Clearing the flag lets initialize build again; mParamGroups stays, which keeps the unit IDs
  // the same.
  mComponentBuilt = false;
  return SingleComponentEffect::terminate();
}

// Gives a set with exactly one speaker bit per channel for 1 to 6 channels. setBusArrangements
// compares bit counts with channel counts, so an entry with a wrong number of speakers would make
// it replace a bus that already fits.
SpeakerArrangement Vst3Plugin::getSpeakerArrForChans(int channels)
{
  switch (channels)
  {
    case 1: return SpeakerArr::kMono;
    case 2: return SpeakerArr::kStereo;
    case 3: return kSpeakerL | kSpeakerR | kSpeakerCs;
    case 4: return kSpeakerL | kSpeakerR | kSpeakerLs | kSpeakerRs;
    case 5: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLs | kSpeakerRs;
    case 6: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs;
    default: return 0;
  }
}

// ---- Identity -------------------------------------------------------------

tresult PLUGIN_API Vst3Plugin::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  // The object carries the connection-point table, but nothing answers on it.
  if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
  {
    *obj = nullptr;
    return kNoInterface;
  }
  return SingleComponentEffect::queryInterface(iid, obj);
}

uint32 PLUGIN_API Vst3Plugin::addRef()
{
  return SingleComponentEffect::addRef();
}

uint32 PLUGIN_API Vst3Plugin::release()
{
  return SingleComponentEffect::release();
}

// ---- Edits toward the host --------------------------------------------------

tresult Vst3Plugin::beginEdit(ParamID tag)
{
  // The handler is null until the host sets one; an edit before that reaches nobody and returns
  // kResultFalse, here and in the two calls below.
  return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

tresult Vst3Plugin::performEdit(ParamID tag, ParamValue valueNormalized)
{
  return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult Vst3Plugin::endEdit(ParamID tag)
{
  return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

// The editor's edits reach the host once the instance mutex is released: a
// host that takes its time over a notice holds up no block.
void Vst3Plugin::BeginHostEdit(int idx)
{
  QueueHostNotice({HostNotice::kBeginEdit, idx, 0.0});
}

void Vst3Plugin::PerformHostEdit(int idx, double normalizedValue)
{
  // The value travels in the notice, so DeliverHostNotice need not read a parameter that may have
  // moved on by then.
  QueueHostNotice({HostNotice::kPerformEdit, idx, normalizedValue});
}

void Vst3Plugin::EndHostEdit(int idx)
{
  QueueHostNotice({HostNotice::kEndEdit, idx, 0.0});
}

void Vst3Plugin::DeliverHostNotice(const HostNotice& notice)
{
  // Index and ID are the same number, as initialize registered them.
  const ParamID tag = static_cast<ParamID>(notice.mParamIdx);
  switch (notice.mKind)
  {
    case HostNotice::kBeginEdit: beginEdit(tag); break;
    case HostNotice::kPerformEdit: performEdit(tag, notice.mNormalizedValue); break;
    case HostNotice::kEndEdit: endEdit(tag); break;
  }
}

void Vst3Plugin::PopupHostContextMenuForParam(int paramIdx, int x, int y)
{
  if (!componentHandler) return;
  if (mViews.empty() || !mViews.front()) return;

  IComponentHandler3* handler3 = nullptr;
  // The menu is an optional host feature: a handler without IComponentHandler3 ends the call with
  // no reference taken.
  if (componentHandler->queryInterface(IComponentHandler3::iid, reinterpret_cast<void**>(&handler3)) !=
        kResultOk ||
      !handler3)
    return;

  const ParamID paramID = static_cast<ParamID>(paramIdx);
  if (IContextMenu* menu = handler3->createContextMenu(mViews.front(), &paramID))
  {
    menu->popup(x, y);
    // createContextMenu hands over a reference, as queryInterface did for handler3; each is given
    // back once.
    menu->release();
  }
  handler3->release();
}

// ---- View list ------------------------------------------------------------

void Vst3Plugin::addDependentView(IPlugView* view)
{
  try
  {
    // No reference is taken, so the entry must be gone before the view is; removeDependentView
    // serves that purpose.
    mViews.push_back(view);
  }
  catch (const std::bad_alloc&)
  {
    // Without an entry the view still works; only the host context menu stays closed.
  }
}

void Vst3Plugin::removeDependentView(IPlugView*)
{
  // Any view handle going away empties the list, so no stale view is ever offered.
  mViews.clear();
}

IPlugView* PLUGIN_API Vst3Plugin::createView(FIDString name)
{
  // "editor" is the one view type offered; the null check comes first because strcmp cannot take a
  // null name.
  if (!name || std::strcmp(name, "editor") != 0) return nullptr;
  try
  {
    auto* view = new Vst3View(this);  // its one reference goes to the host
    // This call swallows its own bad_alloc, so the view just made cannot be lost to the catch
    // below.
    addDependentView(view);
    return view;
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

// ---- Host hooks of the instance base ---------------------------------------

bool Vst3Plugin::IsRenderingOffline()
{
  return processSetup.processMode == kOffline;
}

int Vst3Plugin::GetSamplePos()
{
  return static_cast<int>(mProcessContext.projectTimeSamples);
}

double Vst3Plugin::GetTempo()
{
  if (mProcessContext.state & ProcessContext::kTempoValid) return mProcessContext.tempo;
  return TimeInfo().mTempo;
}

void Vst3Plugin::GetTimeSig(int* numerator, int* denominator)
{
  // One flag covers both numbers, so they come from the same source. A caller may pass null for
  // the one it does not want.
  const bool valid = (mProcessContext.state & ProcessContext::kTimeSigValid) != 0;
  const TimeInfo defaults;
  if (numerator) *numerator = valid ? mProcessContext.timeSigNumerator : defaults.mNumerator;
  if (denominator) *denominator = valid ? mProcessContext.timeSigDenominator : defaults.mDenominator;
}

void Vst3Plugin::GetTime(TimeInfo* timeInfo)
{
  if (!timeInfo) return;
  const ProcessContext& ctx = mProcessContext;
  *timeInfo = TimeInfo();
  timeInfo->mSamplePos = static_cast<double>(ctx.projectTimeSamples);
  timeInfo->mTempo = GetTempo();
  GetTimeSig(&timeInfo->mNumerator, &timeInfo->mDenominator);
  // A field whose flag is missing keeps the default from the fresh TimeInfo above.
  if (ctx.state & ProcessContext::kProjectTimeMusicValid) timeInfo->mPPQPos = ctx.projectTimeMusic;
  if (ctx.state & ProcessContext::kBarPositionValid) timeInfo->mLastBar = ctx.barPositionMusic;
  if (ctx.state & ProcessContext::kCycleValid)
  {
    timeInfo->mCycleStartPos = ctx.cycleStartMusic;
    timeInfo->mCycleEndPos = ctx.cycleEndMusic;
  }
  timeInfo->mTransportIsRunning = (ctx.state & ProcessContext::kPlaying) != 0;
  // kCycleActive says that looping is on and kCycleValid that the bounds are given; one can be set
  // without the other.
  timeInfo->mTransportLoopEnabled = (ctx.state & ProcessContext::kCycleActive) != 0;
}

void Vst3Plugin::ResizeEditor(int, int)
{
  // The editor has a fixed size; there is nothing to ask of the host.
}

void Vst3Plugin::SetLatency(int samples)
{
  // The base comes first: on kLatencyChanged the host may call getLatencySamples at once and must
  // find the new value.
  PluginBase::SetLatency(samples);
  if (componentHandler) componentHandler->restartComponent(kLatencyChanged);
}
