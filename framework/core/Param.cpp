#include "framework/core/Param.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Copies a text into a fixed field, cutting it to fit; a missing text is empty.
void CopyField(char* dst, size_t size, const char* src)
{
  if (!src) src = "";
  std::snprintf(dst, size, "%s", src);
}

// Truncation toward zero that stays defined for values no int can hold: a
// host may ask for the text of any normalised value, and a plain cast of NaN
// or of a huge value is undefined.
int TruncateToInt(double value)
{
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

} // namespace

Param::Param() = default;

Param::~Param()
{
  mDisplayTexts.Release();
}

void Param::InitInt(const char* name, int defaultVal, int minVal, int maxVal,
                    const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeInt;
  CopyField(mName, sizeof(mName), name);
  CopyField(mLabel, sizeof(mLabel), label);
  CopyField(mParamGroup, sizeof(mParamGroup), group);

  mValue = static_cast<double>(defaultVal);
  mMin = static_cast<double>(minVal);
  const double minPlusOne = static_cast<double>(minVal) + 1.0;
  const double maxAsDouble = static_cast<double>(maxVal);
  mMax = minPlusOne > maxAsDouble ? minPlusOne : maxAsDouble;
  mDefault = static_cast<double>(defaultVal);

  mDisplayPrecision = 0;
  mStep = 1.0;
  mShape = 1.0;
}

void Param::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                       const char* label, const char* group, double shape)
{
  if (mType == kTypeNone) mType = kTypeDouble;
  CopyField(mName, sizeof(mName), name);
  CopyField(mLabel, sizeof(mLabel), label);
  CopyField(mParamGroup, sizeof(mParamGroup), group);

  mValue = defaultVal;
  mMin = minVal;
  const double minPlusStep = minVal + step;
  mMax = minPlusStep > maxVal ? minPlusStep : maxVal;
  mStep = step;
  mDefault = defaultVal;

  // Decimals needed to show one step; a step that never becomes whole stops at 6.
  int precision = 0;
  double s = step;
  while (std::floor(s) != s && precision < 6)
  {
    ++precision;
    s *= 10.0;
  }
  mDisplayPrecision = precision;

  SetShape(shape);
}

void Param::SetShape(double shape)
{
  if (shape != 0.0) mShape = shape;
}

void Param::SetNormalized(double normalizedValue)
{
  // A host may send anything; a value below the range or NaN would reach the
  // effect and the saved state.
  if (std::isnan(normalizedValue)) return;
  double v = (mMax - mMin) * std::pow(ClampNormalized(normalizedValue), mShape) + mMin;
  if (mType != kTypeDouble) v = std::floor(v / mStep + 0.5) * mStep;
  mValue = v < mMax ? v : mMax;
}

double Param::GetNormalized() const
{
  return GetNormalized(mValue);
}

double Param::GetNormalized(double nonNormalizedValue) const
{
  double c = nonNormalizedValue;
  if (c < mMin) c = mMin;
  else if (c > mMax) c = mMax;
  return std::pow((c - mMin) / (mMax - mMin), 1.0 / mShape);
}

double Param::GetNonNormalized(double normalizedValue) const
{
  return (mMax - mMin) * std::pow(normalizedValue, mShape) + mMin;
}

const Param::DisplayText* Param::FindDisplayText(double value) const
{
  if (std::isnan(value)) return nullptr;
  const int key = TruncateToInt(value);
  const DisplayText* texts = mDisplayTexts.Get();
  for (int i = 0; i < mDisplayTexts.GetSize(); ++i)
    if (texts[i].mValue == key) return &texts[i];
  return nullptr;
}

void Param::GetDisplayForHost(double value, bool normalized, char* text, bool withDisplayText) const
{
  if (!text) return;
  if (normalized) value = GetNonNormalized(value);

  if (withDisplayText)
  {
    const DisplayText* entry = FindDisplayText(value);
    if (entry && entry->mText[0])
    {
      CopyField(text, sizeof(entry->mText), entry->mText);
      return;
    }
  }

  if (mNegateDisplay) value = -value;

  // The callers' buffers hold 32 bytes: longer texts are cut to 31 characters.
  if (mDisplayPrecision != 0)
  {
    // Not printf, whose point follows the locale a host may set for its user;
    // to_chars rounds the same, correctly. The sign, 309 digits, the point and
    // at most 6 decimals fit.
    char full[320];
    const auto written = std::to_chars(full, full + sizeof(full), value, std::chars_format::fixed, mDisplayPrecision);
    const size_t length = written.ec == std::errc() ? std::min<size_t>(static_cast<size_t>(written.ptr - full), 31) : 0;
    std::memcpy(text, full, length);
    text[length] = '\0';
  }
  else
    std::snprintf(text, 32, "%d", TruncateToInt(value));  // no locale changes %d
}

const char* Param::GetLabelForHost() const
{
  const DisplayText* entry = FindDisplayText(mValue);
  if (entry && entry->mText[0]) return "";
  return mLabel;
}

bool Param::SetDisplayText(int value, const char* text)
{
  DisplayText entry{};
  entry.mValue = value;
  CopyField(entry.mText, sizeof(entry.mText), text);
  return mDisplayTexts.Append(&entry, 1);
}
