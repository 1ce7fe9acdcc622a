/*
 * Paints the texture atlases of a machine from its layout: reel strips, glass, lamps and buttons,
 * risk ladder, walls, room, reflections and extra parts. Each public function makes its own canvas
 * and returns it, so they share no state and can be called in any order. Positions are written in
 * a 512 or 1024 unit grid and scaled to the atlas size; they are texture coordinates, so moving a
 * cell here means moving it wherever that cell is mapped. Within a function the painting order
 * matters, because later cells and window cuts replace what lies beneath them. Seeds come from the
 * machine's index or the caller, which keeps the noise repeatable.
 */
#include "datagen/pictures/gen_machine_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datagen/paint/machine_art.h"

namespace dg {

namespace {

using namespace cab;
using art::Rect;

constexpr float kPi = 3.14159265358979f;

// Drops whatever alpha the palette colour carries, so grounds and panels come out solid and
// transparency stays a deliberate choice at the call.
Color Opaque(Color c) { return WithAlpha(c, 255); }

// Money-machine symbols of types 0 and 1 are printed amounts.
bool AmountSymbols(const Layout& L) { return !L.reel && L.type <= 1; }

// ---------------------------------------------------------------- reel strips

// How a band's pixels lie on screen: for cylinders turning about x (reels, layout A) the
// band's u runs down the screen and its v to the right, so an upright symbol is drawn with
// its axes swapped; layout-B cylinders show the band as it is.
Affine TileToBand(bool swapped, float k, float tw, float th, float cu, float cv) {
  // The scaling or axis swap is set first without a shift; the tile's centre is then sent through
  // it and the shift chosen so that it lands on (cu, cv). Swapped, a tile of 100 x 60 at k = 0.5
  // covers 30 pixels along u and 50 across v, and its centre (50, 30) goes to (15, 25) before the
  // shift.
  Affine m;
  if (swapped) {
    m.a = 0, m.b = k, m.c = k, m.d = 0;
  } else {
    m.a = k, m.b = 0, m.c = 0, m.d = k;
  }
  const Point centre = m.Apply({tw / 2, th / 2});
  m.e = cu - centre.x;
  m.f = cv - centre.y;
  return m;
}

// One band: the strip's positions round u (w pixels), the width of the reel across v.
Canvas PaintBand(const Layout& L, const Item& it, int w, int h, bool swapped) {
  const Palette& P = L.pal;
  Canvas band(w, h, Opaque(P.reelFace));
  // At least one position, so the cell width is never a division by zero.
  const int n = std::max(1, it.positions);
  const float cell = static_cast<float>(w) / n;
  const bool twoRows = !it.lower.empty();
  // Position backgrounds and separators, wrapping round the strip.
  for (int p = 0; p < n; ++p) {
    // SymbolU gives the centre of position p as a fraction of the strip. Backgrounds here and
    // symbols below use the same value and so stay aligned.
    const float uc = SymbolU(L.form, p, n) * w;
    // The strip is a closed loop, so everything is drawn three times, one strip width apart. A
    // cell centred on u = 0 loses its left half at the left end, and the copy shifted by +w puts
    // that half at the right end.
    for (float off : {-static_cast<float>(w), 0.0f, static_cast<float>(w)}) {
      const float x0 = uc - cell / 2 + off;
      band.FillRect(x0, 0, cell, static_cast<float>(h), Opaque(p % 2 ? P.reelAlt : P.reelFace));
      band.FillRect(x0 - 1, 0, 2, static_cast<float>(h), WithAlpha(Shade(P.reelAlt, 0.6f), 200));
      // With two symbols per position, a thin and fainter line marks the boundary between them,
      // short of both rims.
      if (twoRows) band.FillRect(uc + off - 0.75f, h * 0.12f, 1.5f, h * 0.76f, WithAlpha(Shade(P.reelAlt, 0.75f), 90));
    }
  }
  // Both rims of the reel, dark, so the neighbouring band never shows at the edge.
  const float rim = std::max(2.0f, h * 0.035f);
  band.FillRect(0, 0, static_cast<float>(w), rim, Opaque(Shade(P.body, 0.5f)));
  band.FillRect(0, h - rim, static_cast<float>(w), rim, Opaque(Shade(P.body, 0.5f)));
  const Rect clip{0, 0, static_cast<float>(w), static_cast<float>(h)};
  const bool amounts = AmountSymbols(L);
  for (int p = 0; p < n; ++p) {
    const float uc = SymbolU(L.form, p, n) * w;
    struct Row {
      float du;
      int code;
    };
    std::vector<Row> rows;
    // Two rows share one position along the strip: the upper symbol a quarter cell before the
    // centre, the lower one a quarter cell after it. upper and lower need an entry for each
    // position.
    if (twoRows) rows = {{-cell / 4, it.upper[p]}, {cell / 4, it.lower[p]}};
    else rows = {{0, it.upper[p]}};
    // The room for one symbol: 84 % of its share of the strip, and 86 % of the width left between
    // the rims. Ordinary symbols take the smaller value and stay square, while printed amounts may
    // use the whole rectangle.
    const float along = (twoRows ? cell / 2 : cell) * 0.84f, across = (h - 2 * rim) * 0.86f;
    const float size = std::min(along, across);
    // Screen width and height of the symbol: across the band and along it, or the other
    // way on upright bands.
    const float sw = amounts ? (swapped ? across : along) : size, sh = amounts ? (swapped ? along : across) : size;
    // The tile is painted at twice its final size and scaled down when drawn, which smooths its
    // edges. The minimum of 16 pixels keeps tiny symbols paintable: 40 pixels gives a tile of 80
    // and a scale of 0.5, 5 pixels gives 16 and 0.3125.
    const int tw = std::max(16, static_cast<int>(sw * 2)), th = std::max(16, static_cast<int>(sh * 2));
    for (const Row& r : rows) {
      const Canvas tile = art::SymbolTileRect(r.code, amounts, tw, th);
      // The list of marks may be shorter than the strip; positions past its end count as unmarked.
      const bool marked = p < static_cast<int>(it.marked.size()) && it.marked[p];
      for (float off : {-static_cast<float>(w), 0.0f, static_cast<float>(w)}) {
        const float cu = uc + r.du + off;
        // Leaves out copies whose centre is more than half a strip beyond either end. On a strip
        // 504 pixels wide a centre at -300 is skipped, while one at -200 is drawn and cut by the
        // clip.
        if (cu + w / 2.0f < 0 || cu - w / 2.0f > w) continue;
        // The ring goes under the symbol, so a wide symbol covers it and not the other way round.
        if (marked) band.FillRing(cu, h / 2.0f, size * 0.56f, size * 0.46f, Rgb(0xE0A010));
        art::DrawTile(band, tile, TileToBand(swapped, sw / tw, static_cast<float>(tw), static_cast<float>(th), cu, h / 2.0f),
                      clip);
      }
    }
  }
  return band;
}

// Makes the picture of a running reel from a copy, leaving the sharp band as it was. The radius is
// 45 % of one position, rounded down and at least 2: a strip of 504 pixels with 20 positions gives
// 25 pixels per position and a radius of 11. The second pass smooths the result of the first.
Canvas BlurredBand(const Canvas& sharp, int positions) {
  Canvas b = sharp;
  const int r = std::max(2, static_cast<int>(sharp.Width() / std::max(1, positions) * 0.45f));
  b.BlurX(r, true);
  b.BlurX(r, true);
  return b;
}

// A disc's face on a square canvas: sectors round the hub, the symbols upright when their
// sector has turned to the window.
Canvas PaintDisc(const Layout& L, const Item& it, int px) {
  const Palette& P = L.pal;
  Canvas d(px, px, Opaque(Shade(P.body, 0.35f)));
  // Two pixels are kept free round the disc, so its edge is not cut by the canvas. Everything on
  // the disc is a share of R or, through k, a length in the layout's units.
  const float c = px / 2.0f, R = px / 2.0f - 2;
  const int n = std::max(1, it.positions);
  const float step = 360.0f / n;
  const float k = R / it.radius;  // pixels per unit
  d.FillCircle(c, c, R, Opaque(Shade(P.trim, 0.8f)));
  for (int p = 0; p < n; ++p) {
    // Position 0 lies at the window's angle and the following ones go backwards by one step. With
    // 12 positions and a window at 90 degrees, position 3 sits at 0 degrees, on the right. Angles
    // grow anticlockwise, which is why the sine is subtracted from the downward y.
    const float theta = it.windowAngle - p * step;
    d.FillSector(c, c, R * 0.95f, R * 0.3f, theta - step / 2, step, Opaque(p % 2 ? P.reelAlt : P.reelFace));
    // The separator runs along the sector's starting edge. Drawing one per position closes the
    // circle, since each sector ends where its neighbour starts.
    const float a0 = (theta - step / 2) * kPi / 180;
    d.StrokePolyline({{c + R * 0.3f * std::cos(a0), c - R * 0.3f * std::sin(a0)},
                      {c + R * 0.95f * std::cos(a0), c - R * 0.95f * std::sin(a0)}},
                     1.2f, false, WithAlpha(Shade(P.reelAlt, 0.55f), 200));
  }
  d.FillRing(c, c, R * 0.3f, R * 0.26f, Opaque(P.trim));
  d.FillCircle(c, c, R * 0.26f, Paint::Radial({c - R * 0.08f, c - R * 0.08f}, R * 0.3f, Mix(P.trim, Rgb(0xFFFFFF), 0.5f),
                                              Shade(P.trim, 0.5f)));
  art::FitText(d, L.title, {c - R * 0.2f, c - R * 0.06f, R * 0.4f, R * 0.12f}, Opaque(Shade(P.body, 0.5f)));
  const bool two = !it.lower.empty();
  const float stepRad = step * kPi / 180;
  // Rows on rings: the first row outside, the second inside; one row between them.
  struct Ring {
    float r, w, h;
    bool lower;
  };
  std::vector<Ring> rings;
  const float ro = it.symbolRadius * k, ri = it.innerRadius * k;
  // A symbol may take 84 % of the arc that its sector has at that radius, so neighbours keep a
  // gap: on a ring of 100 pixels with 30 degree steps that is about 44 pixels. Its height is
  // limited by the distance between the two rings.
  if (two) {
    rings.push_back({ro, ro * stepRad * 0.84f, (ro - ri) * 0.8f, false});
    rings.push_back({ri, ri * stepRad * 0.84f, (ro - ri) * 0.8f, true});
  } else {
    // A single row sits midway between the two radii and may be taller, as no second ring needs
    // the space.
    const float rm = (ro + ri) / 2;
    rings.push_back({rm, rm * stepRad * 0.84f, (ro - ri) * 1.3f, false});
  }
  const Rect clip{0, 0, static_cast<float>(px), static_cast<float>(px)};
  const bool amounts = AmountSymbols(L);
  for (int p = 0; p < n; ++p) {
    const float theta = (it.windowAngle - p * step) * kPi / 180;
    for (const Ring& ring : rings) {
      const int code = ring.lower ? it.lower[p] : it.upper[p];
      const float x = c + ring.r * std::cos(theta), y = c - ring.r * std::sin(theta);
      const float size = std::min(ring.w, ring.h);
      if (p < static_cast<int>(it.marked.size()) && it.marked[p]) d.FillRing(x, y, size * 0.58f, size * 0.48f, Rgb(0xE0A010));
      const float w = amounts ? ring.w : size, h = amounts ? ring.h : size;
      // Twice the final size for smooth edges; the extra 4 pixels keep the tile from becoming
      // empty when the ring is very small.
      const Canvas tile = art::SymbolTileRect(code, amounts, static_cast<int>(w * 2) + 4, static_cast<int>(h * 2) + 4);
      // Upright once the disc has turned this sector to the window.
      const float k2 = w / tile.Width();
      // The tile's centre is moved to the origin first, so that scaling and turning act about the
      // centre and not about a corner. The last step sets it on its ring. Position 0 is not
      // turned, and each further one is turned back by the angle the disc must travel to bring it
      // to the window.
      const Affine m = Affine::Translate(-tile.Width() / 2.0f, -tile.Height() / 2.0f)
                           .Then(Affine::Scale(k2, k2))
                           .Then(Affine::Rotate(-p * step))
                           .Then(Affine::Translate(x, y));
      art::DrawTile(d, tile, m, clip);
    }
  }
  return d;
}

}  // namespace

// Paints each item's sharp picture and a blurred one for running, and places both by the item's
// band number. The layout's form selects the grid. Bands must be distinct, because two items with
// the same number would land on the same place.
Canvas PaintReelStrips(const Layout& L) {
  const int W = kAtlasSize;
  const float s = W / 512.0f;
  Canvas c(W, W, Opaque(Shade(L.pal.body, 0.4f)));
  switch (L.form) {
    case Form::Reels:
    case Form::CylindersA: {
      const bool reels = L.form == Form::Reels;
      // The band is 504 of the 512 grid units long. Reels are 51 units high, so five sharp ones
      // fill 0 to 255 and five running ones 255 to 510. Cylinders are 83 units high and placed
      // through tables with three entries, so their band must be 0, 1 or 2.
      const int bw = W * 63 / 64, bh = static_cast<int>(std::lround((reels ? 51 : 83) * s));
      for (const Item& it : L.items) {
        static const int kSharpA[3] = {1, 86, 171}, kRunA[3] = {256, 341, 426};
        const int ys = static_cast<int>(std::lround((reels ? 51 * it.band : kSharpA[it.band]) * s));
        const int yr = static_cast<int>(std::lround((reels ? 255 + 51 * it.band : kRunA[it.band]) * s));
        const Canvas sharp = PaintBand(L, it, bw, bh, true);
        c.Draw(sharp, 0, ys);
        c.Draw(BlurredBand(sharp, it.positions), 0, yr);
      }
      break;
    }
    case Form::CylindersB: {
      // The strip covers 500 x 62 grid units. Five sharp bands end at 310, where the running ones
      // begin.
      const int bw = static_cast<int>(std::lround(500 * s)), bh = static_cast<int>(std::lround(62 * s));
      for (const Item& it : L.items) {
        const Canvas sharp = PaintBand(L, it, bw, bh, false);
        c.Draw(sharp, 0, static_cast<int>(std::lround(62 * it.band * s)));
        // The running band is halved before blurring, giving 250 x 31 units, so these rows are
        // only 31 units apart. The blur radius follows from the halved width and therefore covers
        // the same share of a position.
        const Canvas run = BlurredBand(sharp.HalfSize(), it.positions);
        c.Draw(run, 0, static_cast<int>(std::lround((310 + 31 * it.band) * s)));
      }
      break;
    }
    case Form::Discs: {
      const int q = W / 2;
      for (const Item& it : L.items) {
        const Canvas disc = PaintDisc(L, it, q);
        // Band 0 takes the upper left quarter, band 1 the lower left, band 2 the upper right. The
        // fourth quarter is left for the three running discs, so a band above 2 has no place here.
        static const int kQx[3] = {0, 0, 1}, kQy[3] = {0, 1, 0};
        c.Draw(disc, kQx[it.band] * q, kQy[it.band] * q);
        // The running disc: a quarter-size copy turned into a blur, in its cell of the
        // lower right quadrant.
        Canvas run = disc.HalfSize();
        // The blur spans 1.6 sectors, so the symbols run into each other: with 12 positions that
        // is 48 degrees. A disc without positions is treated as having one.
        run.AngularBlur(run.Width() / 2.0f, run.Height() / 2.0f, 360.0f / std::max(1, it.positions) * 1.6f, 24);
        // Target cells in 1024 units: x, y, width, height. They start at 513, one unit clear of
        // the sharp discs. As the cells are 255 or 257 units wide or high, the disc is stretched
        // slightly and separately in each direction.
        static const float kRun[3][4] = {{513, 513, 255, 255}, {513, 767, 255, 257}, {767, 513, 257, 255}};
        const float* r = kRun[it.band];
        const float x = r[0] * W / 1024, y = r[1] * W / 1024, w = r[2] * W / 1024, h = r[3] * W / 1024;
        art::DrawTile(c, run, Affine::Scale(w / run.Width(), h / run.Height()).Then(Affine::Translate(x, y)),
                      {x, y, w, h});
      }
      break;
    }
  }
  return c;
}

// ---------------------------------------------------------------- glass

namespace {

// Painting on the glass art in game units: a canvas of k pixels per unit over the glass
// rectangle (square pixels; it is stretched onto its texture region afterwards).
struct GlassPen {
  Canvas& c;
  const Layout& L;
  float k;
  // Layout y grows upwards and canvas y downwards, so Y measures from the top edge of the glass.
  // With glass.y1 = 100 and k = 4, y = 90 becomes pixel row 40.
  float X(float x) const { return (x - L.glass.x0) * k; }
  float Y(float y) const { return (L.glass.y1 - y) * k; }
  // The rectangle starts at the box's upper edge, hence y1 and not y0.
  Rect R(const Box2& b) const { return {X(b.x0), Y(b.y1), b.W() * k, b.H() * k}; }
  Rect Around(float cx, float cy, float w, float h) const { return {X(cx - w / 2), Y(cy + h / 2), w * k, h * k}; }
  void Panel(const Box2& b, float radius, Color fill, Color edge, float edgeW) {
    // Radius and edge width are given in layout units like the box, and scaled here.
    const Rect r = R(b);
    c.FillRoundRect(r.x, r.y, r.w, r.h, radius * k, fill);
    if (edgeW > 0) {
      // The frame: the outline and the inset outline filled even-odd.
      const Rect in = r.Inset(edgeW * k);
      // Even-odd filling leaves the area inside both outlines unpainted, so a translucent or empty
      // fill is not covered by the edge colour. The inner radius shrinks with the edge and stops
      // at 0: radius 3 and edge 0.8 give 2.2.
      Path frame;
      frame.AddRoundRect(r.x, r.y, r.w, r.h, radius * k);
      frame.AddRoundRect(in.x, in.y, in.w, in.h, std::max(0.0f, radius - edgeW) * k);
      c.Fill(frame, edge, Blend::Over, 1, FillRule::EvenOdd);
    }
  }
  void Label(const std::string& text, float cx, float cy, float w, float h, Color col) {
    art::FitText(c, text, Around(cx, cy, w, h), col);
  }
  // A transparent window with a soft shadow along its top edge.
  void Window(const Box2& b, float radius) {
    const Rect r = R(b);
    Path p;
    p.AddRoundRect(r.x, r.y, r.w, r.h, radius * k);
    // Replace overwrites the alpha as well, which is what opens the window: painted normally, this
    // faint black would leave the solid panel below it in place. The shadow that follows is
    // blended over the opening and fades out after 30 % of its height.
    c.Fill(p, Color{0, 0, 0, 20}, Blend::Replace);
    c.Fill(p, Paint::Linear({0, r.y}, {0, r.y + r.h * 0.3f}, Color{0, 0, 0, 110}, Color{0, 0, 0, 0}));
  }
};

Box2 Grow(const Box2& b, float d) { return {b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d}; }
Box2 Unite(const Box2& a, const Box2& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
Box2 BoxOf(const std::vector<V2>& pts, V2 size) {
  // Starts inside out, so the first point replaces all four sides. An empty list would return this
  // inverted box; both callers leave before that.
  Box2 b{1e9f, 1e9f, -1e9f, -1e9f};
  for (V2 p : pts) b = Unite(b, {p.x - size.x / 2, p.y - size.y / 2, p.x + size.x / 2, p.y + size.y / 2});
  return b;
}

// Reel machines print a multiple of the bet. On money machines whole thousands stand for special
// games, so 2000 becomes "2 SG"; any other value, 1500 for example, is printed as money.
std::string LadderLabel(const Layout& L, int value) {
  if (L.reel) return "\xC3\x97" + std::to_string(value);  // "x" sign and the bet multiple
  if (value >= 1000 && value % 1000 == 0) return std::to_string(value / 1000) + " SG";
  return art::MoneyText(value);
}

// The win plan of a reel machine as a table of symbol rows and their payouts.
void PaintWinPlan(GlassPen& g, const Layout& L, const Box2& area) {
  // Entries of zero or less are blank places in the plan and are dropped, so the rest close up.
  std::vector<int> entries;
  for (int e : L.winPlan)
    if (e > 0) entries.push_back(e);
  // Nothing is painted, not even the panel, if no entry is left or the area is under 6 units high.
  if (entries.empty() || area.H() < 6) return;
  const int n = L.reelCount;
  // The number of rows that gives the largest symbols: n symbols and the payout share a
  // column, the symbols at most 0.8 of a row high.
  const int count = static_cast<int>(entries.size());
  int rows = 1;
  float best = 0;
  for (int r = 1; r <= count; ++r) {
    const int per = (count + r - 1) / r;
    // The symbol size is bounded by the row height and by the column width, of which 62 % is
    // shared by n symbols. For 10 entries of 3 symbols in 40 x 30 units, 4 rows allow 2.76, 5 rows
    // 4.13 and 6 rows 4.0, so 5 rows of 2 win. The small margin in the comparison gives ties to
    // fewer rows.
    const float icon = std::min(std::min(9.0f, area.H() / r) * 0.8f, area.W() / per * 0.62f / n);
    if (icon > best + 0.01f) best = icon, rows = r;
  }
  // Rounded up, so the last row may be shorter but no entry is lost.
  const int perRow = (count + rows - 1) / rows;
  const float cw = area.W() / perRow, ch = std::min(9.0f, area.H() / rows);
  g.Panel(area, 2, WithAlpha(Shade(L.pal.panel, 1.0f), 200), WithAlpha(L.pal.trim, 200), 0.4f);
  for (size_t i = 0; i < entries.size(); ++i) {
    const int e = entries[i];
    const int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
    const float x0 = area.x0 + col * cw, ycen = area.y1 - (row + 0.5f) * ch;
    const int payout = e % 100;
    // An entry holds its symbols from the thousands upwards and the payout in the last two digits.
    // With three reels the divisor starts at 100000: 123045 reads as symbols 1, 2, 3 and payout
    // 45. The hundreds digit is not read here.
    int div = 1000;
    for (int k = 0; k < n - 1; ++k) div *= 10;
    const float icon = std::min(ch * 0.8f, cw * 0.62f / n);
    for (int r = 0; r < n; ++r) {
      const int sym = (e / div) % 10;
      div /= 10;
      const float cx = x0 + icon * (r + 0.6f);
      // Symbol 0 is printed as a dash, a reel that shows no particular symbol in this row.
      if (sym == 0) {
        g.Label("-", cx, ycen, icon * 0.6f, icon * 0.6f, L.pal.text);
      } else {
        const int px = static_cast<int>(icon * g.k * 2) + 8;
        art::PlaceTile(g.c, art::SymbolTile(sym, false, px), g.X(cx), g.Y(ycen), icon * g.k, 0,
                       {0, 0, static_cast<float>(g.c.Width()), static_cast<float>(g.c.Height())});
      }
    }
    // The text starts just right of the last symbol and gets what is left of the column. The
    // payout value 89 is printed as the word JACKPOT, others as a number such as "=45".
    const float tx = x0 + icon * (n + 0.3f);
    g.Label(payout == 89 ? "JACKPOT" : "=" + std::to_string(payout), tx + (cw - (tx - x0)) / 2 - 0.3f, ycen,
            (cw - (tx - x0)) * 0.9f, ch * 0.62f, L.pal.accent);
  }
}

// Paints the printed glass with square pixels, as wide as the glass's proportions ask; PaintGlass
// stretches it afterwards. Two lists steer the work: windows holds the areas that lamp frames must
// not cover, and taken holds every group the title must avoid. They are filled as the groups are
// painted, so a new group belongs before the title and has to add its box. The layout needs at
// least one item.
Canvas PaintGlassArt(const Layout& L, int height) {
  const Palette& P = L.pal;
  const float k = height / L.glass.H();
  Canvas a(static_cast<int>(std::lround(L.glass.W() * k)), height);
  GlassPen g{a, L, k};
  // Ground: the machine's colours, a faint sunburst and grain.
  a.FillRect(0, 0, static_cast<float>(a.Width()), static_cast<float>(a.Height()),
             Paint::Linear({0, 0}, {0, static_cast<float>(height)}, Opaque(P.artTop), Opaque(P.artBottom)));
  {
    Box2 reels = L.items.front().window;
    for (const Item& it : L.items) reels = Unite(reels, it.window);
    const float cx = g.X(reels.Cx()), cy = g.Y(reels.Cy());
    // Every second sector is filled, giving 12 faint rays of 15 degrees with equal gaps, centred
    // on the reels. The radius of 1.5 heights carries them past the edges of an ordinary glass.
    for (int i = 0; i < 24; i += 2)
      a.FillSector(cx, cy, height * 1.5f, 0, i * 15.0f, 15.0f, WithAlpha(Rgb(0xFFFFFF), 14));
  }
  NoiseSpec ns;
  ns.seed = 1000 + L.index;
  ns.cellX = ns.cellY = 24;
  a.FillNoise(ns, Color{0, 0, 0, 0}, Color{0, 0, 0, 40});
  // Frame of the glass and the title.
  g.Panel({L.glass.x0 + 0.8f, L.glass.y0 + 0.8f, L.glass.x1 - 0.8f, L.glass.y1 - 0.8f}, 3, Color{0, 0, 0, 0},
          Opaque(P.trim), 1.0f);
  // The frame starts 0.8 units inside the glass; this strip closes the gap along the top edge.
  a.FillRect(0, 0, static_cast<float>(a.Width()), 0.8f * k, Opaque(P.trim));
  std::vector<Box2> taken;  // printed groups, kept clear of the title

  // The reel panel and the windows.
  Box2 all = L.items.front().window;
  for (const Item& it : L.items) all = Unite(all, it.window);
  // Reels and cylinders share one panel round all windows. Discs get one each, in the loop below,
  // because their windows stand apart.
  if (L.form != Form::Discs) g.Panel(Grow(all, 3), 3, Opaque(P.panel), Opaque(P.trim), 0.8f);
  std::vector<Box2> windows;
  for (const Item& it : L.items) {
    if (L.form == Form::Discs)
      g.Panel(Grow(it.window, 2), it.roundWindow ? it.window.W() / 2 + 2 : 2.5f, Opaque(P.panel), Opaque(P.trim), 0.7f);
    // These first entries, one per item, are enlarged boxes for the overlap test. The roller
    // windows added later are exact openings. The end of this function relies on that order when
    // it cuts the second kind by index.
    windows.push_back(Grow(it.window, L.form == Form::Discs ? 2.5f : 3.5f));
  }
  taken.insert(taken.end(), windows.begin(), windows.end());
  if (L.form != Form::Discs) taken.push_back(Grow(all, 3));
  if (L.form == Form::Reels) {
    // Win-line arrows left and right of the reel panel.
    const float y = g.Y(all.Cy());
    for (float side : {-1.0f, 1.0f}) {
      const float x = g.X(side < 0 ? all.x0 - 2.2f : all.x1 + 2.2f);
      a.FillPolygon({{x - side * 1.6f * k, y - 1.4f * k}, {x + side * 0.4f * k, y}, {x - side * 1.6f * k, y + 1.4f * k}},
                    Opaque(P.accent));
    }
  }

  // Displays: frames behind digit caps, windows for rollers and the drum.
  auto digitFrame = [&](const std::vector<V2>& pts, const std::string& label) {
    if (pts.empty()) return;
    // The box reaches 1.2 units past the digits. The label hangs below it, which is why the area
    // entered in taken goes 4 units further down than the frame.
    const Box2 b = Grow(BoxOf(pts, L.digitSize), 1.2f);
    g.Panel(b, 1.2f, Opaque(Rgb(0x080808)), Opaque(Shade(P.trim, 0.8f)), 0.5f);
    g.Label(label, b.Cx(), b.y0 - 2.2f, std::min(24.0f, b.W() + 6), 3.2f, P.text);
    taken.push_back({b.x0, b.y0 - 4, b.x1, b.y1});
  };
  // True for a position away from the origin; the origin itself stands for a part that has no
  // place.
  auto nz = [](V2 p) { return std::fabs(p.x) > 0.1f || std::fabs(p.y) > 0.1f; };
  if (L.reel && L.digitDisplay) {
    std::vector<V2> credit, stake, pot;
    // The first five entries are the credit digits. Entries 5 and 6 are no digits but offsets:
    // added to the credit positions they give the bet and the jackpot display.
    for (int i = 0; i < 5; ++i) credit.push_back(L.digits[i]);
    digitFrame(credit, "CREDIT");
    const V2 o = L.digits[5];
    if (L.betLevels.find('1') != std::string::npos) {
      bool low = false, high = false;
      // Levels 1 to 3 use two digit places and levels 4 to 8 a single one, the third. BetCents
      // shows why: its digit table has 10, 25 and 50 for the low levels and whole hundreds above.
      for (int lv = 1; lv <= 8; ++lv)
        if (L.UsesBetLevel(lv)) (lv <= 3 ? low : high) = true;
      if (low) stake.push_back({L.digits[0].x + o.x, L.digits[0].y + o.y}), stake.push_back({L.digits[1].x + o.x, L.digits[1].y + o.y});
      if (high) stake.push_back({L.digits[2].x + o.x, L.digits[2].y + o.y});
      digitFrame(stake, "BET");
    }
    if (L.jackpotMax > 0) {
      const int digits = static_cast<int>(std::to_string(L.jackpotMax).size());
      const V2 j = L.digits[6];
      // The display gets as many places as the highest jackpot has digits, so 5000 gives 4. The
      // first two take the credit positions; from the third on they continue at the distance
      // between credit digits 1 and 2.
      for (int i = 1; i <= digits; ++i) {
        if (i <= 2) pot.push_back({L.digits[i - 1].x + j.x, L.digits[i - 1].y + j.y});
        else pot.push_back({(i - 3) * (L.digits[2].x - L.digits[1].x) + L.digits[2].x + j.x, L.digits[2].y + j.y});
      }
      digitFrame(pot, "JACKPOT");
    }
  }
  std::optional<Box2> drumWindow;
  if (!L.reel) {
    auto rollerWindow = [&](V2 p, bool drum, float r, float w) {
      // A roller shows its digit and a little of the next; the drum a few of its numbers.
      const float along = r * std::sin(drum ? 60 * kPi / 180 : 27 * kPi / 180);
      // The opening follows the direction in which the part turns: the drum's lies along x, a
      // roller's along y. Half its length is the radius times the sine of the visible angle, so a
      // radius of 10 shows 4.54 units each way on a roller and 8.66 on the drum.
      const Box2 b = drum ? Box2{p.x - along, p.y - w / 2 - 0.6f, p.x + along, p.y + w / 2 + 0.6f}
                          : Box2{p.x - w / 2 - 0.6f, p.y - along, p.x + w / 2 + 0.6f, p.y + along};
      g.Panel(Grow(b, 1.0f), 1.0f, Opaque(Rgb(0x101010)), Opaque(P.trim), 0.4f);
      // Registers the exact opening, so that lamp frames stay off it and it is cut out at the end.
      windows.push_back(b);
      taken.push_back(Grow(b, 4));
      return b;
    };
    if (L.counterDisplay) {
      std::vector<V2> credit{L.digits[0], L.digits[1], L.digits[2], L.digits[3]};
      // The layout stores no place for the fifth credit digit; it is put as far from digit 3 as
      // that is from digit 2. Digits at 30 and 40 lead to 50.
      if (L.thirdCounterDigit) credit.push_back({2 * L.digits[3].x - L.digits[2].x, L.digits[3].y});
      digitFrame(credit, "CREDIT");
      if (L.hasSpecialGames) digitFrame({L.digits[4], L.digits[5], L.digits[6]}, "SPECIAL GAMES");
    } else {
      Box2 b = rollerWindow(L.digits[0], false, L.rollerRadius, L.rollerWidth);
      for (int i = 1; i < 3; ++i) b = Unite(b, rollerWindow(L.digits[i], false, L.rollerRadius, L.rollerWidth));
      g.Label("CREDIT", b.Cx(), b.y0 - 3, 22, 3.2f, P.text);
      if (L.hasSpecialGames) {
        if (L.specialCounter == 2) {
          b = rollerWindow(L.digits[3], true, L.rollerRadius, L.rollerWidth);
          // Kept because the pointer has to be drawn after the windows have been cut.
          drumWindow = b;
        } else {
          b = rollerWindow(L.digits[3], false, L.rollerRadius, L.rollerWidth);
          const bool big = L.assets.bigRoller;
          b = Unite(b, rollerWindow(L.digits[4], false, big ? L.bigRollerRadius : L.rollerRadius,
                                    big ? L.bigRollerWidth : L.rollerWidth));
        }
        g.Label("SPECIAL GAMES", b.Cx(), b.y0 - 3, 30, 3.2f, P.text);
      }
    }
  }

  // Printed frames behind the lamps.
  auto lampFrame = [&](const std::vector<V2>& pts, V2 size, const std::string& label, bool labelAbove) {
    // Prints a frame, a dark backing per lamp and a label for one group. An empty group leaves no
    // trace, neither on the glass nor in the lists.
    if (pts.empty()) return;
    const Box2 b = Grow(BoxOf(pts, size), 1.5f);
    // A group that reaches over a window gets only its lamp backings.
    bool clear = true;
    for (const Box2& w : windows) clear = clear && !w.Overlaps(b);
    if (clear) g.Panel(b, 1.5f, WithAlpha(P.panel, 230), Opaque(Shade(P.trim, 0.9f)), 0.5f);
    for (V2 p : pts) {
      // The backing reaches 0.4 units past the lamp on every side. It is painted even where the
      // frame is left out, so a lamp does not stand directly on the printed ground.
      const Rect r = g.Around(p.x, p.y, size.x + 0.8f, size.y + 0.8f);
      a.FillRoundRect(r.x, r.y, r.w, r.h, 0.5f * k, Opaque(Rgb(0x050505)));
      taken.push_back({p.x - size.x / 2 - 1, p.y - size.y / 2 - 1, p.x + size.x / 2 + 1, p.y + size.y / 2 + 1});
    }
    if (clear) taken.push_back(b);
    const float ly = labelAbove ? b.y1 + 2.2f : b.y0 - 2.2f;
    const Box2 lb{b.Cx() - 10, ly - 2, b.Cx() + 10, ly + 2};
    bool labelClear = clear;
    // The label is dropped if it would touch anything printed so far. The last entry of taken is
    // skipped, since for a clear group that is its own frame, added just above.
    for (const Box2& t : taken) labelClear = labelClear && (!t.Overlaps(lb) || &t == &taken.back());
    if (!label.empty() && labelClear) {
      g.Label(label, b.Cx(), ly, std::min(40.0f, b.W() + 10), 3.0f, P.text);
      taken.push_back(lb);
    }
  };
  {
    std::vector<V2> ladder;
    for (const V3& p : L.ladder) ladder.push_back({p.x, p.y});
    lampFrame(ladder, L.ladderLampSize, "RISK", false);
    lampFrame(L.goldLamps, L.goldLampSize, "", false);
    std::vector<V2> field, row, nudges;
    for (const auto& f : L.lampField) field.push_back(f.pos);
    lampFrame(field, L.lampFieldSize, "", false);
    for (const auto& f : L.chaseFields) row.push_back(f.pos);
    lampFrame(row, L.riskRowLampSize, "", false);
    // Entry 0 of the list is left out of the nudge group. The group is framed if its first lamp
    // has a place of its own, that is, lies away from the origin.
    for (size_t i = 1; i < L.nudgeButtons.size(); ++i) nudges.push_back({L.nudgeButtons[i].x, L.nudgeButtons[i].y});
    if (nz(nudges.empty() ? V2{} : nudges[0])) lampFrame(nudges, L.nudgeLampSize, "NUDGES", true);
  }
  // A coin lamp whose z lies within 1 of zero counts as absent and gets no backing.
  for (int i = 0; i < 2; ++i)
    if (std::fabs(L.coinLamps[i].z) > 1) {
      const Rect r = g.Around(L.coinLamps[i].x, L.coinLamps[i].y, 6, 6);
      a.FillCircle(r.Cx(), r.Cy(), 3 * k, Opaque(Shade(P.trim, 0.7f)));
    }
  // Reel machines: the win plan between the reels and the top.
  if (L.reel) {
    // Thirteen units are kept free at the top, because the title's upper place reaches 11 units
    // down from the edge.
    float top = L.glass.y1 - 13;
    // A jackpot display above the reels closes the plan from above.
    const float potY = L.digits[6].y + L.digits[0].y;
    if (L.jackpotMax > 0 && L.digitDisplay && potY > all.y1) top = potY - L.digitSize.y - 6;
    float x0 = L.glass.x0 + 4, x1 = L.glass.x1 - 4;
    // Ladder lamps on the right half pull in the plan's right edge, the others its left edge, each
    // with 3 units of air.
    for (const V3& p : L.ladder) {
      if (p.x > 0) x1 = std::min(x1, p.x - L.ladderLampSize.x / 2 - 3);
      else x0 = std::max(x0, p.x + L.ladderLampSize.x / 2 + 3);
    }
    PaintWinPlan(g, L, {x0, all.y1 + 5, x1, top});
    // The area is reserved whether or not PaintWinPlan found anything to print in it.
    taken.push_back({x0, all.y1 + 5, x1, top});
  }
  // The title, at the top or else at the bottom of the glass, where nothing else is printed.
  for (const Box2 t : {Box2{L.glass.x0 + 8, L.glass.y1 - 11, L.glass.x1 - 8, L.glass.y1 - 2},
                       Box2{L.glass.x0 + 10, L.glass.y0 + 2, L.glass.x1 - 10, L.glass.y0 + 9}}) {
    bool free = true;
    for (const Box2& b : taken) free = free && !b.Overlaps(t);
    // With both places occupied the glass carries no title at all, which is preferred to printing
    // over something else.
    if (!free) continue;
    const Rect r = g.R(t);
    const Color ground = t.y0 > L.glass.Cy() ? P.artTop : P.artBottom;
    // The usual brightness weighting of the ground behind the title. A ground of (200, 180, 100)
    // gives about 177 and counts as light: it gets dark letters on a pale offset copy, a dark
    // ground gets bright letters on a dark one.
    const bool light = 0.3f * ground.r + 0.59f * ground.g + 0.11f * ground.b > 150;
    art::FitText(a, L.title, {r.x + 1.5f, r.y + 1.5f, r.w, r.h}, light ? Color{255, 255, 255, 140} : Color{0, 0, 0, 160});
    if (light)
      art::FitText(a, L.title, r, Opaque(Shade(P.body, 0.9f)));
    else
      art::FitText(a, L.title, r, Paint::Linear({0, r.y}, {0, r.y + r.h}, Mix(P.trim, Rgb(0xFFFFFF), 0.6f), Opaque(P.trim)));
    break;
  }
  // The windows last, so nothing printed ever closes one.
  for (const Item& it : L.items) {
    // A radius of half the width turns a square box into a circle.
    g.Window(it.window, it.roundWindow ? it.window.W() / 2 : 1.2f);
    if (it.roundWindow) {
      // The mark over the symbol that counts, at the top of the round window.
      const float x = g.X(it.pos.x), y = g.Y(it.window.y1);
      a.FillPolygon({{x - 2.2f * k, y - 2.5f * k}, {x + 2.2f * k, y - 2.5f * k}, {x, y + 1.2f * k}}, Opaque(P.accent));
    }
    const Rect r = g.R(it.window);
    const Color line = Color{230, 30, 30, 150};
    // The win line comes after the cut, since the window's replace fill would wipe it out. It runs
    // across reels and upright on layout-B cylinders, whose symbols move sideways.
    if (L.form == Form::Reels) a.FillRect(r.x, r.y + r.h / 2 - 0.25f * k, r.w, 0.5f * k, line);
    if (L.form == Form::CylindersB) a.FillRect(r.x + r.w / 2 - 0.25f * k, r.y, 0.5f * k, r.h, line);
  }
  // Skips the items' enlarged boxes at the front of the list and cuts the roller and drum openings
  // behind them.
  for (size_t i = L.items.size(); i < windows.size(); ++i) g.Window(windows[i], 0.5f);
  if (drumWindow) {
    // The pointer over the count that the drum shows.
    const Rect r = g.R(*drumWindow);
    a.FillRect(r.x + r.w / 2 - 0.2f * k, r.y, 0.4f * k, r.h, Color{230, 30, 30, 200});
  }
  return a;
}

void PaintRiskInfoStrip(Canvas& c, const Layout& L, const Rect& r, int first, int count, const std::string& head) {
  const Palette& P = L.pal;
  c.FillRect(r.x, r.y, r.w, r.h, Paint::Linear({0, r.y}, {0, r.y + r.h}, Opaque(Shade(P.artTop, 0.9f)),
                                                Opaque(Shade(P.artBottom, 0.8f))),
             Blend::Replace);
  c.StrokeRect(r.x + r.w * 0.05f, r.y + r.w * 0.05f, r.w * 0.9f, r.h - r.w * 0.1f, r.w * 0.04f, Opaque(P.trim));
  art::FitText(c, head, {r.x + r.w * 0.12f, r.y + r.h * 0.02f, r.w * 0.76f, r.h * 0.06f}, Opaque(P.text));
  // The heading has the top tenth; the lines share 86 % of the height evenly. A count below 1 does
  // not divide by zero.
  const float top = r.y + r.h * 0.1f, h = r.h * 0.86f / std::max(1, count);
  for (int i = 0; i < count; ++i) {
    // The list is read backwards so that the highest step stands on top, as on a ladder: first =
    // 12 and count = 12 start with entry 23 and end with 12. Values of zero or less are printed as
    // a dash.
    const int v = L.riskLadder[first + count - 1 - i];
    const Rect line{r.x + r.w * 0.14f, top + i * h + h * 0.15f, r.w * 0.72f, h * 0.7f};
    art::FitText(c, v > 0 ? LadderLabel(L, v) : "-", line, Opaque(i % 2 ? P.text : P.accent), kFontSansBold,
                 TextRotation::None, r.w * 0.3f);
  }
}

}  // namespace

// Assembles the glass atlas in columns of a 1024 unit grid: the glass art from 0 to 530, two
// ladder strips of 172 units up to 874, and the body swatches in the last 150. Most fills here
// replace the pixels instead of blending, so the ground colour cannot shine through.
Canvas PaintGlass(const Layout& L) {
  const int W = kAtlasSize;
  const float s = W / 1024.0f;
  const Palette& P = L.pal;
  Canvas c(W, W, Opaque(Shade(P.body, 0.5f)));
  // The glass art, stretched onto u 0 .. 530.
  {
    const Canvas art = PaintGlassArt(L, W);
    const float w = 530 * s;
    // Clears the region to full transparency first. The art has see-through windows, and drawn
    // over the solid ground they would show that colour instead of the reels.
    c.FillRect(0, 0, w, static_cast<float>(W), Color{0, 0, 0, 0}, Blend::Replace);
    // Width and height are scaled separately; the glass's true proportions return when the region
    // is mapped onto it.
    art::DrawTile(c, art, Affine::Scale(w / art.Width(), static_cast<float>(W) / art.Height()), {0, 0, w, static_cast<float>(W)});
  }
  // Risk-info strips: the two halves of the ladder.
  {
    // With an odd number of steps the second strip gets the extra one: 13 splits into 6 and 7.
    // PaintRiskLights divides the ladder in the same way. Both strips ask for at least one line.
    const int n = L.LadderLampCount(), h = n / 2;
    PaintRiskInfoStrip(c, L, {530 * s, 0, 172 * s, static_cast<float>(W)}, 0, std::max(h, 1), "RISK");
    PaintRiskInfoStrip(c, L, {702 * s, 0, 172 * s, static_cast<float>(W)}, h, std::max(n - h, 1), "RISK");
  }
  // Body swatches.
  auto sw = [&](Swatch which) {
    const UVBox b = GlasSwatch(which);
    // The swatch fills its whole row of the column, a little beyond the mapped box.
    return Rect{874 * s, b.v0 * W - 4 * s, 150 * s, (b.v1 - b.v0) * W + 8 * s};
  };
  {
    Rect r = sw(Swatch::Body);
    c.FillRect(r.x, r.y, r.w, r.h, Opaque(P.body), Blend::Replace);
    // Narrow, tall noise cells draw the grain out vertically, like brushed wood. The fill is
    // limited to the swatch, so its neighbours stay even.
    NoiseSpec ns;
    ns.seed = 77 + L.index;
    ns.cellX = 6, ns.cellY = 40;
    c.FillNoise(ns, WithAlpha(Rgb(0x000000), 0), WithAlpha(Rgb(0x000000), 50), static_cast<int>(r.x),
                static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h));
    r = sw(Swatch::BodyDark);
    c.FillRect(r.x, r.y, r.w, r.h, Opaque(P.bodyDark), Blend::Replace);
    r = sw(Swatch::Trim);
    c.FillRect(r.x, r.y, r.w, r.h,
               Paint::Linear({0, r.y}, {0, r.y + r.h}, Mix(P.trim, Rgb(0xFFFFFF), 0.5f), Shade(P.trim, 0.6f)),
               Blend::Replace);
    r = sw(Swatch::Chrome);
    {
      Paint chrome = Paint::Linear({0, r.y}, {0, r.y + r.h}, Rgb(0x808890), Rgb(0x505860));
      chrome.Stop(0.35f, Rgb(0xF4F8FC));
      chrome.Stop(0.6f, Rgb(0xA0A8B0));
      c.FillRect(r.x, r.y, r.w, r.h, chrome, Blend::Replace);
    }
    r = sw(Swatch::Black);
    c.FillRect(r.x, r.y, r.w, r.h, Paint::Linear({0, r.y}, {0, r.y + r.h}, Rgb(0x303030), Rgb(0x0C0C0C)), Blend::Replace);
    r = sw(Swatch::Knob);
    c.FillRect(r.x, r.y, r.w, r.h, Paint::Linear({0, r.y}, {0, r.y + r.h}, Rgb(0xFF5040), Rgb(0x900810)), Blend::Replace);
    r = sw(Swatch::SlotPlate);
    {
      Paint chrome = Paint::Linear({r.x, 0}, {r.x + r.w, 0}, Rgb(0x707880), Rgb(0x606870));
      chrome.Stop(0.4f, Rgb(0xE8ECF0));
      c.FillRect(r.x, r.y, r.w, r.h, chrome, Blend::Replace);
      const UVBox b = GlasSwatch(Swatch::SlotPlate);
      // Slit and arrow are measured from the mapped box, not from the larger filled area, so they
      // sit centred on the visible plate.
      const float cy = (b.v0 + b.v1) / 2 * W, bh = (b.v1 - b.v0) * W;
      c.FillRoundRect(r.x + r.w * 0.46f, cy - bh * 0.36f, r.w * 0.08f, bh * 0.72f, r.w * 0.03f, Rgb(0x080808));
      c.FillPolygon({{r.x + r.w * 0.22f, cy - bh * 0.12f}, {r.x + r.w * 0.34f, cy}, {r.x + r.w * 0.22f, cy + bh * 0.12f}},
                    Rgb(0x20A020));
    }
    r = sw(Swatch::Tray);
    c.FillRect(r.x, r.y, r.w, r.h, Paint::Linear({0, r.y}, {0, r.y + r.h}, Rgb(0x2A2A30), Rgb(0x0A0A0E)), Blend::Replace);
    r = sw(Swatch::TrayLabel);
    {
      // The back of the pay-out tray, about 2.4 times as wide as high: the sign is drawn at
      // that shape and stretched onto the swatch, so it reads undistorted on the tray.
      c.FillRect(r.x, r.y, r.w, r.h, Rgb(0x141418), Blend::Replace);
      const UVBox b = GlasSwatch(Swatch::TrayLabel);
      const Rect in{b.u0 * W, b.v0 * W, (b.u1 - b.u0) * W, (b.v1 - b.v0) * W};
      // 96 * 2.4 is cut to 230 pixels. Width and height get their own factors below, which undoes
      // the swatch's different shape.
      const int th = 96, tw = static_cast<int>(th * 2.4f);
      Canvas sign(tw, th, Rgb(0x141418));
      sign.StrokeRect(4, 6, tw - 8.0f, th - 12.0f, 4, Rgb(0xE8C040));
      art::FitText(sign, "PAY OUT", {tw * 0.1f, th * 0.2f, tw * 0.8f, th * 0.6f}, Rgb(0xFFD040));
      art::DrawTile(c, sign, Affine::Scale(in.w / tw, in.h / th).Then(Affine::Translate(in.x, in.y)), in);
    }
    r = sw(Swatch::LowerPanel);
    {
      c.FillRect(r.x, r.y, r.w, r.h, Paint::Linear({0, r.y}, {0, r.y + r.h}, Opaque(Shade(P.body, 1.1f)), Opaque(Shade(P.body, 0.7f))),
                 Blend::Replace);
      for (float t : {0.18f, 0.8f}) c.FillRect(r.x, r.y + r.h * t, r.w, r.h * 0.035f, Opaque(P.trim));
    }
    r = sw(Swatch::Side);
    c.FillRect(r.x, r.y, r.w, r.h, Paint::Linear({r.x, 0}, {r.x + r.w, 0}, Opaque(Shade(P.body, 0.75f)), Opaque(P.body)),
               Blend::Replace);
    r = sw(Swatch::Sign);
    {
      const UVBox b = GlasSwatch(Swatch::Sign);
      // The border follows the mapped box; on the larger filled area its outer lines would fall
      // outside the visible sign.
      const Rect in{b.u0 * W, b.v0 * W, (b.u1 - b.u0) * W, (b.v1 - b.v0) * W};
      c.FillRect(r.x, r.y, r.w, r.h, Rgb(0x101010), Blend::Replace);
      c.StrokeRect(in.x + 2 * s, in.y + 2 * s, in.w - 4 * s, in.h - 4 * s, 2 * s, Rgb(0xE02020));
      art::FitText(c, "NO MORE", {in.x + in.w * 0.1f, in.y + in.h * 0.12f, in.w * 0.8f, in.h * 0.36f}, Rgb(0xFF4040));
      art::FitText(c, "SPECIAL GAMES", {in.x + in.w * 0.08f, in.y + in.h * 0.54f, in.w * 0.84f, in.h * 0.3f}, Rgb(0xFF4040));
    }
    // The money tray's own picture.
    {
      // The lower right corner of the atlas: 875 + 149 and 919 + 105 both end at 1024. It is
      // painted after the swatches and covers whatever they left there.
      const Rect t{875 * s, 919 * s, 149 * s, 105 * s};
      c.FillRect(t.x, t.y, t.w, t.h, Paint::Linear({0, t.y}, {0, t.y + t.h}, Rgb(0xB0B8C0), Rgb(0x404850)), Blend::Replace);
      c.FillRoundRect(t.x + t.w * 0.1f, t.y + t.h * 0.3f, t.w * 0.8f, t.h * 0.55f, 6 * s, Rgb(0x18181C));
      art::FitText(c, "MONEY", {t.x + t.w * 0.2f, t.y + t.h * 0.05f, t.w * 0.6f, t.h * 0.2f}, Rgb(0x202020));
    }
    // The coin-slot lamp: accepting, refusing, game over.
    c.FillRect(874 * s, 0, 150 * s, 22 * s, Rgb(0x101010), Blend::Replace);
    // Cells 21 units apart and 19 wide, each with its left edge and colour.
    const std::pair<float, Color> lamps[] = {{925, Rgb(0x30FF40)}, {946, Rgb(0xFF3020)}, {967, Rgb(0x404040)},
                                             {988, Rgb(0xFFA010)}};
    for (auto [u, col] : lamps) {
      const Rect lr{u * s, 1 * s, 19 * s, 19 * s};
      // A lamp is painted lit when red plus green exceeds 0x90. The grey one adds up to 0x80 and
      // stays dark; the other three are far above it.
      art::PaintLamp(c, lr, col, col.r + col.g > 0x90, "", true);
    }
  }
  return c;
}

// ---------------------------------------------------------------- lights

namespace {

// Cells of the 512-unit grid, painted in pixels of the atlas.
struct Grid {
  Canvas& c;
  float g;
  Rect At(float x, float y, float w, float h) const { return {x * g, y * g, w * g, h * g}; }
};

// A paint action put off until it is known which cells the machine uses.
struct CellJob {
  bool used;
  std::function<void()> paint;
};

void RunJobs(std::vector<CellJob>& jobs) {
  // Unused cells first, so the cells this machine draws are never painted over.
  for (auto& j : jobs)
    if (!j.used) j.paint();
  // Cells of different equipment overlap on the atlas: the drum's band at v 416 lies across the
  // RISK and BONUS cells at v 415. Painting the used ones last lets them win. Within each pass the
  // order in which jobs were added holds.
  for (auto& j : jobs)
    if (j.used) j.paint();
}

// The part of the atlas (512 grid) that a face showing `face` of the cell x, y, w, h samples.
Rect FaceRegion(float x, float y, float w, float h, const UVBox& face) {
  // The face gives fractions of the cell. For the cell at x = 230, 96 wide, a face from u 0.25 to
  // 0.75 yields x = 254 and a width of 48.
  return {x + w * face.u0, y + h * face.v0, w * (face.u1 - face.u0), h * (face.v1 - face.v0)};
}

int BetCents(bool digit, int level) {
  static const int kDigit[8] = {10, 25, 50, 100, 200, 300, 400, 500};
  static const int kCoin[8] = {5, 10, 25, 50, 100, 500, 1000, 2000};
  // Levels count from 1 to 8; anything else reads outside the tables. Level 3 is 50 on a digit
  // display and 25 as a coin.
  return (digit ? kDigit : kCoin)[level - 1];
}

// Below 100 the bare number is printed, from there on whole dollars: 50 gives "50", 500 gives
// "5$". A remainder would be cut off, but the coin table has none.
std::string CoinLabel(int cents) { return cents < 100 ? std::to_string(cents) : std::to_string(cents / 100) + "$"; }

Color CoinMetal(int cents) { return cents < 10 ? Rgb(0xC07040) : cents < 100 ? Rgb(0xC8CCD0) : Rgb(0xE8C040); }

// The roller bands: faces of digits (and the "10" of the special-game tens roller) round a
// WALZE roller, whose u grows up the screen and whose v runs to the right.
void PaintRollerBand(Canvas& c, const Grid& G, float x, float y, float w, float h, bool withTen, const Palette& P) {
  const Rect band = G.At(x, y, w, h);
  c.FillRect(band.x, band.y, band.w, band.h, Rgb(0xF4F0E4), Blend::Replace);
  c.FillRect(band.x, band.y, band.w, band.h * 0.08f, Rgb(0x404040));
  c.FillRect(band.x, band.y + band.h * 0.92f, band.w, band.h * 0.08f, Rgb(0x404040));
  auto face = [&](float u, const std::string& text) {
    // u in band units (0..w of the 512 grid from x).
    const float cx = (x + u) * G.g, cy = band.y + band.h / 2;
    // A digit may take 42 units along the band, a little less than the 46 units between two
    // digits.
    const float along = 42 * G.g, across = band.h * 0.84f;
    // The tile's width turns to run across the band (v) and its height along it (u).
    Canvas tile(static_cast<int>(across * 2), static_cast<int>(along * 2), Color{0, 0, 0, 0});
    art::FitText(tile, text, {0, 0, static_cast<float>(tile.Width()), static_cast<float>(tile.Height())}, Rgb(0x101010));
    // Upright text turned so its top points to +u (image right) and its right to +v.
    Affine m;
    // The factor 0.5 undoes the double size of the tile. A pixel's y goes to negative u and its x
    // to positive v, which is the quarter turn described above; the shift then brings the tile's
    // centre onto the face's centre.
    m.a = 0, m.b = 0.5f, m.c = -0.5f, m.d = 0;
    const Point centre = m.Apply({tile.Width() / 2.0f, tile.Height() / 2.0f});
    m.e = cx - centre.x, m.f = cy - centre.y;
    art::DrawTile(c, tile, m, band);
    // The dividing line lies 23 units past the centre, halfway to the neighbouring digit.
    c.FillRect((x + u + 23) * G.g - 0.5f, band.y + band.h * 0.1f, 1.0f, band.h * 0.8f, Rgb(0xB0A890));
  };
  (void)P;
  (void)withTen;
  // Digits run against u, a tenth of 460 units apart: 0 is centred at 484 on the grid, 1 at 438
  // and 9 at 70. As face adds x again, 47 - x makes these places the same on both bands.
  for (int d = 0; d <= 9; ++d) face((0.95f - 0.1f * d) * 460 + (47 - x), std::to_string(d));
  // The "10" lies near 23.7 on the grid, one digit's distance beyond the 9.
  if (withTen) face(0.0372f * 502 + (5 - x), "10");
}

}  // namespace

// Collects a job for every cell first and paints afterwards, so cells of equipment the machine
// lacks are also filled but cannot spoil the ones it has. Reel and money machines use different
// grids of the same atlas.
Canvas PaintLights(const Layout& L) {
  const int W = kAtlasSize;
  Canvas c(W, W, Rgb(0x141414));
  Grid G{c, W / 512.0f};
  const Palette& P = L.pal;
  std::vector<CellJob> jobs;
  auto pair = [&](bool used, float ux, float uy, float lx, float ly, float w, float h, Color col, const std::string& label,
                  bool lamp = false) {
    // The parameters are captured by value because the job runs after this call has returned. The
    // canvas and the grid are captured by reference and outlive the jobs.
    jobs.push_back({used, [&, ux, uy, lx, ly, w, h, col, label, lamp] {
                      if (lamp) {
                        art::PaintLamp(c, G.At(ux, uy, w, h), col, false, label, true);
                        art::PaintLamp(c, G.At(lx, ly, w, h), col, true, label, true);
                      } else {
                        art::PaintButton(c, G.At(ux, uy, w, h), col, false, label);
                        art::PaintButton(c, G.At(lx, ly, w, h), col, true, label);
                      }
                    }});
  };
  auto single = [&](bool used, float x, float y, float w, float h, std::function<void(const Rect&)> f) {
    jobs.push_back({used, [&, x, y, w, h, f] { f(G.At(x, y, w, h)); }});
  };
  const Color yellow = Rgb(0xF0C020), red = Rgb(0xE03020), green = Rgb(0x30C040), blue = Rgb(0x3070E0),
              orange = Rgb(0xF08020), cyan = Rgb(0x30C0E0), white = Rgb(0xE8E8E8);
  // Digits, used by the digit display and the classic counter.
  const bool digits = L.reel ? L.digitDisplay : L.counterDisplay;
  single(digits, 0, 329, 340, 47, [&](const Rect&) {
    for (int d = 0; d <= 9; ++d)
      art::PaintDigit(c, G.At(5 + 32 * d, 329, 33, 47), d, Rgb(0xFF2A10), Rgb(0x3A0804), Rgb(0x0A0404));
  });
  if (L.reel) {
    pair(L.buttonCount > 0, 1, 415, 100, 415, 96, 96, yellow, "HOLD");
    pair(L.hasRiskLadder, 199, 415, 298, 415, 96, 96, red, "RISK");
    // Start and bet buttons: inset cells 98 x 98 of the grid at v 31 and 130.
    struct SideButton {
      float v;
      Color col;
      std::string label;
      bool used;
    };
    for (const SideButton& b : {SideButton{31, green, "START", L.hasStartButton},
                                SideButton{130, blue, "BET", L.digitDisplay}}) {
      // The loop's button is gone when the job runs, so its values are copied. The inset of 1.28
      // units on each side leaves a face 95.44 units wide.
      single(b.used, 0, b.v, 197, 98, [&, v = b.v, col = b.col, label = b.label](const Rect&) {
        art::PaintButton(c, G.At(0 + 1.28f, v + 1.28f, 98 - 2.56f, 98 - 2.56f), col, false, label);
        art::PaintButton(c, G.At(99 + 1.28f, v + 1.28f, 98 - 2.56f, 98 - 2.56f), col, true, label);
      });
    }
    const bool nudges = L.maxNudges > 0;
    // The end button (cell 96 x 96 at u 230, v 1 dark and v 100 lit) and the nudge buttons
    // (inset 98 x 98 at u 229, v 316 and 414) where their faces show them.
    {
      const Rect dark = FaceRegion(230, 1, 96, 96, L.endFace), lit = FaceRegion(230, 100, 96, 96, L.endFace);
      pair(nudges && !L.nudgeAutoEnd, dark.x, dark.y, lit.x, lit.y, dark.w, dark.h, orange, "END");
    }
    pair(nudges, 457 + 1.28f, 0 + 1.28f, 457 + 1.28f, 45 + 1.28f, 45 - 2.56f, 45 - 2.56f, Rgb(0xFFB020), "", true);
    {
      const Rect dark = FaceRegion(229 + 1.28f, 316 + 1.28f, 98 - 2.56f, 98 - 2.56f, L.nudgeFace);
      const Rect lit = FaceRegion(229 + 1.28f, 414 + 1.28f, 98 - 2.56f, 98 - 2.56f, L.nudgeFace);
      // The job's rectangle spans both states, but the painting uses the dark and lit regions
      // directly and ignores it.
      single(nudges, dark.x, dark.y, dark.w, lit.y + lit.h - dark.y, [&, dark, lit](const Rect&) {
        for (int on = 0; on < 2; ++on) {
          const Rect r = G.At(on ? lit.x : dark.x, on ? lit.y : dark.y, dark.w, dark.h);
          art::PaintButton(c, r, cyan, on != 0, "");
          // The up arrow above the label; the NUDGEDN mesh turns the arrow part over and
          // keeps the label upright (its upper share, see the modeller).
          const Color ink = on ? Shade(cyan, 0.25f) : Mix(cyan, white, 0.3f);
          c.FillPolygon({{r.Cx(), r.y + r.h * 0.14f}, {r.x + r.w * 0.8f, r.y + r.h * 0.56f},
                         {r.x + r.w * 0.2f, r.y + r.h * 0.56f}},
                        ink);
          art::FitText(c, "NUDGE", {r.x + r.w * 0.14f, r.y + r.h * 0.68f, r.w * 0.72f, r.h * 0.22f}, ink);
        }
      });
    }
    // Jackpot lamp: unlit, hiscore, jackpot (inset 45 x 34 at u 457).
    single(L.assets.jackpotMesh, 457, 124, 45, 102, [&](const Rect&) {
      const Rect u = G.At(457 + 1.28f, 124 + 1.28f, 45 - 2.56f, 34 - 2.56f);
      const Rect h = G.At(457 + 1.28f, 158 + 1.28f, 45 - 2.56f, 34 - 2.56f);
      const Rect j = G.At(457 + 1.28f, 192 + 1.28f, 45 - 2.56f, 34 - 2.56f);
      art::PaintLamp(c, u, Rgb(0xE0A020), false, "JACKPOT", false);
      art::PaintLamp(c, h, Rgb(0x40A0FF), true, "HISCORE", false);
      art::PaintLamp(c, j, Rgb(0xFFC020), true, "JACKPOT", false);
    });
    // Bet coins: a 4 x 2 grid of 114-unit cells.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 4; ++col) {
        // Row 1, column 2 is level 7, which the coin table gives as 1000 cents and CoinLabel
        // prints as "10$".
        const int level = row * 4 + col + 1;
        bool used;
        std::string label;
        Color metal;
        if (L.digitDisplay) {
          // With a digit display only the last two cells of the upper row are coins in use; the
          // other six are filled in the first pass.
          used = row == 0 && col >= 2;
          label = col == 2 ? "2$" : "1";
          metal = col == 2 ? Rgb(0xE8C040) : Rgb(0xC8CCD0);
        } else {
          used = L.UsesBetLevel(level);
          label = CoinLabel(BetCents(false, level));
          metal = CoinMetal(BetCents(false, level));
        }
        single(used, col * 114.0f, row * 114.0f, 114, 114, [&, col, row, label, metal](const Rect& r) {
          // Fills the corners round the coin with a dark shade of its own metal, so no foreign
          // colour shows at the rim.
          c.FillRect(r.x, r.y, r.w, r.h, Shade(metal, 0.45f), Blend::Replace);
          art::PaintCoin(c, r.Cx(), r.Cy(), r.w * 0.49f, label, metal);
          (void)col, (void)row;
        });
      }
    RunJobs(jobs);
  } else {
    pair(L.buttonCount >= 1, 1, 1, 1, 81, 118, 78, yellow, "STOP");
    pair(L.buttonCount >= 2, 1, 161, 1, 241, 118, 78, yellow, "STOP");
    // autoToggles is a set of bits: 1 adds the AUTO lamp of the second stop button, 2 the one of
    // the risk button. A value of 3 gives both.
    single(L.buttonCount >= 2 && (L.autoToggles & 1), 336, 328, 88, 86, [&](const Rect&) {
      art::PaintButton(c, G.At(336 + 1.28f, 328 + 1.28f, 88 - 2.56f, 86 - 2.56f), green, true, "AUTO");
    });
    pair(L.hasRiskLadder, 1, 415, 100, 415, 96, 96, red, "RISK");
    single(L.hasRiskLadder && (L.autoToggles & 2), 397, 415, 96, 96,
           [&](const Rect& r) { art::PaintButton(c, r, orange, true, "AUTO"); });
    pair(L.hasExtraButton, 199, 415, 298, 415, 96, 96, blue, "BONUS");
    single(L.hasExtraButton && L.extraButtonMode == 1, 424, 328, 88, 86, [&](const Rect&) {
      art::PaintButton(c, G.At(424 + 1.28f, 328 + 1.28f, 88 - 2.56f, 86 - 2.56f), Rgb(0xC040E0), true, "SPECIAL");
    });
    // Lamp field.
    const int nf = static_cast<int>(L.lampField.size());
    single(nf > 0, 122, 1, 380, 380, [&, nf](const Rect&) {
      for (int i = 0; i < nf; ++i) {
        // Up to 21 lamps stand in three rows of seven. Lamp 9 is column 2, row 1: unlit at x 230,
        // y 55 and lit at y 218.
        const int col = i % 7, w = i / 7;
        // A value of zero or less leaves the lamp without a number.
        const std::string label = L.lampFieldLabels[i] > 0 ? std::to_string(L.lampFieldLabels[i]) : "";
        const Color lc = L.lampField[i].mesh == 2 ? Rgb(0xFF4040) : L.lampField[i].mesh == 1 ? Rgb(0x40C0FF) : Rgb(0xFFD030);
        if (nf > 21) {
          art::PaintLamp(c, G.At(122 + 27.0f * col, 2 + 54.0f * w, 27, 52), lc, false, label, false);
          art::PaintLamp(c, G.At(122 + 27.0f * col, 165 + 54.0f * w, 27, 52), lc, true, label, false);
        } else {
          art::PaintLamp(c, G.At(122 + 54.0f * col, 1 + 54.0f * w, 54, 54), lc, false, label, true);
          art::PaintLamp(c, G.At(122 + 54.0f * col, 164 + 54.0f * w, 54, 54), lc, true, label, true);
        }
      }
    });
    // Rollers and drum.
    const bool rollers = !L.counterDisplay;
    single(rollers, 47, 328, 460, 49, [&](const Rect&) { PaintRollerBand(c, G, 47, 328, 460, 49, false, P); });
    const bool specialRollers = rollers && L.hasSpecialGames && L.specialCounter != 2;
    single(rollers || specialRollers, 5, 379, 502, 34,
           [&](const Rect&) { PaintRollerBand(c, G, 5, 379, 502, 34, true, P); });
    single(rollers && L.hasSpecialGames && L.specialCounter == 2, 0, 416, 506, 67, [&](const Rect&) {
      const Rect band = G.At(0, 416, 506, 67);
      c.FillRect(band.x, band.y, band.w, band.h, Rgb(0xF4F0E4), Blend::Replace);
      for (int t = 0; t < 100; ++t) {
        // The count 0 lies at three quarters of the drum's circumference and the fraction wraps
        // past 1: 25 falls on u = 0 and 50 on u = 0.25.
        float u = 0.75f + t / 100.0f;
        u -= std::floor(u);
        const float x = u * 506 * G.g;
        // Tens get the longest tick, fives a middle one, the rest a short one, as on a ruler.
        const float len = t % 10 == 0 ? 0.34f : t % 5 == 0 ? 0.24f : 0.14f;
        c.FillRect(x - 0.6f, band.y + band.h * 0.04f, 1.2f, band.h * len, Rgb(0x202020));
        if (t % 10 == 0) {
          // The tens as large as the drum's height allows, under their ticks.
          for (float off : {0.0f, -506 * G.g, 506 * G.g})
            art::FitText(c, std::to_string(t), {x + off - 20 * G.g, band.y + band.h * 0.38f, 40 * G.g, band.h * 0.6f},
                         Rgb(0x101010));
        }
      }
    });
    RunJobs(jobs);  // while the locals the jobs refer to are alive
  }
  return c;
}

// ---------------------------------------------------------------- ladder and gold lamps

Canvas PaintRiskLights(const Layout* L) {
  const int W = kAtlasSize;
  Canvas c(W, W, Rgb(0x101010));
  const std::array<float, 7> demo{0.095f, 0.055f, 0.2f, 0.3f, 0.06f, 0.1f, 0.0f};
  // Without a layout, or with one whose lamp width is not set, the built-in positions apply.
  // Entries 0 and 1 are a lamp's width and height, 2 is the top of the first row and 4 the
  // distance between rows; the others serve as column positions.
  const std::array<float, 7>& A = L && L->riskLampAtlas[0] > 0 ? L->riskLampAtlas : demo;
  const Color lit = Rgb(0xFFB020), trail = Rgb(0xA06818);
  auto lamp = [&](float u, float v, Color col, bool on, const std::string& label) {
    art::PaintLamp(c, {u * W, v * W, A[0] * W, A[1] * W}, col, on, label, false);
  };
  // Without a layout 24 unlabelled lamps are painted, 12 in each half.
  const int n = L ? L->LadderLampCount() : 24;
  const int h = n / 2;
  // Every row of both halves that fits the texture.
  for (int half = 0; half < 2; ++half) {
    const int rows = L ? (half == 0 ? h : n - h) : 12;
    for (int r = 0; r < rows; ++r) {
      const float v = A[2] + r * A[4];
      // Stops at the first row that would run over the bottom edge. With the built-in values row
      // 12 would still fit, ending at 0.975, and row 13 would not.
      if (v + A[1] > 1.0f) break;
      const int i = half == 0 ? r : h + r;
      const std::string label = L ? LadderLabel(*L, L->riskLadder[i]) : "";
      if (half == 0) {
        // Each step has three pictures: unlit, a dimmer trail colour and fully lit. With the
        // built-in values they lie at u 0.3, 0.4 and 0.2 for the first half, and at 0, 0.5 and 0.1
        // for the second.
        lamp(A[3], v, lit, false, label);
        lamp(4 * A[5], v, trail, true, label);
        lamp(A[2], v, lit, true, label);
      } else {
        lamp(A[6], v, lit, false, label);
        lamp(5 * A[5], v, trail, true, label);
        lamp(A[5], v, lit, true, label);
      }
    }
  }
  // Gold lamps of the money cabinet: 54 x 54 cells.
  const bool money = !L || !L->reel;
  if (money) {
    const float g = W / 512.0f;
    for (int k = 0; k < 12; ++k) {
      // A lamp without an entry shows symbol 97. The sign of an entry is dropped, since it does
      // not change the picture.
      const int sym = L && k < static_cast<int>(L->lampSymbols.size()) ? std::abs(L->lampSymbols[k]) : 97;
      float ul, ov_l, uu, ov_u;
      if (k < 9) {
        // The first nine lamps stand in two columns, lit at 305 and unlit at 417, 56 units apart:
        // lamp 3 starts at 169.
        ul = 305, uu = 417, ov_l = ov_u = 1 + 56.0f * k;
      } else {
        // The last three share the column between them, with the unlit picture directly below the
        // lit one: lamp 10 is lit at 113 and unlit at 169.
        ul = uu = 361;
        ov_l = k == 9 ? 1 : k == 10 ? 113 : 225;
        ov_u = ov_l + 56;
      }
      for (int on = 0; on < 2; ++on) {
        const Rect r{(on ? ul : uu) * g, (on ? ov_l : ov_u) * g, 54 * g, 54 * g};
        art::PaintLamp(c, r, Rgb(0xFFC830), on != 0, "", true);
        const int px = static_cast<int>(r.w);
        const Canvas tile = art::SymbolTile(sym, L && AmountSymbols(*L), px);
        art::PlaceTile(c, tile, r.Cx(), r.Cy(), r.w * 0.62f, 0, r);
        // The unlit cell is darkened after the symbol is on it, so lamp and symbol dim together.
        if (!on) c.FillRect(r.x, r.y, r.w, r.h, Color{0, 0, 0, 110});
      }
    }
  }
  // The Extra kind 2 lamp on this texture.
  if (L && L->extraEnabled && L->extraKind == 2 && L->extraValues.size() >= 27) {
    // The size test before this covers index 26, the highest one read here. Both states share the
    // left edge and differ in their top.
    const auto& V = L->extraValues;
    art::PaintLamp(c, {V[24] * W, V[25] * W, V[22] * W, V[23] * W}, Rgb(0x40FF80), false, "BONUS", false);
    art::PaintLamp(c, {V[24] * W, V[26] * W, V[22] * W, V[23] * W}, Rgb(0x40FF80), true, "BONUS", false);
  }
  return c;
}

Canvas PaintRiskRowLights(const Layout& L) {
  const int W = kAtlasSize;
  Canvas c(W, W, Rgb(0x101010));
  const auto& B = L.riskRowAtlas;
  const int S = L.riskRowSplit;
  for (size_t i = 0; i < L.chaseFields.size(); ++i) {
    // The first S lamps use one pair of columns, the rest start again at row 0 in the second pair.
    // With a split of 6, lamp 8 is row 2 of the second pair.
    const bool first = static_cast<int>(i) < S;
    const int r = first ? static_cast<int>(i) : static_cast<int>(i) - S;
    const float v = B[2] + r * B[4];
    const std::string label = "+" + std::to_string(L.chaseFields[i].prize);
    art::PaintLamp(c, {(first ? B[3] : B[6]) * W, v * W, B[0] * W, B[1] * W}, Rgb(0x40E0FF), false, label, false);
    art::PaintLamp(c, {(first ? B[2] : B[5]) * W, v * W, B[0] * W, B[1] * W}, Rgb(0x40E0FF), true, label, false);
  }
  return c;
}

// ---------------------------------------------------------------- walls, room, reflections

Canvas PaintBackWall(const Layout* L) {
  const int W = kBackSize;
  // A null layout gives the neutral wall, with a grey base and a seed of its own.
  const Color base = L ? Shade(L->pal.panel, 1.4f) : Rgb(0x181820);
  Canvas c(W, W, Opaque(base));
  c.FillRect(0, 0, static_cast<float>(W), static_cast<float>(W),
             Paint::Radial({W * 0.5f, W * 0.4f}, W * 0.8f, Opaque(Shade(base, 2.2f)), Opaque(Shade(base, 0.6f))));
  for (int i = 0; i < 16; ++i)
    c.FillRect(0, i * W / 16.0f, static_cast<float>(W), 1.5f, WithAlpha(Rgb(0x000000), 60));
  NoiseSpec ns;
  ns.seed = L ? 300 + L->index : 299;
  c.FillNoise(ns, WithAlpha(Rgb(0x000000), 0), WithAlpha(Rgb(0x000000), 40));
  return c;
}

Canvas PaintRoom(const Layout* L) {
  // Upper three quarters a papered wall, the lowest quarter a wooden floor.
  const int W = kAtlasSize;
  const Color paper = L ? Mix(L->pal.artTop, Rgb(0xE8D8C0), 0.7f) : Rgb(0xC8B898);
  Canvas c(W, W, Opaque(paper));
  const float wallH = W * 0.75f;
  c.FillRect(0, 0, static_cast<float>(W), wallH,
             Paint::Linear({0, 0}, {0, wallH}, Opaque(Shade(paper, 0.8f)), Opaque(Shade(paper, 1.05f))));
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 12; ++y) {
      // Odd rows are shifted by half a column, so the diamonds interlock instead of standing in
      // straight columns.
      const float cx = (x + 0.5f + (y % 2) * 0.5f) * W / 16, cy = (y + 0.5f) * wallH / 12;
      Path p;
      p.AddPolygon({{cx, cy - 12}, {cx + 8, cy}, {cx, cy + 12}, {cx - 8, cy}});
      c.Fill(p, WithAlpha(Shade(paper, 0.7f), 90));
    }
  c.FillRect(0, wallH - 18, static_cast<float>(W), 18, Opaque(Rgb(0x4A2A12)));
  Canvas floor(W, W / 4);
  NoiseSpec ns;
  ns.seed = L ? 500 + L->index : 499;
  // Cells 200 wide and 6 high stretch the noise into long horizontal wood grain; the dark lines
  // drawn over it part the boards.
  ns.cellX = 200, ns.cellY = 6;
  floor.FillNoise(ns, Rgb(0x6A3A18), Rgb(0x9A6030));
  for (int i = 0; i < 8; ++i) floor.FillRect(0, i * W / 32.0f, static_cast<float>(W), 2, Rgb(0x3A1C08));
  // The floor is a quarter of the canvas high and starts right where the wall ends. Skirting and
  // pattern stay above that line.
  c.Draw(floor, 0, static_cast<int>(wallH));
  return c;
}

Canvas PaintSphereMap(int variant, uint32_t seed) {
  const int W = kSphereSize;
  Canvas c(W, W, Rgb(0x808080));
  const float k = W / 256.0f;
  c.FillRect(0, 0, static_cast<float>(W), static_cast<float>(W),
             Paint::Radial({W * 0.5f, W * 0.5f}, W * 0.7f, Rgb(0x8A8A8A), Rgb(0x6E6E6E)));
  // Variant 0 gets a round highlight and a pale patch; any other value is painted as glass.
  if (variant == 0) {
    c.FillCircle(W * 0.32f, W * 0.3f, 30 * k, Paint::Radial({W * 0.32f, W * 0.3f}, 30 * k, Rgb(0xD0D0D0), Rgb(0x808080)));
    c.FillRect(W * 0.6f, W * 0.15f, 40 * k, 70 * k, WithAlpha(Rgb(0xB8B8B8), 120));
  } else {
    // The glass: a soft window reflection and a streak.
    c.FillRoundRect(W * 0.18f, W * 0.14f, 70 * k, 50 * k, 8 * k, WithAlpha(Rgb(0xC8C8C8), 130));
    c.FillPolygon({{W * 0.55f, 0}, {W * 0.7f, 0}, {W * 0.35f, static_cast<float>(W)}, {W * 0.2f, static_cast<float>(W)}},
                  WithAlpha(Rgb(0xA0A0A0), 90));
  }
  NoiseSpec ns;
  ns.seed = seed;
  c.FillNoise(ns, WithAlpha(Rgb(0x000000), 0), WithAlpha(Rgb(0x000000), 14));
  return c;
}

// ---------------------------------------------------------------- Extra parts

Canvas PaintExtraTexture(const Layout& L) {
  const int W = kAtlasSize;
  const float g = W / 512.0f;
  Canvas c(W, W, Rgb(0x101010));
  const auto& V = L.extraValues;
  // Only the kinds 1 to 3 have pictures; for any other the plain dark ground is returned.
  switch (L.extraKind) {
    case 1:
      art::PaintLamp(c, {0, 0, 215 * g, 302 * g}, Rgb(0xFF4080), false, "SPECIAL GAMES", false);
      art::PaintLamp(c, {215 * g, 0, 215 * g, 302 * g}, Rgb(0xFF4080), true, "SPECIAL GAMES", false);
      art::PaintLamp(c, {0, 384 * g, 256 * g, 128 * g}, Rgb(0x40C0FF), false, "LAST GAME", false);
      art::PaintLamp(c, {256 * g, 384 * g, 256 * g, 128 * g}, Rgb(0x40C0FF), true, "LAST GAME", false);
      break;
    case 2:
      // The highest index read below is 21. A shorter list leaves the texture dark instead of
      // reading past its end.
      if (V.size() >= 22) {
        // Six counter faces V6 apart: columns 2k and 2k + 1 show k.
        for (int col = 0; col < 6; ++col)
          art::PaintDigit(c, {(V[4] + col * V[6]) * W, V[5] * W, V[2] * W, V[3] * W}, col / 2, Rgb(0x40FF60),
                          Rgb(0x083010), Rgb(0x040A04));
        // The offer lamp and the second UP lamp have their two states one above the other, the
        // first UP lamp side by side, so it needs two left edges and one top.
        art::PaintLamp(c, {V[9] * W, V[10] * W, V[7] * W, V[8] * W}, Rgb(0xFFE040), true, "OFFER", true);
        art::PaintLamp(c, {V[9] * W, V[11] * W, V[7] * W, V[8] * W}, Rgb(0xFFE040), false, "OFFER", true);
        art::PaintLamp(c, {V[14] * W, V[15] * W, V[12] * W, V[13] * W}, Rgb(0xFF6040), true, "UP", true);
        art::PaintLamp(c, {V[16] * W, V[15] * W, V[12] * W, V[13] * W}, Rgb(0xFF6040), false, "UP", true);
        art::PaintLamp(c, {V[19] * W, V[20] * W, V[17] * W, V[18] * W}, Rgb(0x60A0FF), true, "UP", true);
        art::PaintLamp(c, {V[19] * W, V[21] * W, V[17] * W, V[18] * W}, Rgb(0x60A0FF), false, "UP", true);
      }
      break;
    case 3:
      // Index 10 is the highest one used. If the list is too short the sign is left out together
      // with the rows.
      if (V.size() >= 11) {
        static const char* kRows[5] = {"17", "SUN", "STAR", "MOON", "JOKER"};
        for (int row = 0; row < 5; ++row) {
          // Rows are V[10] apart, and the lit picture lies V[9] to the right of the unlit one.
          const float v = V[8] + row * V[10];
          art::PaintLamp(c, {V[7] * W, v * W, V[5] * W, V[6] * W}, Rgb(0xFF9030), false, kRows[row], false);
          art::PaintLamp(c, {(V[7] + V[9]) * W, v * W, V[5] * W, V[6] * W}, Rgb(0xFF9030), true, kRows[row], false);
        }
        // The sign, mapped by its own mesh onto the right half.
        const Rect sign{0.52f * W, 0.02f * W, 0.46f * W, 0.2f * W};
        art::PaintLamp(c, sign, Rgb(0xFF3060), true, "FEATURE", false);
      }
      break;
    default: break;
  }
  return c;
}

}  // namespace dg
