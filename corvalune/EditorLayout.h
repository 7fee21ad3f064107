// The plug-in's editor: background, five film-strip knobs, two switches and
// the link area, at their fixed places on an 800 by 371 panel.
#pragma once

#include <memory>

class PlatformEditor;
class PluginBase;

namespace CorvaluneLayout {

constexpr int kWidth = 800;
constexpr int kHeight = 371;
constexpr const char* kProductURL = "https://brindlewood.example/corvalune";

// Builds the editor for plug; the caller attaches it to the instance.
std::unique_ptr<PlatformEditor> MakeEditor(PluginBase* plug);

} // namespace CorvaluneLayout
