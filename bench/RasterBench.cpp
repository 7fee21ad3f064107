// Blits as the editor issues them: the background copied whole, a knob frame
// composited with its alpha, and a full-surface alpha composite as the worst case.
#include "framework/platform/Raster.h"

#include <benchmark/benchmark.h>

namespace
{
void FillPattern(Raster& raster)
{
  uint32_t seed = 1;
  for (int y = 0; y < raster.H(); ++y)
    for (int x = 0; x < raster.W(); ++x)
    {
      seed = seed * 1664525u + 1013904223u;
      raster.Row(y)[x] = seed;  // every alpha from 0 to 255 occurs
    }
}

void BlitBench(benchmark::State& state, int w, int h, int mode)
{
  MemRaster surface(800, 371), image(w, h);
  FillPattern(surface);
  FillPattern(image);
  for (auto _ : state)
  {
    Blit(&surface, &image, 0, 0, 0, 0, w, h, 1.0f, mode);
    benchmark::DoNotOptimize(surface.Bits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
}  // namespace

BENCHMARK_CAPTURE(BlitBench, background_copy_800x371, 800, 371, kBlitCopy);
BENCHMARK_CAPTURE(BlitBench, knob_source_alpha_80x80, 80, 80, kBlitSourceAlpha);
BENCHMARK_CAPTURE(BlitBench, surface_source_alpha_800x371, 800, 371, kBlitSourceAlpha);
