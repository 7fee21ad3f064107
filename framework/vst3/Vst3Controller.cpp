// The edit-controller side: the controller state blob, parameter calls and
// unit information.
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/vst3/Vst3Plugin.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Host streams may move fewer bytes a call than asked, on every call, so an
// item is read and written in as many calls as the stream needs. A stream
// that does not report a count moved all it was asked.

// Reads until size bytes have come or the stream delivers nothing more; the
// bytes delivered, or -1 when it refused a read.
int32 ReadItem(IBStream* stream, void* buffer, int32 size)
{
  auto* at = static_cast<unsigned char*>(buffer);
  int32 got = 0;
  while (got < size)
  {
    int32 delivered = size - got;
    if (stream->read(at + got, size - got, &delivered) != kResultOk) return -1;
    if (delivered <= 0) break;
    got += delivered < size - got ? delivered : size - got;
  }
  return got;
}

// Writes until the stream has kept all size bytes (one call for none); false
// when it refuses a write or keeps nothing more.
bool WriteItem(IBStream* stream, void* bytes, int32 size)
{
  auto* at = static_cast<unsigned char*>(bytes);
  int32 kept = 0;
  do
  {
    int32 written = size - kept;
    if (stream->write(at + kept, size - kept, &written) != kResultOk) return false;
    if (written <= 0) return kept == size;
    kept += written < size - kept ? written : size - kept;
  } while (kept < size);
  return true;
}

} // namespace

bool Vst3Plugin::IsOwnParamID(ParamID tag) const
{
  const int32 idx = static_cast<int32>(tag);
  return idx >= 0 && idx < ParamCount() && ParamAt(idx) != nullptr;
}

// ---- State blob -------------------------------------------------------------
// The controller state and the component state carry the same blob: the
// parameter chunk and the host-bypass word. The host's stream is read and
// written with no lock of the instance held, so a slow stream holds up no
// block; the instance mutex covers only taking and applying the values.

tresult Vst3Plugin::WriteStateBlob(IBStream* state)
{
  if (!state) return kResultFalse;
  try
  {
    ByteBuffer chunk;
    int32 bypassWord = 0;
    {
      InstanceLock lock(this);
      if (!WriteState(&chunk)) return kResultFalse;
      bypassWord = mIsBypassed ? 1 : 0;
    }
    // A write the stream refuses, or bytes it does not keep, must not reach
    // the host as a saved state.
    if (!WriteItem(state, chunk.GetBytes(), chunk.Size())) return kResultFalse;
    if (!WriteItem(state, &bypassWord, static_cast<int32>(sizeof(bypassWord)))) return kResultFalse;
    return kResultOk;
  }
  catch (...)
  {
    return kResultFalse;
  }
}

tresult Vst3Plugin::ReadStateBlob(IBStream* state, bool emptyChangesNothing)
{
  if (!state) return kResultFalse;
  try
  {
    // The chunk's size is what is asked of the stream.
    int size = 0;
    {
      InstanceLock lock(this);
      ByteBuffer chunk;
      // A chunk that could not be built completely would misalign everything
      // read after it; keep the current settings instead.
      if (!WriteState(&chunk)) return kResultFalse;
      size = chunk.Size();
    }
    if (size == 0) return kResultFalse;

    // A read the stream refuses delivers nothing to restore: the settings stay,
    // and the bypass word must not be taken from the values' bytes.
    std::vector<unsigned char> incoming(static_cast<size_t>(size));
    const int32 delivered = ReadItem(state, incoming.data(), size);
    if (delivered < 0) return kResultFalse;
    // Projects from before the component had a state hold an empty chunk for
    // it: that restores nothing, rather than the values again without the bypass.
    if (delivered == 0 && emptyChangesNothing) return kResultOk;
    int32 bypassWord = 0;
    const int32 wordBytes = ReadItem(state, &bypassWord, static_cast<int32>(sizeof(bypassWord)));

    InstanceLock lock(this);
    // The current values fill the chunk, and the values the stream delivered
    // whole replace theirs: one it stopped inside keeps its current value.
    ByteBuffer chunk;
    if (!WriteState(&chunk) || chunk.Size() != size) return kResultFalse;
    const int32 whole = delivered - delivered % static_cast<int32>(sizeof(double));
    std::memcpy(chunk.GetBytes(), incoming.data(), static_cast<size_t>(whole));

    // A damaged project may hold NaN, which the clamping restore lets through;
    // such a value falls back to the parameter's default.
    const int nParams = ParamCount();
    if (size == nParams * static_cast<int>(sizeof(double)))
    {
      for (int i = 0; i < nParams; ++i)
      {
        unsigned char* slot = chunk.GetBytes() + i * sizeof(double);
        double value;
        std::memcpy(&value, slot, sizeof(value));
        if (std::isnan(value))
        {
          value = ParamAt(i)->GetDefault();
          std::memcpy(slot, &value, sizeof(value));
        }
      }
    }
    ReadState(&chunk, 0);

    if (wordBytes < 0) return kResultFalse;
    // Part of a word is no word: the flag stays. A stream already at its end
    // delivers none, and the flag clears.
    if (wordBytes == 0 || wordBytes == static_cast<int32>(sizeof(bypassWord))) mIsBypassed = bypassWord != 0;
    RefreshParamControls();
    return kResultOk;
  }
  catch (...)
  {
    return kResultFalse;
  }
}

tresult PLUGIN_API Vst3Plugin::getEditorState(IBStream* state)
{
  return WriteStateBlob(state);
}

tresult PLUGIN_API Vst3Plugin::setEditorState(IBStream* state)
{
  return ReadStateBlob(state, false);
}

tresult Vst3Plugin::componentGetState(IBStream* state)
{
  return WriteStateBlob(state);
}

tresult Vst3Plugin::componentSetState(IBStream* state)
{
  return ReadStateBlob(state, true);
}

// ---- Parameter calls --------------------------------------------------------

tresult PLUGIN_API Vst3Plugin::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  // The SDK container throws on an index outside its list.
  if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) return kResultFalse;
  return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

ParamValue PLUGIN_API Vst3Plugin::getParamNormalized(ParamID tag)
{
  if (IsOwnParamID(tag)) return ParamAt(static_cast<int>(tag))->GetNormalized();
  if (tag == kBypassParamID) return mIsBypassed ? 1.0 : 0.0;
  return 0.0;
}

tresult PLUGIN_API Vst3Plugin::setParamNormalized(ParamID tag, ParamValue value)
{
  // NaN is no value: the parameter keeps its own.
  if (std::isnan(value)) return kResultFalse;
  // The host's bypass is set on the controller side as by its automation.
  if (tag == kBypassParamID)
  {
    mIsBypassed = value > 0.5;
    return kResultOk;
  }
  if (!IsOwnParamID(tag)) return kResultFalse;
  try
  {
    InstanceLock lock(this);
    ParamAt(static_cast<int>(tag))->SetNormalized(value);
    return kResultOk;
  }
  catch (...)
  {
    return kResultFalse;
  }
}

ParamValue PLUGIN_API Vst3Plugin::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
  if (IsOwnParamID(tag)) return ParamAt(static_cast<int>(tag))->GetNormalized(plainValue);
  return plainValue;
}

tresult PLUGIN_API Vst3Plugin::getParamStringByValue(ParamID tag, ParamValue valueNormalized,
                                                     String128 string)
{
  if (!IsOwnParamID(tag) || !string) return kResultFalse;
  char text[32] = {};
  ParamAt(static_cast<int>(tag))->GetDisplayForHost(valueNormalized, true, text, true);
  text[sizeof(text) - 1] = '\0';
  UString(string, str16BufferSize(String128)).fromAscii(text);
  return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getParamValueByString(ParamID tag, TChar* string,
                                                     ParamValue& valueNormalized)
{
  if (!string) return kResultFalse;
  try
  {
    if (tag != kPresetParamID) return EditController::getParamValueByString(tag, string, valueNormalized);
    // The Preset parameter takes the number as its normalised value as it is:
    // a text without a finite one is no value, and one outside 0..1 counts
    // as the nearer end.
    ParamValue value = 0.0;
    const tresult result = EditController::getParamValueByString(tag, string, value);
    if (result != kResultOk || !std::isfinite(value)) return kResultFalse;
    valueNormalized = Param::ClampNormalized(value);
    return kResultOk;
  }
  catch (...)
  {
    return kResultFalse;
  }
}

// ---- Units --------------------------------------------------------------------

int32 PLUGIN_API Vst3Plugin::getUnitCount()
{
  return mParamGroups.GetSize() + 1;
}

tresult PLUGIN_API Vst3Plugin::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex < 0 || unitIndex > mParamGroups.GetSize()) return kResultFalse;
  const char* name = unitIndex == 0 ? "Root Unit" : mParamGroups.Get(unitIndex - 1);
  info.id = unitIndex;
  info.parentUnitId = unitIndex == 0 ? kNoParentUnitId : kRootUnitId;
  info.programListId = kNoProgramListId;
  UString(info.name, str16BufferSize(String128)).fromAscii(name);
  return kResultOk;
}

int32 PLUGIN_API Vst3Plugin::getProgramListCount()
{
  return 0;
}

// No program list is announced, so there is nothing to describe or name.
tresult PLUGIN_API Vst3Plugin::getProgramListInfo(int32, ProgramListInfo&)
{
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::getProgramName(ProgramListID, int32, String128)
{
  return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString, String128)
{
  return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::hasProgramPitchNames(ProgramListID, int32)
{
  return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::getProgramPitchName(ProgramListID, int32, int16, String128)
{
  return kNotImplemented;
}

UnitID PLUGIN_API Vst3Plugin::getSelectedUnit()
{
  return kRootUnitId;
}

tresult PLUGIN_API Vst3Plugin::selectUnit(UnitID)
{
  return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
  return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::setUnitProgramData(int32, int32, IBStream*)
{
  return kNotImplemented;
}
