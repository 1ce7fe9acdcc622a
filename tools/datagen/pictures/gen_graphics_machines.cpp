/*
 * Paints the 1024 x 768 machine pictures. A layout with reels gets a poster with title, rays and
 * reel windows, and one without gets wallpaper in its own colours. The fallback wallpaper and the
 * neutral picture need no layout. Symbols are drawn larger than needed by SymbolTile and shrunk
 * into place by PlaceTile.
 */
#include "datagen/pictures/gen_graphics_machines.h"

#include <cmath>

#include "datagen/paint/machine_art.h"

namespace dg {

namespace {

constexpr int kW = 1024, kH = 768;

void Wallpaper(Canvas& c, Color base, Color figure, uint32_t seed) {
  c.FillRect(0, 0, kW, kH, Paint::Linear({0, 0}, {0, kH}, Shade(base, 1.1f), Shade(base, 0.8f)));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      // Odd rows shift by half a column, 42 pixels, so the diamonds interlock.
      const float cx = (x + (y % 2) * 0.5f) * 84.0f, cy = y * 90.0f + 40;
      Path p;
      p.AddPolygon({{cx, cy - 26}, {cx + 18, cy}, {cx, cy + 26}, {cx - 18, cy}});
      c.Fill(p, WithAlpha(figure, 70));
      c.FillCircle(cx, cy, 5, WithAlpha(figure, 110));
    }
  for (int x = 0; x < kW; x += 42) c.FillRect(static_cast<float>(x), 0, 2, kH, WithAlpha(Shade(base, 0.6f), 60));
  NoiseSpec ns;
  ns.seed = seed;
  ns.cellX = ns.cellY = 64;
  c.FillNoise(ns, WithAlpha(Rgb(0), 0), WithAlpha(Rgb(0), 35));
  // A dado rail and a darker lower wall.
  c.FillRect(0, kH * 0.82f, kW, kH * 0.18f, Shade(base, 0.55f));
  // Runs from 6 pixels above the wall's dividing line to 4 below it, covering the seam.
  c.FillRect(0, kH * 0.82f - 6, kW, 10, Rgb(0x5A3418));
}

}  // namespace

Canvas PaintMachinePicture(const cab::Layout& L) {
  Canvas c(kW, kH, Rgb(0));
  const cab::Palette& P = L.pal;
  if (!L.reel) {
    // Adding the index gives each machine its own noise seed.
    Wallpaper(c, Mix(P.artTop, Rgb(0xD8C8A8), 0.5f), P.body, 900 + L.index);
    art::FitText(c, L.title, {kW * 0.3f, kH * 0.86f, kW * 0.4f, kH * 0.1f}, WithAlpha(Shade(P.body, 0.7f), 200));
    return c;
  }
  c.FillRect(0, 0, kW, kH, Paint::Radial({kW * 0.5f, kH * 0.45f}, kW * 0.7f, WithAlpha(P.artBottom, 255),
                                          WithAlpha(Shade(P.artTop, 0.5f), 255)));
  // Every second 10 degree step makes a ray, 18 in all. The radius kW exceeds the 640 pixels from
  // the centre to a corner, so the rays reach past the edges.
  for (int i = 0; i < 36; i += 2)
    c.FillSector(kW * 0.5f, kH * 0.5f, kW, 0, i * 10.0f, 10.0f, WithAlpha(Rgb(0xFFFFFF), 18));
  const art::Rect title{kW * 0.1f, kH * 0.06f, kW * 0.8f, kH * 0.18f};
  art::FitText(c, L.title, {title.x + 6, title.y + 6, title.w, title.h}, Color{0, 0, 0, 160});
  art::FitText(c, L.title, title, Paint::Linear({0, title.y}, {0, title.y + title.h}, Mix(P.trim, Rgb(0xFFFFFF), 0.6f),
                                                WithAlpha(P.trim, 255)));
  // The reels, as a row of windows with a winning line of sevens.
  const int n = L.reelCount;
  // Needs at least one reel, as the width is shared out among n.
  const float w = kW * 0.7f / n, x0 = kW * 0.15f, y = kH * 0.34f, h = kH * 0.4f;
  c.FillRoundRect(x0 - 20, y - 20, kW * 0.7f + 40, h + 40, 24, WithAlpha(P.panel, 255));
  c.StrokeRect(x0 - 20, y - 20, kW * 0.7f + 40, h + 40, 6, WithAlpha(P.trim, 255));
  // Symbol codes from top to bottom; the 7 must stay in the middle, where the red line crosses.
  static const int kRows[3] = {1, 7, 5};
  for (int r = 0; r < n; ++r) {
    const float rx = x0 + r * w + 8;
    c.FillRect(rx, y, w - 16, h, Paint::Linear({rx, 0}, {rx + w - 16, 0}, Rgb(0xB8B0A0), Rgb(0xB8B0A0)).Stop(0.5f, Rgb(0xFFFDF4)));
    for (int k = 0; k < 3; ++k) {
      const Canvas tile = art::SymbolTile(kRows[k], false, 160);
      // Fits the tighter direction: up to five reels the row height limits the symbol to about 92
      // pixels, and from six the window width does.
      const float size = std::min(w - 30, h / 3 - 10);
      art::PlaceTile(c, tile, rx + (w - 16) / 2, y + h * (k + 0.5f) / 3, size, 0, {rx, y, w - 16, h});
    }
  }
  c.FillRect(x0 - 10, y + h / 2 - 3, kW * 0.7f + 20, 6, Color{230, 30, 30, 200});
  art::FitText(c, "INSERT COIN", {kW * 0.3f, kH * 0.82f, kW * 0.4f, kH * 0.08f}, WithAlpha(P.accent, 255));
  return c;
}

Canvas PaintFallbackWallpaper() {
  Canvas c(kW, kH, Rgb(0));
  Wallpaper(c, Rgb(0xB8A888), Rgb(0x6A4A2A), 4242);
  return c;
}

Canvas PaintNeutralPicture() {
  Canvas c(kW, kH, Rgb(0));
  c.FillRect(0, 0, kW, kH, Paint::Linear({0, 0}, {0, kH}, Rgb(0x202838), Rgb(0x080A10)));
  for (int i = 0; i < 5; ++i) {
    // Shows codes 1, 2, 7, 4 and 5, with the seven taking the middle place. Centres run from 0.14
    // to 0.86 of the width, so the row is symmetrical.
    const Canvas tile = art::SymbolTile(i == 2 ? 7 : i + 1, false, 200);
    art::PlaceTile(c, tile, kW * (0.14f + 0.18f * i), kH * 0.5f, 150, 0, {0, 0, kW, kH});
  }
  art::FitText(c, "GOOD LUCK", {kW * 0.25f, kH * 0.12f, kW * 0.5f, kH * 0.14f}, Rgb(0xF0D060));
  return c;
}

}  // namespace dg
