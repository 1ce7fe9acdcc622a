// Cost of a frame's sprite draws: a group of glyph-sized quads between one Begin and End.
#include <benchmark/benchmark.h>

#include "framework/u_surface.h"
#include "platform/device_record.h"

using namespace plat;

// Times groups of rotated, scaled quads cut from one texture, drawn through the sprite engine onto
// a recording device. The engine is attached to the device before any drawing, and setup stays
// outside the timed loop.
static void BM_SpriteGroup(benchmark::State& state) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 800;
  p.BackBufferHeight = 600;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.Windowed = 1;
  auto dev = std::make_shared<RecordingDevice>(nullptr, StandardCaps(), p);
  TKXSpriteEngine sprites;
  sprites.Attach(dev);
  TKXTexture tex;
  dev->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex.Texture);
  tex.Width = tex.Height = 256;
  // The part is 12 by 16 texels (28 - 16, 48 - 32); the 6 and 8 passed with each draw are half of
  // that.
  const RECT glyph{16, 32, 28, 48};
  const auto quads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    sprites.BeginDraw();
    for (int i = 0; i < quads; ++i)
      sprites.DrawPartRotated(static_cast<uint16_t>(i % 780), static_cast<uint16_t>(i % 580), 1.5f, 1.5f, glyph, tex,
                              static_cast<float>(i % 360), 6, 8, true, 0xFFFFFFFF);
    sprites.EndDraw();
    dev->ClearTrace();
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_SpriteGroup)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
