// Painting speed of the generator's canvas: the demo data paints about 150 pictures per build.
#include <benchmark/benchmark.h>

#include "datagen/paint/canvas.h"
#include "datagen/pictures/gen_graphics_shared.h"
#include "datagen/paint/png_writer.h"

using namespace dg;

// Four of the benchmarks build their canvas once, before the timed loop, and repaint that same
// canvas on every pass, so construction is not timed. The last one times a whole picture from
// painting to encoded PNG.
static void BM_FillCircle512(benchmark::State& state) {
  Canvas c(1024, 1024, Rgb(0x203040));
  // Centre 512 with radius 400 spans 112 to 912 on both axes, so the circle lies wholly inside the
  // 1024 canvas.
  for (auto _ : state) c.FillCircle(512, 512, 400, Rgb(0xFFCC00, 200));
}
BENCHMARK(BM_FillCircle512)->Unit(benchmark::kMillisecond);

static void BM_NoiseFull(benchmark::State& state) {
  Canvas c(1024, 768);
  for (auto _ : state) c.FillNoise({3, 64, 64, 5, 0.5f}, Rgb(0x402010), Rgb(0xC08040));
}
BENCHMARK(BM_NoiseFull)->Unit(benchmark::kMillisecond);

static void BM_TextLine(benchmark::State& state) {
  Canvas c(1024, 128);
  TextStyle st;
  st.size = 48;
  for (auto _ : state) c.Text("KLIMPERKASTE 3 - 0123456789", 10, 90, st, Rgb(0xFFFFFF));
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMillisecond);

static void BM_AngularBlurDisc(benchmark::State& state) {
  Canvas c(512, 512, Rgb(0x808080));
  for (auto _ : state) c.AngularBlur(256, 256, 12, 16);
}
BENCHMARK(BM_AngularBlurDisc)->Unit(benchmark::kMillisecond);

static void BM_SplashPaintAndEncode(benchmark::State& state) {
  // The picture is painted anew on every pass, so the time covers painting plus encoding;
  // DoNotOptimize keeps the unused result from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(EncodePng(PaintSplashPicture(), PngKind::Rgb));
}
BENCHMARK(BM_SplashPaintAndEncode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
