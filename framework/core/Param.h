// One parameter of a plug-in instance: kind, plain value, range, step, shape,
// default, display precision, names, and the conversions between the plain
// value the effect reads and the normalised 0..1 value host and editor speak.
#pragma once

#include "framework/platform/Containers.h"
#include "framework/platform/RelaxedAtomic.h"

class Param
{
public:
  enum EParamType { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };

  // One optional text that replaces the numeric host text for an integer value.
  struct DisplayText
  {
    int mValue;
    char mText[32];
  };

  Param();
  ~Param();

  void InitInt(const char* name, int defaultVal, int minVal, int maxVal,
               const char* label = "", const char* group = "");
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "", double shape = 1.0);
  void SetShape(double shape);

  // Sets the plain value from a normalised value, brought into 0..1 first;
  // NaN leaves the value as it was.
  void SetNormalized(double normalizedValue);
  // A normalised value brought into 0..1; NaN stays NaN.
  static double ClampNormalized(double n) { return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n); }
  double GetNormalized() const;
  double GetNormalized(double nonNormalizedValue) const;
  double GetNonNormalized(double normalizedValue) const;

  double PlainValue() const { return mValue; }
  // Clamping setter used by state and preset restore; NaN passes unchanged.
  void SetPlainValue(double value) { mValue = value < mMin ? mMin : (mMax < value ? mMax : value); }

  // Writes the value's text (at most 31 characters) into a caller's 32-byte buffer.
  void GetDisplayForHost(double value, bool normalized, char* text, bool withDisplayText = true) const;
  const char* GetNameForHost() const { return mName; }
  const char* GetLabelForHost() const;
  const char* GetParamGroupForHost() const { return mParamGroup; }

  // Adds a display text for an integer value (unused by this plug-in).
  bool SetDisplayText(int value, const char* text);
  void SetNegateDisplay(bool negate) { mNegateDisplay = negate; }
  void SetCanAutomate(bool canAutomate) { mCanAutomate = canAutomate; }

  EParamType Type() const { return static_cast<EParamType>(mType); }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  double GetDefault() const { return mDefault; }
  int GetPrecision() const { return mDisplayPrecision; }
  bool GetCanAutomate() const { return mCanAutomate; }
  int NDisplayTexts() const { return mDisplayTexts.GetSize(); }

private:
  // The first display text for a value truncated toward zero; none for NaN.
  const DisplayText* FindDisplayText(double value) const;

  int mType = kTypeNone;
  // Written under the instance lock; the host reads it from any thread.
  RelaxedAtomic<double> mValue = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[32] = {};
  char mLabel[32] = {};
  char mParamGroup[32] = {};
  bool mNegateDisplay = false;
  bool mCanAutomate = true;
  TypedBuf<DisplayText> mDisplayTexts;
};
