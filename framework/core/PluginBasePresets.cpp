// Preset slots and the parameter chunk: every parameter's plain value as a
// native-order double, in index order, with no header.
#include <cstdio>
#include <cstring>

#include "framework/core/PluginBase.h"

// Appends to whatever the chunk already holds, without clearing it first. A false result partway
// through leaves the values written so far in place.
bool PluginBase::WriteParams(ByteBuffer* chunk)
{
  // Held for the whole loop, so the values belong to one moment.
  InstanceLock lock(this);
  if (!chunk) return false;
  for (int i = 0; i < ParamCount(); ++i)
  {
    const double value = mParams.Get(i)->PlainValue();
    if (!chunk->Put(&value)) return false;
  }
  return true;
}

// Returns the position after the last value read, so further data can follow: three parameters
// read from 0 give 24 with 8-byte doubles. A null or short chunk gives -1; a negative startPos
// comes back unchanged.
int PluginBase::ReadParams(ByteBuffer* chunk, int startPos)
{
  InstanceLock lock(this);
  int result = startPos;
  if (!chunk)
  {
    result = -1;
  }
  else if (startPos >= 0)
  {
    int pos = startPos;
    for (int i = 0; i < ParamCount(); ++i)
    {
      double value = 0.0;
      result = chunk->Get(&value, pos);
      mParams.Get(i)->SetPlainValue(value);
      if (result < 0) break;
      pos = result;
    }
  }
  // Every parameter is announced, also those a short chunk left as they were.
  OnParamsRestored();
  return result;
}

void PluginBase::OnParamsRestored()
{
  for (int i = 0; i < ParamCount(); ++i) OnParamChange(i);
}

Preset* PluginBase::NextUninitializedPreset(PtrList<Preset>* presets)
{
  if (!presets) return nullptr;
  for (int i = 0; i < presets->GetSize(); ++i)
  {
    Preset* preset = presets->Get(i);
    if (!preset->mInitialized) return preset;
  }
  return nullptr;
}

void PluginBase::MakeDefaultPreset(const char* name, int nPresets)
{
  if (!name) name = "Empty";
  for (int i = 0; i < nPresets; ++i)
  {
    Preset* preset = NextUninitializedPreset(&mPresets);
    if (!preset) continue;
    // Set inside the loop so that the next search moves on to another slot. Once none is free, the
    // remaining rounds do nothing.
    preset->mInitialized = true;
    std::snprintf(preset->mName, sizeof(preset->mName), "%s", name);
    WriteState(&preset->mChunk);
  }
}

bool PluginBase::RestorePreset(int idx)
{
  Preset* preset = mPresets.Get(idx);
  if (!preset) return false;

  if (preset->mInitialized)
  {
    if (ReadState(&preset->mChunk, 0) <= 0) return false;
  }
  else
  {
    // Counts matching names over all slots: with two of them present, the new one becomes "user
    // preset 3".
    int nUserPresets = 0;
    for (int i = 0; i < mPresets.GetSize(); ++i)
      if (std::strstr(mPresets.Get(i)->mName, "user preset")) ++nUserPresets;

    char name[sizeof(preset->mName)];
    std::snprintf(name, sizeof(name), "%s %d", "user preset", nUserPresets + 1);
    if (!WriteState(&preset->mChunk))
    {
      // A half-written chunk would restore wrong values later: the slot stays empty.
      preset->mChunk.Resize(0);
      return false;
    }
    // Copied only after the capture succeeded; both arrays have the same size.
    std::memcpy(preset->mName, name, sizeof(name));
    preset->mInitialized = true;
  }

  // Reached only on success, so a failed restore keeps the current index.
  mCurrentPresetIdx = idx;
  OnPresetsChanged();
  RefreshParamControls();
  return true;
}
