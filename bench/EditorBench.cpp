// Redraw cost of the plug-in's editor layout built from synthetic rasters: a
// background, five 31-frame knobs with soft (partly transparent) edges and
// two switches, drawn with the blends the real layout uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/editor/BitmapControls.h"
#include "HeadlessEditor.h"
#include "framework/editor/Editor.h"
#include "framework/platform/Raster.h"

namespace
{

class BenchEditor : public HeadlessEditor
{
public:
  BenchEditor() : HeadlessEditor(nullptr, 800, 371, 0) {}
};

// A w x h raster with a pattern and, for soft rasters, an alpha falling off
// toward the edges (opaque centre, transparent corners, blends in between).
std::unique_ptr<MemRaster> Pattern(int w, int h, int frameH, bool soft)
{
  auto raster = std::make_unique<MemRaster>(w, h);
  for (int y = 0; y < h; ++y)
  {
    uint32_t* row = raster->Row(y);
    const int fy = y % frameH;
    for (int x = 0; x < w; ++x)
    {
      uint32_t alpha = 255;
      if (soft)
      {
        const int dx = x * 2 - w;
        const int dy = fy * 2 - frameH;
        const int d = (dx * dx + dy * dy) * 255 / (w * w);
        alpha = d >= 255 ? 0u : static_cast<uint32_t>(255 - d);
      }
      row[x] = (alpha << 24) | static_cast<uint32_t>(((x * 7 + y) & 0xFF) << 16) |
               static_cast<uint32_t>(((y * 3) & 0xFF) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
    }
  }
  return raster;
}

struct Layout
{
  Layout()
  {
    background = Pattern(800, 371, 371, false);
    knobStrip = Pattern(64, 64 * 31, 64, true);
    switchStrip = Pattern(40, 30 * 2, 30, true);
    Bitmap bg{background.get(), 800, 371, 1, false};
    Bitmap knob{knobStrip.get(), 64, 64 * 31, 31, false};
    Bitmap toggle{switchStrip.get(), 40, 60, 2, false};
    editor.AttachControl(new BitmapControl(nullptr, 0, 0, -1, &bg, Blend::kBlendClobber));
    const int knobX[] = {113, 222, 333, 482, 588};
    for (int i = 0; i < 5; ++i)
    {
      auto* control = new FilmStripKnobControl(nullptr, knobX[i], 69, i, &knob);
      control->SetValue(0.1 + 0.2 * i);
      knobs.push_back(control);
      editor.AttachControl(control);
    }
    editor.AttachControl(new SwitchControl(nullptr, 249, 320, 5, &toggle));
    editor.AttachControl(new SwitchControl(nullptr, 561, 320, 6, &toggle));
    editor.PrepareSurface();
  }

  std::unique_ptr<MemRaster> background;
  std::unique_ptr<MemRaster> knobStrip;
  std::unique_ptr<MemRaster> switchStrip;
  BenchEditor editor;
  std::vector<FilmStripKnobControl*> knobs;
};

void BM_FullRedraw(benchmark::State& state)
{
  Layout layout;
  Rect all{0, 0, 800, 371};
  for (auto _ : state)
  {
    layout.editor.Draw(&all);
    benchmark::DoNotOptimize(layout.editor.DrawSurface()->Bits());
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// One knob changed: the dirty check, then the redraw of its rectangle grown
// by a pixel to the right and below, as the view asks for it.
void BM_KnobRegionRedraw(benchmark::State& state)
{
  Layout layout;
  FilmStripKnobControl* knob = layout.knobs[2];
  double value = 0.0;
  for (auto _ : state)
  {
    value = value >= 1.0 ? 0.0 : value + 0.01;
    knob->SetValue(value);
    knob->SetDirty(false);
    Rect dirty;
    layout.editor.IsDirty(&dirty);
    Rect region{dirty.L, dirty.T, dirty.R + 1, dirty.B + 1};
    layout.editor.Draw(&region);
    benchmark::DoNotOptimize(layout.editor.DrawSurface()->Bits());
  }
}
BENCHMARK(BM_KnobRegionRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
