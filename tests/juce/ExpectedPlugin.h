// What a host should see of the plug-in: identity, the host parameter list in
// order with defaults, labels and flags, and sample display texts.
#pragma once

#include <array>

namespace expected {

inline constexpr const char* kName = "Corvalune";
inline constexpr const char* kVendor = "Brindlewood";
inline constexpr const char* kCategory = "Fx|Distortion";
inline constexpr const char* kVersion = "1.0.0";

struct HostParameter
{
  const char* name;
  double defaultValue;  // normalised
  const char* label;
  bool automatable;
  const char* defaultText;  // null: the plug-in formats no text for it
};

// "Preset" is program change only (not automatable); "Bypass" is the host's
// bypass switch. The plug-in answers no text for either.
inline constexpr std::array<HostParameter, 9> kParameters{{
  {"Preset", 0.0, "", false, nullptr},
  {"Bypass", 0.0, "", true, nullptr},
  {"Bass", 0.8, "%", true, "0.80"},
  {"Mid", 0.4, "%", true, "0.40"},
  {"Treble", 0.7, "%", true, "0.70"},
  {"Speed", 49.0 / 99.0, "%", true, "0.50"},
  {"Depth", 0.25, "%", true, "0.50"},
  {"Amp Bypass", 0.0, "", true, "0"},
  {"Tremolo Bypass", 1.0, "", true, "1"},
}};

struct DisplayText
{
  const char* parameter;
  float normalised;
  const char* text;
};

inline constexpr std::array<DisplayText, 9> kTexts{{
  {"Bass", 0.8f, "0.80"},
  {"Bass", 0.0f, "0.00"},
  {"Depth", 0.5f, "1.00"},
  {"Depth", 1.0f, "2.00"},
  {"Speed", 0.0f, "0.01"},  // the range starts at 0.01
  {"Speed", 1.0f, "1.00"},
  {"Amp Bypass", 1.0f, "1"},
  {"Amp Bypass", 0.7f, "0"},  // integer texts truncate, they do not round
  {"Tremolo Bypass", 0.0f, "0"},
}};

} // namespace expected
