/*
 * Builds the plug-in's editor from two constant tables, so moving a control or changing its image
 * means editing a row, not the code. MakeEditor creates the editor, sets its bundle identifier and
 * background, then turns each row into a loaded bitmap and a control tied to that row's parameter.
 */
#include "corvalune/EditorLayout.h"

#include "corvalune/Corvalune.h"
#include "framework/editor/BitmapControls.h"
#include "framework/editor/LinkControl.h"
#include "framework/editor/PlatformEditor.h"

namespace CorvaluneLayout {

namespace {

struct KnobPlace
{
  int paramIdx;
  int bitmapID;
  const char* fileName;
  int x, y;
};

constexpr int kKnobFrames = 31;
constexpr int kSwitchFrames = 2;

// Bitmap IDs skip 106, which the background uses.
constexpr KnobPlace kKnobs[] = {
  {Corvalune::kBass, 101, "resources/img/BASS.png", 113, 69},
  {Corvalune::kMid, 102, "resources/img/MID.png", 222, 69},
  {Corvalune::kTreble, 103, "resources/img/TREB.png", 333, 69},
  {Corvalune::kSpeed, 104, "resources/img/SPEED.png", 482, 69},
  {Corvalune::kDepth, 105, "resources/img/DEPTH.png", 588, 69},
};

constexpr KnobPlace kSwitches[] = {
  {Corvalune::kAmpBypass, 107, "resources/img/ABYPASS.png", 249, 342},
  {Corvalune::kTremoloBypass, 108, "resources/img/TBYPASS.png", 561, 342},
};

// The link area reaches past the panel's right and bottom edges; only the part
// inside the view takes clicks.
constexpr Rect kLinkArea{703, 343, 803, 443};

} // namespace

std::unique_ptr<PlatformEditor> MakeEditor(PluginBase* plug)
{
  // Held by unique_ptr throughout, so an exception while loading or attaching frees the unfinished
  // editor.
  auto editor = std::make_unique<PlatformEditor>(plug, kWidth, kHeight, 0);
  // The build gives the identifier of the bundle that carries the images.
  editor->SetBundleIdentifier(CORVALUNE_BUNDLE_ID);
  editor->AttachBackground(106, "resources/img/BG.png");

  for (const KnobPlace& knob : kKnobs)
  {
    // This bitmap lives for one pass of the loop, so its address is good only until then.
    Bitmap bitmap = editor->LoadBitmap(knob.bitmapID, knob.fileName, kKnobFrames, false);
    editor->AttachControl(new FilmStripKnobControl(plug, knob.x, knob.y, knob.paramIdx, &bitmap,
                                                   KnobControl::kVertical, 4.0));
  }
  for (const KnobPlace& sw : kSwitches)
  {
    Bitmap bitmap = editor->LoadBitmap(sw.bitmapID, sw.fileName, kSwitchFrames, false);
    editor->AttachControl(new SwitchControl(plug, sw.x, sw.y, sw.paramIdx, &bitmap, Blend::kBlendNone));
  }
  // Of this 100 by 100 square, 97 by 28 pixels lie inside the view.
  editor->AttachControl(new LinkControl(plug, kLinkArea, kProductURL, nullptr, nullptr));
  return editor;
}

} // namespace CorvaluneLayout
