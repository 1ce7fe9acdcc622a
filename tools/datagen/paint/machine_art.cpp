/*
 * Paints small pictures from shapes, gradients and text, and composites finished tiles into larger
 * canvases. SymbolTile draws in tile units through TilePen, and SymbolTileRect centres its result
 * on an oblong tile unless the code is shown as an amount. PlaceTile builds a transform for
 * DrawTile, which inverts it and pulls each destination pixel out of the tile through Sample.
 * Labels on buttons, lamps and coins go through FitText, which measures before it draws. Nothing
 * is remembered between calls, and later shapes cover earlier ones, so the order of drawing
 * matters.
 */
#include "datagen/paint/machine_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dg::art {

namespace {

constexpr float kPi = 3.14159265358979f;

// Colour already weighted by alpha: in one sample r, g and b run from 0 to 255 times alpha, and a
// from 0 to 1. Summing unweighted colours would let transparent pixels tint the edges of a tile.
struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};

Premul Sample(const Canvas& t, float x, float y) {
  // Bilinear at picture position (x, y), pixel centres at +0.5; outside is transparent.
  x -= 0.5f;
  y -= 0.5f;
  // floor rather than a plain cast, because a cast turns -0.3 into 0 and fx would become negative.
  // A position of 2.0 has become 1.5 here, so x0 = 1, fx = 0.5, and pixels 1 and 2 count half
  // each.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  Premul out;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int px = x0 + i, py = y0 + j;
      // Neighbours off the tile add neither colour nor alpha, so the picture fades out across its
      // border instead of smearing its edge pixels.
      if (px < 0 || py < 0 || px >= t.Width() || py >= t.Height()) continue;
      const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const Color c = t.Get(px, py);
      const float a = c.a / 255.0f * w;
      out.r += c.r * a;
      out.g += c.g * a;
      out.b += c.b * a;
      out.a += a;
    }
  return out;
}

Affine Inverse(const Affine& m) {
  const float det = m.a * m.d - m.b * m.c;
  Affine r;
  r.a = m.d / det;
  r.b = -m.b / det;
  r.c = -m.c / det;
  r.d = m.a / det;
  r.e = -(r.a * m.e + r.c * m.f);
  r.f = -(r.b * m.e + r.d * m.f);
  return r;
}

// Local painting of a tile: positions in units of the tile (0..1).
struct TilePen {
  // Held by reference, so the canvas must outlive the pen.
  Canvas& c;
  // Side of the tile in pixels. Radii and stroke widths are multiplied by it as well as positions,
  // so one set of fractions serves every tile size.
  float s;
  float X(float u) const { return u * s; }
  void Circle(float x, float y, float r, const Paint& p) { c.FillCircle(x * s, y * s, r * s, p); }
  void Ellipse(float x, float y, float rx, float ry, const Paint& p) {
    Path path;
    path.AddEllipse(x * s, y * s, rx * s, ry * s);
    c.Fill(path, p);
  }
  // The points arrive by value because they are scaled to pixels in place.
  void Poly(std::vector<Point> pts, const Paint& p) {
    for (auto& q : pts) q = {q.x * s, q.y * s};
    c.FillPolygon(pts, p);
  }
  void Stroke(std::vector<Point> pts, float w, const Paint& p, bool closed = false) {
    for (auto& q : pts) q = {q.x * s, q.y * s};
    c.StrokePolyline(pts, w * s, closed, p);
  }
  // Shades a disc as a sphere: the gradient starts light at a point up and to the left of the
  // centre, passes through col at 0.45 and ends dark. Give it the same centre and radius as the
  // shape it fills, or the highlight drifts off the body.
  Paint Ball(float x, float y, float r, Color col) const {
    Paint p = Paint::Radial({(x - r * 0.35f) * s, (y - r * 0.4f) * s}, r * 1.3f * s, Shade(col, 1.6f), Shade(col, 0.55f));
    p.Stop(0.45f, col);
    return p;
  }
};

// Alternates tips at radius ro with notches at ri, stepping 180 / points degrees. Five points give
// ten corners 36 degrees apart. With y running down, the default rot of -90 puts the first tip at
// the top.
std::vector<Point> Star(float cx, float cy, float ro, float ri, int points, float rot = -90) {
  std::vector<Point> p;
  for (int i = 0; i < 2 * points; ++i) {
    const float a = (rot + 180.0f * i / points) * kPi / 180;
    const float r = i % 2 ? ri : ro;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// Makes an outline from eight copies of the text in the edge colour, shifted by w in steps of 45
// degrees, with the fill drawn last on top. st is a copy, so forcing the alignment does not reach
// the caller.
void Outline(Canvas& c, const std::string& text, float cx, float cy, TextStyle st, Color fill, Color edge, float w) {
  st.align = Align::Centre;
  st.valign = VAlign::Middle;
  for (int k = 0; k < 8; ++k) {
    const float a = k * kPi / 4;
    c.Text(text, cx + w * std::cos(a), cy + w * std::sin(a), st, edge);
  }
  c.Text(text, cx, cy, st, fill);
}

}  // namespace

// Expects zero or more cents, as a negative remainder would carry its own sign into the text. 1205
// splits into 12 and 5, and the padding zero makes it "12.05".
std::string MoneyText(int cents) {
  const int u = cents / 100, c = cents % 100;
  return std::to_string(u) + "." + (c < 10 ? "0" : "") + std::to_string(c);
}

Canvas SymbolTile(int code, bool amounts, int px) {
  Canvas c(px, px);
  TilePen t{c, static_cast<float>(px)};
  const Color dark = Rgb(0x202020);
  // With amounts set, codes 1 to 90 are sent to default through -1, so code 7 becomes "0.70" and
  // not the seven. Codes from 91 keep their pictures in both modes.
  switch (amounts && code > 0 && code < 91 ? -1 : code) {
    case 0: break;
    case 1: {  // cherries
      // Both stems end at (0.56, 0.16), and they come before the fruit so that the cherries hide
      // their lower ends.
      t.Stroke({{0.32f, 0.62f}, {0.4f, 0.38f}, {0.56f, 0.16f}}, 0.05f, Rgb(0x2E7D1E));
      t.Stroke({{0.68f, 0.66f}, {0.64f, 0.4f}, {0.56f, 0.16f}}, 0.05f, Rgb(0x2E7D1E));
      t.Ellipse(0.7f, 0.16f, 0.14f, 0.06f, Rgb(0x3FA02A));
      t.Circle(0.31f, 0.7f, 0.19f, t.Ball(0.31f, 0.7f, 0.19f, Rgb(0xD0101A)));
      t.Circle(0.69f, 0.73f, 0.18f, t.Ball(0.69f, 0.73f, 0.18f, Rgb(0xC00818)));
      break;
    }
    case 2:  // lemon
      t.Ellipse(0.5f, 0.52f, 0.4f, 0.28f, t.Ball(0.5f, 0.52f, 0.34f, Rgb(0xF5D21A)));
      t.Circle(0.1f, 0.52f, 0.05f, Rgb(0xE0B810));
      t.Circle(0.9f, 0.52f, 0.05f, Rgb(0xE0B810));
      break;
    case 3:  // orange
      t.Circle(0.5f, 0.56f, 0.36f, t.Ball(0.5f, 0.56f, 0.36f, Rgb(0xF2820E)));
      t.Ellipse(0.6f, 0.17f, 0.14f, 0.06f, Rgb(0x2E8A22));
      t.Circle(0.5f, 0.22f, 0.035f, Rgb(0x6A4010));
      break;
    case 4:  // plum
      t.Stroke({{0.5f, 0.22f}, {0.56f, 0.08f}}, 0.05f, Rgb(0x5A3A10));
      t.Ellipse(0.5f, 0.57f, 0.31f, 0.37f, t.Ball(0.5f, 0.57f, 0.34f, Rgb(0x6E1E8A)));
      break;
    case 5: {  // bell
      Paint gold = Paint::Linear({0.2f * px, 0}, {0.8f * px, 0}, Rgb(0xB07A10), Rgb(0xF8D860));
      gold.Stop(0.4f, Rgb(0xFFE890));
      t.Poly({{0.2f, 0.76f}, {0.28f, 0.62f}, {0.3f, 0.4f}, {0.36f, 0.24f}, {0.5f, 0.16f}, {0.64f, 0.24f}, {0.7f, 0.4f},
              {0.72f, 0.62f}, {0.8f, 0.76f}},
             gold);
      c.FillRoundRect(0.16f * px, 0.72f * px, 0.68f * px, 0.09f * px, 0.04f * px, Rgb(0xC08E20));
      t.Circle(0.5f, 0.86f, 0.07f, Rgb(0x8A5E10));
      t.Circle(0.5f, 0.13f, 0.05f, Rgb(0xC08E20));
      break;
    }
    case 6:  // melon
      t.Circle(0.5f, 0.54f, 0.38f, t.Ball(0.5f, 0.54f, 0.38f, Rgb(0x3C9A2A)));
      for (int k = -2; k <= 2; ++k) {
        // The five stripes stand 0.13 apart, and the middle point of each moves outwards by k *
        // 0.02. At k = 2 it goes from 0.76 to 0.80, which bows the outer stripes round the ball
        // while the centre one stays straight.
        const float x = 0.5f + k * 0.13f;
        t.Stroke({{x, 0.2f}, {x + k * 0.02f, 0.54f}, {x, 0.88f}}, 0.035f, Rgb(0x1E5A14));
      }
      break;
    case 7: {  // seven
      TextStyle st;
      st.font = kFontSansBold;
      st.size = px * 0.95f;
      Outline(c, "7", px * 0.5f, px * 0.52f, st, Rgb(0xE01010), Rgb(0x401010), px * 0.04f);
      break;
    }
    case 8: {  // bar
      c.FillRoundRect(0.06f * px, 0.3f * px, 0.88f * px, 0.4f * px, 0.06f * px, dark);
      c.FillRoundRect(0.1f * px, 0.34f * px, 0.8f * px, 0.32f * px, 0.04f * px, Rgb(0x3A3A3A));
      FitText(c, "BAR", {0.12f * px, 0.36f * px, 0.76f * px, 0.28f * px}, Rgb(0xFFFFFF));
      break;
    }
    case 9:  // grapes
      t.Stroke({{0.5f, 0.24f}, {0.58f, 0.08f}}, 0.05f, Rgb(0x5A3A10));
      for (auto [x, y] : std::vector<std::pair<float, float>>{
               {0.36f, 0.34f}, {0.5f, 0.32f}, {0.64f, 0.34f}, {0.43f, 0.5f}, {0.57f, 0.5f}, {0.5f, 0.66f}, {0.36f, 0.5f},
               {0.64f, 0.5f}, {0.43f, 0.66f}, {0.57f, 0.66f}, {0.5f, 0.8f}})
        t.Circle(x, y, 0.1f, t.Ball(x, y, 0.1f, Rgb(0x5A2A8A)));
      break;
    case 91: {  // joker
      t.Poly(Star(0.5f, 0.52f, 0.46f, 0.2f, 5), Paint::Radial({0.5f * px, 0.45f * px}, 0.5f * px, Rgb(0xFFF6A0),
                                                              Rgb(0xE07A00)));
      TextStyle st;
      st.font = kFontSansBold;
      st.size = px * 0.36f;
      Outline(c, "J", px * 0.5f, px * 0.53f, st, Rgb(0xC01010), Rgb(0xFFFFFF), px * 0.02f);
      break;
    }
    case 92:  // heart
      // The two discs and the triangle overlap, and one flat colour hides the joins; a gradient
      // for each part would show them.
      t.Circle(0.36f, 0.4f, 0.17f, Rgb(0xD01030));
      t.Circle(0.64f, 0.4f, 0.17f, Rgb(0xD01030));
      t.Poly({{0.2f, 0.46f}, {0.8f, 0.46f}, {0.5f, 0.86f}}, Rgb(0xD01030));
      break;
    case 93:  // sun
      t.Poly(Star(0.5f, 0.5f, 0.47f, 0.3f, 12), Rgb(0xF8A010));
      t.Circle(0.5f, 0.5f, 0.27f, t.Ball(0.5f, 0.5f, 0.27f, Rgb(0xFFD020)));
      break;
    case 94:  // clover
      t.Stroke({{0.5f, 0.55f}, {0.58f, 0.9f}}, 0.06f, Rgb(0x1E6A14));
      t.Circle(0.5f, 0.3f, 0.17f, Rgb(0x2E9A24));
      t.Circle(0.32f, 0.55f, 0.17f, Rgb(0x2E9A24));
      t.Circle(0.68f, 0.55f, 0.17f, Rgb(0x2E9A24));
      break;
    case 95:  // crown
      t.Poly({{0.12f, 0.78f}, {0.12f, 0.32f}, {0.32f, 0.56f}, {0.5f, 0.2f}, {0.68f, 0.56f}, {0.88f, 0.32f}, {0.88f, 0.78f}},
             Paint::Linear({0, 0.2f * px}, {0, 0.8f * px}, Rgb(0xFFE880), Rgb(0xC08A10)));
      t.Circle(0.5f, 0.2f, 0.06f, Rgb(0xE02020));
      break;
    case 96:  // dollar coin
      t.Circle(0.5f, 0.5f, 0.42f, t.Ball(0.5f, 0.5f, 0.42f, Rgb(0xE8B830)));
      FitText(c, "$", {0.25f * px, 0.18f * px, 0.5f * px, 0.64f * px}, Rgb(0x7A5208));
      break;
    case 97:  // star
      t.Poly(Star(0.5f, 0.54f, 0.46f, 0.19f, 5), Paint::Radial({0.45f * px, 0.45f * px}, 0.5f * px, Rgb(0xA0E0FF),
                                                              Rgb(0x1050C0)));
      break;
    case 98: {  // moon
      t.Circle(0.5f, 0.5f, 0.4f, Rgb(0xF0D840));
      Path cut;
      cut.AddCircle(0.66f * px, 0.4f * px, 0.34f * px);
      // Cuts a second disc, offset up and to the right, out of the first to leave a crescent.
      // Erasing, rather than painting a background colour, lets whatever the tile is later drawn
      // on show through the gap.
      c.Fill(cut, Rgb(0, 255), Blend::Erase);
      break;
    }
    case 99:  // diamond
      t.Poly({{0.5f, 0.1f}, {0.86f, 0.42f}, {0.5f, 0.9f}, {0.14f, 0.42f}},
             Paint::Linear({0.2f * px, 0.1f * px}, {0.8f * px, 0.9f * px}, Rgb(0xC0F8FF), Rgb(0x1090C0)));
      t.Stroke({{0.14f, 0.42f}, {0.86f, 0.42f}}, 0.025f, Rgb(0xE8FFFF));
      break;
    default: {
      // Tests code itself, not the -1 used by the switch, so the real value is still at hand: code
      // 4 gives 40 cents and "0.40".
      const std::string text = amounts ? MoneyText(code * 10) : std::to_string(code);
      // Value bands: red from 40, blue from 10 to 39, green below. SymbolTileRect repeats these
      // limits, so change both together or the same amount will differ in colour between square
      // and oblong tiles.
      const Color col = code >= 40 ? Rgb(0xB01010) : code >= 10 ? Rgb(0x1040A0) : Rgb(0x106020);
      c.FillRoundRect(0.04f * px, 0.22f * px, 0.92f * px, 0.56f * px, 0.12f * px, WithAlpha(col, 40));
      FitText(c, text, {0.08f * px, 0.26f * px, 0.84f * px, 0.48f * px}, col);
      break;
    }
  }
  return c;
}

Canvas SymbolTileRect(int code, bool amounts, int w, int h) {
  Canvas c(w, h);
  // Amounts are laid out afresh for w x h, since a centred square tile would leave the sides of an
  // oblong one empty. The test matches the one in SymbolTile's switch and has to stay in step with
  // it.
  if (amounts && code > 0 && code < 91) {
    const std::string text = MoneyText(code * 10);
    const Color col = code >= 40 ? Rgb(0xB01010) : code >= 10 ? Rgb(0x1040A0) : Rgb(0x106020);
    c.FillRoundRect(0.02f * w, 0.04f * h, 0.96f * w, 0.92f * h, 0.15f * std::min(w, h), WithAlpha(col, 40));
    FitText(c, text, {0.06f * w, 0.1f * h, 0.88f * w, 0.8f * h}, col);
    return c;
  }
  // The largest square that fits, centred: a 200 x 100 tile gets a picture of side 100 at (50, 0).
  const int s = std::min(w, h);
  c.Draw(SymbolTile(code, amounts, s), (w - s) / 2, (h - s) / 2);
  return c;
}

void DrawTile(Canvas& dst, const Canvas& tile, const Affine& m, const Rect& clip, float opacity) {
  // Works backwards from destination to tile, so every pixel in the box is visited once and
  // enlarging or turning leaves no holes.
  const Affine inv = Inverse(m);
  // Bounding box of the mapped tile, clipped.
  const float tw = static_cast<float>(tile.Width()), th = static_cast<float>(tile.Height());
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Point p : {Point{0, 0}, Point{tw, 0}, Point{0, th}, Point{tw, th}}) {
    const Point q = m.Apply(p);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  // Limiting the box to clip and to dst keeps the loops from writing outside the canvas. A tile
  // wholly off the canvas leaves an empty range.
  x0 = std::max({x0, clip.x, 0.0f});
  y0 = std::max({y0, clip.y, 0.0f});
  x1 = std::min({x1, clip.x + clip.w, static_cast<float>(dst.Width())});
  y1 = std::min({y1, clip.y + clip.h, static_cast<float>(dst.Height())});
  // Rounds outwards, so a pixel that the box only partly covers is still painted: a clip starting
  // at 10.4 includes pixel 10.
  for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
    for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
      Premul sum;
      for (float sy : {0.25f, 0.75f})
        for (float sx : {0.25f, 0.75f}) {
          const Point q = inv.Apply({x + sx, y + sy});
          const Premul s = Sample(tile, q.x, q.y);
          sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
        }
      // Skips pixels the tile does not touch, and keeps the divisions by sum.a below away from
      // zero.
      if (sum.a <= 1e-4f) continue;
      const float a = sum.a / 4;
      // Dividing by the summed alpha undoes the weighting, while the coverage goes into alpha
      // alone. If two of four samples are opaque with red 255, then sum.r = 510 and sum.a = 2,
      // giving red 255 at alpha 128.
      const Color col{static_cast<uint8_t>(std::clamp(sum.r / sum.a, 0.0f, 255.0f)),
                      static_cast<uint8_t>(std::clamp(sum.g / sum.a, 0.0f, 255.0f)),
                      static_cast<uint8_t>(std::clamp(sum.b / sum.a, 0.0f, 255.0f)),
                      static_cast<uint8_t>(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f))};
      dst.Blend1(x, y, col, opacity, Blend::Over);
    }
}

void PlaceTile(Canvas& dst, const Canvas& tile, float cx, float cy, float size, float degrees, const Rect& clip) {
  const float k = size / static_cast<float>(tile.Width());
  // The tile's centre must reach the origin before scaling and turning, or it would swing round
  // its corner. With a 160 pixel tile and size 80, k is 0.5, and at 0 degrees the corner (0, 0)
  // lands at (cx - 40, cy - 40).
  const Affine m = Affine::Translate(-tile.Width() / 2.0f, -tile.Height() / 2.0f)
                       .Then(Affine::Scale(k, k))
                       .Then(Affine::Rotate(degrees))
                       .Then(Affine::Translate(cx, cy));
  DrawTile(dst, tile, m, clip);
}

void FitText(Canvas& c, const std::string& utf8, const Rect& r, const Paint& paint, const std::string& font,
             TextRotation rot, float maxSize) {
  if (utf8.empty() || r.w <= 0 || r.h <= 0) return;
  TextStyle st;
  st.font = font;
  st.size = 100;
  st.rotation = rot;
  const TextExtent e = Canvas::MeasureText(utf8, st);
  const bool turned = rot != TextRotation::None;
  // For turned text the line runs down the rectangle, so its length is held against the height and
  // its ascent plus descent against the width.
  const float along = turned ? r.h : r.w, across = turned ? r.w : r.h;
  const float height = e.ascent + e.descent;
  // Takes text to grow in proportion to its size, so one measurement at 100 is enough. Text 200
  // wide and 120 high in a 100 x 90 rectangle gives 100 * min(0.5, 0.75) = 50. The floors of 1
  // prevent a division by zero for text without extent.
  float size = 100 * std::min(along / std::max(e.width, 1.0f), across / std::max(height, 1.0f));
  size = std::min(size, maxSize);
  st.size = size;
  st.align = Align::Centre;
  st.valign = VAlign::Middle;
  c.Text(utf8, r.Cx(), r.Cy(), st, paint);
}

void PaintButton(Canvas& c, const Rect& r, Color base, bool lit, const std::string& label) {
  // Replace overwrites whatever was there, corners included; the face is then inset by 7% of the
  // shorter side, which leaves this dark colour as the rim.
  c.FillRect(r.x, r.y, r.w, r.h, Shade(base, 0.22f), Blend::Replace);
  const Rect face = r.Inset(std::min(r.w, r.h) * 0.07f);
  const float rad = std::min(face.w, face.h) * 0.18f;
  if (lit) {
    Paint glow = Paint::Radial({face.Cx(), face.Cy() - face.h * 0.1f}, std::max(face.w, face.h) * 0.7f,
                               Mix(base, Rgb(0xFFFFFF), 0.75f), Shade(base, 1.1f));
    glow.Stop(0.5f, Shade(base, 1.35f));
    c.FillRoundRect(face.x, face.y, face.w, face.h, rad, glow);
  } else {
    Paint dull = Paint::Linear({0, face.y}, {0, face.y + face.h}, Shade(base, 0.62f), Shade(base, 0.34f));
    c.FillRoundRect(face.x, face.y, face.w, face.h, rad, dull);
  }
  // A highlight along the top edge gives the cap its dome.
  c.FillRoundRect(face.x + face.w * 0.12f, face.y + face.h * 0.07f, face.w * 0.76f, face.h * 0.16f, face.h * 0.08f,
                  WithAlpha(Rgb(0xFFFFFF), lit ? 110 : 45));
  // The label box starts at 28% of the face height, below the highlight that ends at 23%. Text is
  // dark on a lit cap and lighter than the cap on a dull one, so it stays readable in both states.
  if (!label.empty())
    FitText(c, label, {face.x + face.w * 0.1f, face.y + face.h * 0.28f, face.w * 0.8f, face.h * 0.44f},
            lit ? Shade(base, 0.25f) : Mix(Shade(base, 0.9f), Rgb(0xFFFFFF), 0.2f));
}

void PaintLamp(Canvas& c, const Rect& r, Color base, bool lit, const std::string& label, bool round) {
  // Fills the whole rectangle first, so a round lamp has dark corners instead of leftovers from
  // the canvas.
  c.FillRect(r.x, r.y, r.w, r.h, Rgb(0x101010), Blend::Replace);
  const Rect g = r.Inset(std::min(r.w, r.h) * 0.08f);
  Paint p = lit ? Paint::Radial({g.Cx(), g.Cy()}, std::max(g.w, g.h) * 0.62f, Mix(base, Rgb(0xFFFFFF), 0.7f),
                                Shade(base, 0.95f))
                : Paint::Radial({g.Cx(), g.Cy()}, std::max(g.w, g.h) * 0.62f, Shade(base, 0.42f), Shade(base, 0.2f));
  if (round) {
    Path path;
    path.AddEllipse(g.Cx(), g.Cy(), g.w / 2, g.h / 2);
    c.Fill(path, p);
  } else {
    c.FillRoundRect(g.x, g.y, g.w, g.h, std::min(g.w, g.h) * 0.15f, p);
  }
  if (!label.empty()) {
    const Rect t{g.x + g.w * 0.1f, g.y + g.h * 0.18f, g.w * 0.8f, g.h * 0.64f};
    // Passing t.h as the largest size stops text with a small measured height from being set
    // bigger than its box.
    FitText(c, label, t, lit ? Shade(base, 0.2f) : Mix(Shade(base, 0.6f), Rgb(0x000000), 0.3f), kFontSansBold,
            TextRotation::None, t.h);
  }
}

void PaintDigit(Canvas& c, const Rect& r, int digit, Color on, Color off, Color background) {
  c.FillRect(r.x, r.y, r.w, r.h, background, Blend::Replace);
  static const uint8_t kSegs[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // A digit outside 0 to 9 gives an empty mask, so all seven segments are drawn in the off colour,
  // which serves as a blank position.
  const uint8_t m = digit >= 0 && digit <= 9 ? kSegs[digit] : 0;
  const float x0 = r.x + r.w * 0.18f, x1 = r.x + r.w * 0.82f;
  const float y0 = r.y + r.h * 0.1f, ym = r.y + r.h * 0.5f, y1 = r.y + r.h * 0.9f;
  const float t = r.w * 0.13f;
  // The top leans right by twice this, the middle by once and the bottom not at all. For r.w = 100
  // the right side runs from x = 92 at the top to 82 at the bottom.
  const float sl = r.w * 0.05f;  // slant
  // The number passed in is the bit tested in the mask: 0 is the top bar, 1 to 5 follow clockwise,
  // and 6 is the middle bar. Renumbering the calls would scramble the digits.
  auto seg = [&](int bit, Point a, Point b) {
    c.StrokePolyline({a, b}, t, false, (m >> bit) & 1 ? on : off);
  };
  // Bars begin and end t short of the corners, which keeps neighbouring segments apart so that an
  // unlit one does not paint over a lit one.
  seg(0, {x0 + t + sl * 2, y0}, {x1 - t + sl * 2, y0});
  seg(1, {x1 + sl * 2, y0 + t}, {x1 + sl, ym - t * 0.6f});
  seg(2, {x1 + sl, ym + t * 0.6f}, {x1, y1 - t});
  seg(3, {x0 + t, y1}, {x1 - t, y1});
  seg(4, {x0 + sl, ym + t * 0.6f}, {x0, y1 - t});
  seg(5, {x0 + sl * 2, y0 + t}, {x0 + sl, ym - t * 0.6f});
  seg(6, {x0 + t + sl, ym}, {x1 - t + sl, ym});
}

void PaintCoin(Canvas& c, float cx, float cy, float r, const std::string& label, Color metal) {
  // The full disc goes down first and shows as a rim where the face, at 0.9 of the radius, stops.
  c.FillCircle(cx, cy, r, Shade(metal, 0.55f));
  c.FillCircle(cx, cy, r * 0.9f,
               Paint::Radial({cx - r * 0.3f, cy - r * 0.35f}, r * 1.3f, Mix(metal, Rgb(0xFFFFFF), 0.55f),
                             Shade(metal, 0.7f)));
  c.FillRing(cx, cy, r * 0.84f, r * 0.78f, Shade(metal, 0.6f));
  // The corners of the label box lie about 0.72 r from the centre, inside the ring's inner edge at
  // 0.78 r, so the text cannot run across it.
  FitText(c, label, {cx - r * 0.62f, cy - r * 0.36f, r * 1.24f, r * 0.72f}, Shade(metal, 0.35f));
}

}  // namespace dg::art
