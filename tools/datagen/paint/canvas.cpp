/*
 * Paints anti-aliased shapes, gradients, noise and text into 8-bit RGBA pixels in memory. Shape
 * calls build a Path, Fill turns its contours into coverage per pixel, and Blend1 mixes the
 * paint's colour in by that coverage; Text takes coverage from FreeType bitmaps instead but ends
 * in the same Blend1. Pixels hold straight alpha, while gradients, blurs and halving average
 * premultiplied values, so the colour of transparent pixels does not bleed in. The y axis points
 * down and pixel centres lie at half coordinates.
 */
#include "datagen/paint/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace dg {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSubLines = 4;  // sub-scanlines per pixel row
// Entries 0 to 1023 span t from 0 to 1 with both ends included.
constexpr int kTableSize = 1024;

// Clamps before the cast, since converting an out-of-range float to an integer is undefined, and
// adds 0.5 to round: 99.6 becomes 100.
uint8_t ToByte(float v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

// Colour already multiplied by its alpha fraction, with all four channels on the 0 to 255 scale:
// red 200 at alpha 128 is held as about 100.4.
struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};

Premul ToPremul(Color c) {
  float a = c.a * (1.0f / 255);
  return {c.r * a, c.g * a, c.b * a, static_cast<float>(c.a)};
}

Color FromPremul(const Premul& p) {
  // Nearly invisible results become fully transparent, which also keeps the division below away
  // from zero.
  if (p.a <= 0.5f) return kTransparent;
  float k = 255.0f / p.a;
  return {ToByte(p.r * k), ToByte(p.g * k), ToByte(p.b * k), ToByte(p.a)};
}

// Line segments per full turn for a radius, so the chord stays within 0.05 px of the arc.
int SegmentsPerTurn(float r) {
  r = std::fabs(r);
  if (!(r >= 1)) return 12;  // also NaN
  // A chord spanning an angle of step lies r * (1 - cos(step / 2)) inside the arc; setting that to
  // 0.05 gives step. For r = 10 it is about 0.2 radians, hence 32 segments.
  float step = 2 * std::acos(std::max(-1.0f, 1 - 0.05f / r));
  return static_cast<int>(std::clamp(std::ceil(2 * kPi / step), 12.0f, 4096.0f));
}

// Shoelace sum, closing the contour from last point to first. With y pointing down, a positive
// area means clockwise on screen: (0,0), (2,0), (2,3), (0,3) gives 6.
float SignedArea(const Path::Contour& c) {
  double s = 0;
  for (size_t i = 0, n = c.size(); i < n; ++i) {
    const Point& p = c[i];
    const Point& q = c[(i + 1) % n];
    s += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(s / 2);
}

// Appends points at both ends of the sweep. Subtracting the sine makes positive angles run
// counter-clockwise on screen from the right, so 90 degrees is above the centre.
void AppendArc(Path::Contour& c, float cx, float cy, float rx, float ry, float startDeg, float sweepDeg) {
  // A quarter turn at radius 10 takes 90 / 360 * 32 = 8 segments, or 9 points.
  float segs = std::ceil(std::fabs(sweepDeg) / 360.0f * static_cast<float>(SegmentsPerTurn(std::max(rx, ry))));
  int n = static_cast<int>(std::clamp(segs, 1.0f, 65536.0f));
  for (int i = 0; i <= n; ++i) {
    float a = (startDeg + sweepDeg * static_cast<float>(i) / static_cast<float>(n)) * (kPi / 180);
    c.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
}

// Thread-local FreeType library with its opened faces.
class FontCache {
 public:
  // Faces go first, because closing the library destroys the faces that belong to it.
  ~FontCache() {
    for (auto& f : faces_) FT_Done_Face(f.second);
    if (lib_) FT_Done_FreeType(lib_);
  }
  // Starts the library on first use and opens each font path once. The cache owns the face, so
  // callers must not release it.
  FT_Face Face(const std::string& path) {
    if (!lib_ && FT_Init_FreeType(&lib_)) throw std::runtime_error("cannot start FreeType");
    auto it = faces_.find(path);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    // The map is filled only after the open succeeds, so a failed font leaves no null entry
    // behind.
    if (FT_New_Face(lib_, path.c_str(), 0, &face)) throw std::runtime_error("cannot open font " + path);
    faces_[path] = face;
    return face;
  }

 private:
  FT_Library lib_ = nullptr;
  std::map<std::string, FT_Face> faces_;
};

FT_Face FaceFor(const TextStyle& style) {
  // One cache per thread, because a FreeType library and its faces must not be used by several
  // threads at once without locking.
  thread_local FontCache cache;
  FT_Face face = cache.Face(style.font);
  // The size is set on every call because styles of different sizes share one face. It is in 1/64
  // units, and 72 dpi makes a point equal a pixel: size 12 is passed as 768.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(style.size * 64)), 72, 72))
    throw std::runtime_error("cannot size font " + style.font);
  return face;
}

// Turns UTF-8 into code points. A bad lead byte, a cut-off sequence or a bad continuation byte
// yields U+FFFD and moves on by one byte, so decoding picks up again at the next valid character.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the number of bytes that follow: 110 means one, 1110
    // two, 11110 three.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 following bytes. C3
    // A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? extra + 1 : 1;
  }
  return out;
}

struct GlyphPos {
  FT_UInt index;
  float x;  // pen position along the line
};

// Lays out the text along its line; returns the glyphs and the total advance.
float LayOut(FT_Face face, const std::string& utf8, float tracking, std::vector<GlyphPos>& glyphs) {
  float pen = 0;
  FT_UInt prev = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    // Glyph 0 stands for a character the font lacks, so no kerning is applied on either side of
    // it.
    if (prev && gi && FT_HAS_KERNING(face)) {
      FT_Vector k;
      if (!FT_Get_Kerning(face, prev, gi, FT_KERNING_UNFITTED, &k)) pen += static_cast<float>(k.x) / 64;
    }
    // Recorded after kerning and before the advance, so x is where this glyph starts.
    glyphs.push_back({gi, pen});
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
      throw std::runtime_error("cannot load a glyph");
    // The linear advance is an unhinted 16.16 value, so the pen keeps fractions of a pixel.
    // Tracking follows every glyph, the last one too, and callers take that one off again.
    pen += static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f + tracking;
    prev = gi;
  }
  return pen;
}

}  // namespace

// ---------------------------------------------------------------- colours

Color Mix(Color a, Color b, float t) {
  // Out-of-range t gives a or b unchanged. Straight channel values are mixed, alpha included: 100
  // to 200 at 0.25 is 125.
  t = std::clamp(t, 0.0f, 1.0f);
  auto m = [t](uint8_t x, uint8_t y) { return ToByte(x + (static_cast<float>(y) - x) * t); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Color WithAlpha(Color c, uint8_t a) { return {c.r, c.g, c.b, a}; }

// Factors above 1 brighten until ToByte saturates: 200 * 1.5 gives 255.
Color Shade(Color c, float f) { return {ToByte(c.r * f), ToByte(c.g * f), ToByte(c.b * f), c.a}; }

// ---------------------------------------------------------------- affine maps

Affine Affine::Translate(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
Affine Affine::Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

Affine Affine::Rotate(float degrees, float cx, float cy) {
  // Counter-clockwise as seen with y pointing down.
  float r = degrees * kPi / 180;
  float cs = std::cos(r), sn = std::sin(r);
  Affine m{cs, -sn, sn, cs, 0, 0};
  // Brings (cx, cy) to the origin, turns there and moves back, so that point stays fixed.
  return Translate(-cx, -cy).Then(m).Then(Translate(cx, cy));
}

// Applies this map first and n second. Translate(10, 0).Then(Scale(2, 2)) sends the origin to x =
// 20; the opposite order sends it to 10.
Affine Affine::Then(const Affine& n) const {
  return {n.a * a + n.c * b,     n.b * a + n.d * b,     n.a * c + n.c * d,
          n.b * c + n.d * d,     n.a * e + n.c * f + n.e, n.b * e + n.d * f + n.f};
}

// ---------------------------------------------------------------- paths

Path::Contour& Path::Current() {
  // Finished shapes clear open_, so a LineTo after AddRect starts a new contour instead of adding
  // a corner to the rectangle.
  if (!open_ || contours_.empty()) {
    contours_.emplace_back();
    open_ = true;
  }
  return contours_.back();
}

Path& Path::MoveTo(float x, float y) {
  contours_.push_back({{x, y}});
  open_ = true;
  return *this;
}

Path& Path::LineTo(float x, float y) {
  Current().push_back({x, y});
  return *this;
}

Path& Path::ArcTo(float cx, float cy, float rx, float ry, float startDeg, float sweepDeg) {
  // The arc's first point is appended too, so a straight edge joins the previous point to the
  // start of the arc.
  AppendArc(Current(), cx, cy, rx, ry, startDeg, sweepDeg);
  return *this;
}

// Gives solids a positive area and holes a negative one. Under the non-zero rule two overlapping
// solids then count 1 + 1 and stay filled, while a hole inside a solid counts 1 - 1 and stays
// empty.
void Path::AddNormalised(Contour c, bool hole) {
  open_ = false;
  if (c.size() < 3) return;
  float area = SignedArea(c);
  // Reverses a solid that runs negative or a hole that runs positive.
  if ((area < 0) != hole) std::reverse(c.begin(), c.end());
  contours_.push_back(std::move(c));
}

Path& Path::AddRect(float x, float y, float w, float h) {
  AddNormalised({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, false);
  return *this;
}

Path& Path::AddRoundRect(float x, float y, float w, float h, float radius) {
  // Limits the radius to half the shorter side, so opposite corners cannot overlap: 100 by 20 with
  // radius 30 uses 10.
  float r = std::min({radius, std::fabs(w) / 2, std::fabs(h) / 2});
  if (r <= 0) return AddRect(x, y, w, h);
  Contour c;
  AppendArc(c, x + w - r, y + r, r, r, 0, 90);
  AppendArc(c, x + r, y + r, r, r, 90, 90);
  AppendArc(c, x + r, y + h - r, r, r, 180, 90);
  AppendArc(c, x + w - r, y + h - r, r, r, 270, 90);
  AddNormalised(std::move(c), false);
  return *this;
}

Path& Path::AddEllipse(float cx, float cy, float rx, float ry) {
  Contour c;
  AppendArc(c, cx, cy, rx, ry, 0, 360);
  c.pop_back();  // the closing point repeats the first
  AddNormalised(std::move(c), false);
  return *this;
}

Path& Path::AddRing(float cx, float cy, float rOuter, float rInner) {
  AddEllipse(cx, cy, rOuter, rOuter);
  // Without a positive inner radius the ring is a full disc.
  if (rInner > 0) {
    Contour c;
    AppendArc(c, cx, cy, rInner, rInner, 0, 360);
    c.pop_back();
    AddNormalised(std::move(c), true);
  }
  return *this;
}

Path& Path::AddSector(float cx, float cy, float rOuter, float rInner, float startDeg, float sweepDeg) {
  // From a full turn on there are no straight sides left, so the shape becomes a ring.
  if (std::fabs(sweepDeg) >= 360) return AddRing(cx, cy, rOuter, rInner);
  Contour c;
  AppendArc(c, cx, cy, rOuter, rOuter, startDeg, sweepDeg);
  // The inner arc runs back from the end angle to the start, which makes the outline one loop;
  // with no inner radius the loop closes through the centre.
  if (rInner > 0)
    AppendArc(c, cx, cy, rInner, rInner, startDeg + sweepDeg, -sweepDeg);
  else
    c.push_back({cx, cy});
  AddNormalised(std::move(c), false);
  return *this;
}

Path& Path::AddPolygon(const std::vector<Point>& points) {
  AddNormalised(points, false);
  return *this;
}

// Covers the line with one rectangle per segment and a disc on every point, which rounds ends and
// joints. The pieces overlap, so the path needs the non-zero rule; even-odd would cut holes at the
// joints. A single point gives a dot.
Path& Path::AddStroke(const std::vector<Point>& pts, float width, bool closed) {
  float hw = width / 2;
  size_t n = pts.size();
  // The test for n keeps an empty list from wrapping n - 1 round to a huge count.
  size_t segs = closed ? n : (n ? n - 1 : 0);
  for (size_t i = 0; i < segs; ++i) {
    Point p = pts[i], q = pts[(i + 1) % n];
    float dx = q.x - p.x, dy = q.y - p.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Repeated points have no direction to divide by, and their disc already covers the spot.
    if (len <= 0) continue;
    // The segment's normal, scaled to half the width: from (0,0) to (10,0) with width 4 it is (0,
    // 2).
    float nx = -dy / len * hw, ny = dx / len * hw;
    AddNormalised({{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}}, false);
  }
  for (const Point& p : pts) AddEllipse(p.x, p.y, hw, hw);
  return *this;
}

Path& Path::AddRectFrame(float x, float y, float w, float h, float width) {
  AddRect(x, y, w, h);
  // The frame grows inward from the rectangle. When its sides would meet, no hole is cut: 10 by 10
  // with width 5 is solid.
  if (w > 2 * width && h > 2 * width) {
    float x0 = x + width, y0 = y + width, x1 = x + w - width, y1 = y + h - width;
    AddNormalised({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
  }
  return *this;
}

Path& Path::AddPath(const Path& other) {
  contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
  open_ = false;
  return *this;
}

// A mirroring map flips all contours alike, so holes still cancel solids under the non-zero rule.
Path Path::Transformed(const Affine& m) const {
  Path out;
  out.contours_ = contours_;
  for (auto& c : out.contours_)
    for (auto& p : c) p = m.Apply(p);
  return out;
}

// ---------------------------------------------------------------- paints

Paint Paint::Linear(Point p0, Point p1, Color c0, Color c1) {
  Paint p;
  p.kind_ = Kind::Linear;
  p.p0_ = p0;
  p.p1_ = p1;
  p.stops_ = {{0.0f, c0}, {1.0f, c1}};
  p.BuildTable();
  return p;
}

Paint Paint::Radial(Point centre, float radius, Color c0, Color c1) {
  Paint p;
  p.kind_ = Kind::Radial;
  p.p0_ = centre;
  // At divides by the radius, so one that is not positive is replaced by 1.
  p.radius_ = radius > 0 ? radius : 1;
  p.stops_ = {{0.0f, c0}, {1.0f, c1}};
  p.BuildTable();
  return p;
}

Paint& Paint::Stop(float t, Color c) {
  // A solid paint has no stops, so the call replaces its colour and t is ignored.
  if (kind_ == Kind::Solid) {
    solid_ = c;
    return *this;
  }
  t = std::clamp(t, 0.0f, 1.0f);
  // Keeps the stops sorted and puts a new one after those at the same t. Two stops at 0.5 thus
  // make a hard edge, from the one added first to the one added second.
  auto it = std::upper_bound(stops_.begin(), stops_.end(), t,
                             [](float v, const std::pair<float, Color>& s) { return v < s.first; });
  stops_.insert(it, {t, c});
  BuildTable();
  return *this;
}

// Samples the gradient once, so that At is a lookup. It needs at least two stops, which Linear and
// Radial supply, and must run again after each change to them.
void Paint::BuildTable() {
  table_.resize(kTableSize);
  for (int i = 0; i < kTableSize; ++i) {
    float t = static_cast<float>(i) / (kTableSize - 1);
    size_t k = 1;
    while (k + 1 < stops_.size() && stops_[k].first < t) ++k;
    const auto& [t0, c0] = stops_[k - 1];
    const auto& [t1, c1] = stops_[k];
    // Stops at the same t would divide by zero; they act as a step instead.
    float u = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : (t >= t1 ? 1.0f : 0.0f);
    // Interpolated premultiplied, so a fade to transparent keeps its colour.
    Premul a = ToPremul(c0), b = ToPremul(c1);
    table_[i] = FromPremul({a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
                            a.a + (b.a - a.a) * u});
  }
}

Color Paint::At(float x, float y) const {
  float t;
  switch (kind_) {
    case Kind::Solid:
      return solid_;
    case Kind::Linear: {
      float dx = p1_.x - p0_.x, dy = p1_.y - p0_.y;
      float len2 = dx * dx + dy * dy;
      // Projects the point onto the axis from p0 to p1: with (0,0) and (10,0), x = 2.5 gives t =
      // 0.25 whatever y is. Equal end points leave the first colour everywhere.
      t = len2 > 0 ? ((x - p0_.x) * dx + (y - p0_.y) * dy) / len2 : 0;
      break;
    }
    default: {
      float dx = x - p0_.x, dy = y - p0_.y;
      t = std::sqrt(dx * dx + dy * dy) / radius_;
      break;
    }
  }
  t = std::clamp(t, 0.0f, 1.0f);
  // Because t is clamped, the rounded index ends at 1023, the last entry.
  return table_[static_cast<size_t>(t * (kTableSize - 1) + 0.5f)];
}

// ---------------------------------------------------------------- noise

namespace {

// Hashes a grid point and seed to a repeatable value from 0 to just below 1. Unsigned arithmetic
// wraps by definition, and 24 bits fit a float exactly.
float LatticeValue(int32_t ix, int32_t iy, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(ix) * 0x27D4EB2Du ^ static_cast<uint32_t>(iy) * 0x165667B1u ^
               seed * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// Runs from 0 to 1 with zero slope at both ends, so neighbouring noise cells join without a
// crease; 0.25 gives 0.15625.
float SmoothStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

float ValueNoise(float x, float y, uint32_t seed) {
  // Floor rather than a cast, so that negative coordinates pick the cell to their left and the
  // fractions stay within 0 to 1.
  float fx = std::floor(x), fy = std::floor(y);
  auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  float u = SmoothStep(x - fx), v = SmoothStep(y - fy);
  float a = LatticeValue(ix, iy, seed), b = LatticeValue(ix + 1, iy, seed);
  float c = LatticeValue(ix, iy + 1, seed), d = LatticeValue(ix + 1, iy + 1, seed);
  // Bilinear blend of the four corners; at u = v = 1 everything but d cancels.
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Computes for a whole rectangle what FractalNoise gives at each pixel centre, but reuses column
// weights and hashed lattice rows. Changes to seeds, scaling or weights have to be made in both.
NoiseImage::NoiseImage(const NoiseSpec& s, int w, int h, int x0, int y0)
    : w_(std::max(0, w)), h_(std::max(0, h)), v_(static_cast<size_t>(w_) * h_, 0.0f) {
  if (w_ == 0 || h_ == 0) return;
  float total = 0, amp = 1;
  // The lower limit keeps a cell size of zero from dividing by zero.
  float fx = 1 / std::max(s.cellX, 1e-3f), fy = 1 / std::max(s.cellY, 1e-3f);
  std::vector<int32_t> cix(w_);
  std::vector<float> cu(w_);
  std::vector<float> lattice;
  for (int o = 0; o < std::max(1, s.octaves); ++o) {
    // Each octave gets a seed of its own; with a shared one, the octaves would repeat the same
    // lattice values at different scales.
    uint32_t seed = s.seed + 1013u * static_cast<uint32_t>(o);
    // Lattice columns and weights of every pixel column, as ValueNoise computes them.
    for (int x = 0; x < w_; ++x) {
      float p = (static_cast<float>(x0 + x) + 0.5f) * fx;
      float f = std::floor(p);
      cix[x] = static_cast<int32_t>(f);
      cu[x] = SmoothStep(p - f);
    }
    // One column more than the last cell, for its right-hand corners. 100 pixels from x0 = 0 with
    // cells of 10 use columns 0 to 10, so lw is 11.
    int32_t lx0 = cix[0], lx1 = cix[w_ - 1] + 1;
    size_t lw = static_cast<size_t>(lx1 - lx0 + 1);
    lattice.resize(2 * lw);
    // Marks the rows as not computed; it is reset per octave because the seed and the lattice
    // width change.
    int32_t rowLattice = INT32_MIN;
    for (int y = 0; y < h_; ++y) {
      float p = (static_cast<float>(y0 + y) + 0.5f) * fy;
      float f = std::floor(p);
      auto iy = static_cast<int32_t>(f);
      float v = SmoothStep(p - f);
      // Hashes again only when the pixel row enters a new row of cells.
      if (iy != rowLattice) {
        for (size_t k = 0; k < lw; ++k) {
          lattice[k] = LatticeValue(lx0 + static_cast<int32_t>(k), iy, seed);
          lattice[lw + k] = LatticeValue(lx0 + static_cast<int32_t>(k), iy + 1, seed);
        }
        rowLattice = iy;
      }
      float* out = &v_[static_cast<size_t>(y) * w_];
      for (int x = 0; x < w_; ++x) {
        size_t k = static_cast<size_t>(cix[x] - lx0);
        float a = lattice[k], b = lattice[k + 1], c = lattice[lw + k], d = lattice[lw + k + 1];
        float u = cu[x];
        out[x] += amp * (a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v);
      }
    }
    total += amp;
    amp *= s.persistence;
    fx *= 2;
    fy *= 2;
  }
  // Dividing by the summed amplitudes brings the result back to the range of one octave; three
  // octaves at persistence 0.5 add up to 1.75.
  for (float& x : v_) x /= total;
}

float FractalNoise(float x, float y, const NoiseSpec& s) {
  float sum = 0, total = 0, amp = 1;
  float fx = 1 / std::max(s.cellX, 1e-3f), fy = 1 / std::max(s.cellY, 1e-3f);
  for (int o = 0; o < std::max(1, s.octaves); ++o) {
    sum += amp * ValueNoise(x * fx, y * fy, s.seed + 1013u * static_cast<uint32_t>(o));
    total += amp;
    amp *= s.persistence;
    fx *= 2;
    fy *= 2;
  }
  return sum / total;
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int width, int height, Color fill) : w_(std::max(0, width)), h_(std::max(0, height)) {
  px_.assign(static_cast<size_t>(w_) * h_, fill);
}

bool Canvas::Opaque() const {
  return std::all_of(px_.begin(), px_.end(), [](Color c) { return c.a == 255; });
}

void Canvas::Clear(Color c) { std::fill(px_.begin(), px_.end(), c); }

// Mixes one source colour into a pixel, with cov from 0 to 1 as the part of the pixel covered. It
// does no bounds check, so callers must clip first.
void Canvas::Blend1(int x, int y, Color s, float cov, Blend b) {
  Color& d = px_[static_cast<size_t>(y) * w_ + x];
  switch (b) {
    case Blend::Over: {
      float sa = s.a * (1.0f / 255) * cov;
      if (sa <= 0) return;
      if (sa >= 1) {
        d = {s.r, s.g, s.b, 255};
        return;
      }
      // An opaque pixel stays opaque, so the division by the resulting alpha can be left out.
      if (d.a == 255) {
        float k = 1 - sa;
        d = {ToByte(s.r * sa + d.r * k), ToByte(s.g * sa + d.g * k), ToByte(s.b * sa + d.b * k), 255};
        return;
      }
      // Straight-alpha compositing: each colour is weighted by the alpha it contributes, then
      // divided by the total. Half-opaque over half-opaque gives 0.5 + 0.25 = 0.75.
      float da = d.a * (1.0f / 255);
      float k = da * (1 - sa);
      float oa = sa + k;
      float inv = 1 / oa;
      d = {ToByte((s.r * sa + d.r * k) * inv), ToByte((s.g * sa + d.g * k) * inv),
           ToByte((s.b * sa + d.b * k) * inv), ToByte(oa * 255)};
      return;
    }
    case Blend::Replace: {
      // Full coverage stores the source as it is, alpha included, so a transparent source clears
      // the pixel. Partial coverage weighs old against new below.
      if (cov >= 1) {
        d = s;
        return;
      }
      float sa = s.a * (1.0f / 255), da = d.a * (1.0f / 255);
      float ws = sa * cov, wd = da * (1 - cov);
      float oa = ws + wd;
      if (oa <= 0) {
        d = kTransparent;
        return;
      }
      float inv = 1 / oa;
      d = {ToByte((s.r * ws + d.r * wd) * inv), ToByte((s.g * ws + d.g * wd) * inv),
           ToByte((s.b * ws + d.b * wd) * inv), ToByte(oa * 255)};
      return;
    }
    // Lowers alpha only; the pixel keeps its colour, and the paint's colour has no effect beyond
    // its alpha.
    case Blend::Erase:
      d.a = ToByte(d.a * (1 - s.a * (1.0f / 255) * cov));
      return;
  }
}

// Scan converts the path: four sub-scanlines per pixel row, each with exact horizontal coverage.
// Contours are closed here, so a path need not return to its start. Edges enter the active list as
// the scan reaches them and leave once it has passed them.
void Canvas::Fill(const Path& path, const Paint& paint, Blend blend, float opacity, FillRule rule) {
  struct Edge {
    float y0, y1, x0, dxdy;
    int dir;
  };
  std::vector<Edge> edges;
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
  for (const auto& c : path.Contours()) {
    size_t n = c.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      Point p = c[i], q = c[(i + 1) % n];
      // One infinite or NaN coordinate abandons the whole fill before a pixel has changed.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
      // Horizontal edges cross no sub-scanline and would divide by zero in the slope.
      if (p.y == q.y) continue;
      // Edges are stored top to bottom; dir keeps the original direction, which the winding count
      // needs.
      int dir = 1;
      if (p.y > q.y) {
        std::swap(p, q);
        dir = -1;
      }
      edges.push_back({p.y, q.y, p.x, (q.x - p.x) / (q.y - p.y), dir});
    }
  }
  if (edges.empty() || opacity <= 0) return;
  // Clamps as float before converting, so coordinates far off the canvas cannot overflow int.
  auto clampTo = [](float v, int hi) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi))); };
  int by0 = clampTo(std::floor(minY), h_), by1 = clampTo(std::ceil(maxY), h_);
  int bx0 = clampTo(std::floor(minX), w_), bx1 = clampTo(std::ceil(maxX), w_);
  if (by0 >= by1 || bx0 >= bx1) return;
  // Sorted by upper end, so the scan below only has to move next forward.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

  // A span that ends on the right border writes to slot bx1, which can equal w_, one past the last
  // pixel.
  std::vector<float> cover(static_cast<size_t>(w_) + 2, 0.0f), diff(static_cast<size_t>(w_) + 2, 0.0f);
  std::vector<size_t> active;
  std::vector<std::pair<float, int>> xs;
  size_t next = 0;
  const float weight = 1.0f / kSubLines;
  const float left = static_cast<float>(bx0), right = static_cast<float>(bx1);
  // Adds one sub-scanline span in constant time. For 2.25 to 5.5, cover gets 0.75 of the weight at
  // 2 and 0.5 at 5, while diff goes up at 3 and down at 5, so its running sum fills pixels 3 and
  // 4.
  auto addSpan = [&](float xa, float xb) {
    xa = std::max(xa, left);
    xb = std::min(xb, right);
    if (xb <= xa) return;
    auto ia = static_cast<int>(xa), ib = static_cast<int>(xb);
    if (ia == ib) {
      cover[ia] += (xb - xa) * weight;
      return;
    }
    cover[ia] += (static_cast<float>(ia + 1) - xa) * weight;
    diff[ia + 1] += weight;
    diff[ib] -= weight;
    cover[ib] += (xb - static_cast<float>(ib)) * weight;
  };
  const bool solid = paint.IsSolid();
  const Color solidColor = paint.SolidColor();

  for (int py = by0; py < by1; ++py) {
    for (int s = 0; s < kSubLines; ++s) {
      // Samples at the middle of each sub-line: 0.125, 0.375, 0.625 and 0.875 into the row.
      float sy = static_cast<float>(py) + (static_cast<float>(s) + 0.5f) * weight;
      while (next < edges.size() && edges[next].y0 <= sy) active.push_back(next++);
      xs.clear();
      size_t keep = 0;
      for (size_t k = 0; k < active.size(); ++k) {
        const Edge& e = edges[active[k]];
        // An edge counts from y0 up to but not including y1, so a corner shared by two edges is
        // not crossed twice.
        if (e.y1 <= sy) continue;
        active[keep++] = active[k];
        xs.push_back({e.x0 + (sy - e.y0) * e.dxdy, e.dir});
      }
      active.resize(keep);
      if (xs.size() < 2) continue;
      std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      int wind = 0;
      float start = 0;
      // Walks the crossings from left to right and emits a span only where the rule switches
      // between outside and inside, so overlapping contours do not add coverage twice.
      for (const auto& [x, dir] : xs) {
        bool before = rule == FillRule::NonZero ? wind != 0 : (wind & 1) != 0;
        wind += dir;
        bool after = rule == FillRule::NonZero ? wind != 0 : (wind & 1) != 0;
        if (!before && after)
          start = x;
        else if (before && !after)
          addSpan(start, x);
      }
    }
    // The running sum of diff gives the fully covered part. Both arrays are zeroed on the way,
    // ready for the next row.
    float acc = 0;
    for (int px = bx0; px < bx1; ++px) {
      acc += diff[px];
      float c = cover[px] + acc;
      diff[px] = 0;
      cover[px] = 0;
      // Skips the small remainders that adding and subtracting floats can leave.
      if (c <= 1e-4f) continue;
      if (c > 1) c = 1;
      Color src = solid ? solidColor
                        : paint.At(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
      Blend1(px, py, src, c * opacity, blend);
    }
    // The loop stops short of these slots, so they are cleared here to keep the arrays zero
    // between rows.
    diff[bx1] = 0;
    cover[bx1] = 0;
    diff[bx1 + 1] = 0;
  }
}

void Canvas::FillRect(float x, float y, float w, float h, const Paint& p, Blend b) {
  Fill(Path().AddRect(x, y, w, h), p, b);
}
void Canvas::FillRoundRect(float x, float y, float w, float h, float r, const Paint& p, Blend b) {
  Fill(Path().AddRoundRect(x, y, w, h, r), p, b);
}
void Canvas::FillCircle(float cx, float cy, float r, const Paint& p, Blend b) {
  Fill(Path().AddCircle(cx, cy, r), p, b);
}
void Canvas::FillRing(float cx, float cy, float rOuter, float rInner, const Paint& p, Blend b) {
  Fill(Path().AddRing(cx, cy, rOuter, rInner), p, b);
}
void Canvas::FillSector(float cx, float cy, float rOuter, float rInner, float startDeg, float sweepDeg,
                        const Paint& p, Blend b) {
  Fill(Path().AddSector(cx, cy, rOuter, rInner, startDeg, sweepDeg), p, b);
}
void Canvas::FillPolygon(const std::vector<Point>& pts, const Paint& p, Blend b) {
  Fill(Path().AddPolygon(pts), p, b);
}
void Canvas::StrokePolyline(const std::vector<Point>& pts, float width, bool closed, const Paint& p, Blend b) {
  Fill(Path().AddStroke(pts, width, closed), p, b);
}
void Canvas::StrokeRect(float x, float y, float w, float h, float width, const Paint& p, Blend b) {
  Fill(Path().AddRectFrame(x, y, w, h, width), p, b);
}

void Canvas::FillNoise(const NoiseSpec& spec, Color a, Color b, int x0, int y0, int w, int h) {
  // A width or height that is not positive selects the whole canvas.
  if (w <= 0 || h <= 0) {
    x0 = y0 = 0;
    w = w_;
    h = h_;
  }
  NoiseImage noise(spec, w, h, x0, y0);
  // The noise is sampled at canvas coordinates, so neighbouring rectangles with the same spec join
  // without a seam; only the lookup is relative to the corner.
  ShadeRect(x0, y0, w, h, [&](int x, int y) { return Mix(a, b, noise.At(x - x0, y - y0)); });
}

// ---------------------------------------------------------------- text

TextExtent Canvas::MeasureText(const std::string& utf8, const TextStyle& style) {
  FT_Face face = FaceFor(style);
  std::vector<GlyphPos> glyphs;
  TextExtent e;
  e.width = LayOut(face, utf8, style.tracking, glyphs);
  // Takes off the tracking after the last glyph: three glyphs with tracking 2 keep 4, not 6.
  if (!glyphs.empty()) e.width -= style.tracking;
  e.ascent = static_cast<float>(face->size->metrics.ascender) / 64;
  // FreeType gives the descender as a negative number below the baseline; here it becomes a
  // positive distance.
  e.descent = -static_cast<float>(face->size->metrics.descender) / 64;
  return e;
}

void Canvas::Text(const std::string& utf8, float x, float y, const TextStyle& style, const Paint& paint,
                  Blend blend) {
  FT_Face face = FaceFor(style);
  std::vector<GlyphPos> glyphs;
  float width = LayOut(face, utf8, style.tracking, glyphs);
  if (!glyphs.empty()) width -= style.tracking;
  float ascent = static_cast<float>(face->size->metrics.ascender) / 64;
  float descent = -static_cast<float>(face->size->metrics.descender) / 64;
  // Line start relative to the anchor, in the text's own frame (v pointing down).
  float ou = style.align == Align::Left ? 0 : style.align == Align::Centre ? -width / 2 : -width;
  // Distance from the anchor down to the baseline. With ascent 10 and descent 2, Top gives 10,
  // Middle 4 and Bottom -2.
  float ov = style.valign == VAlign::Top      ? ascent
             : style.valign == VAlign::Middle ? (ascent - descent) / 2
             : style.valign == VAlign::Bottom ? -descent
                                              : 0;
  // Text frame (u along the line, v down) to canvas, and the outline turn (FreeType's y is up).
  FT_Matrix turn{0x10000, 0, 0, 0x10000};
  // Ccw90 makes the line run up the canvas and Cw90 down it. The turn matrix below must match, or
  // glyphs would stand across their line.
  auto toCanvas = [&](float u, float v) -> Point {
    switch (style.rotation) {
      case TextRotation::Ccw90:
        return {x + v, y - u};
      case TextRotation::Cw90:
        return {x - v, y + u};
      default:
        return {x + u, y + v};
    }
  };
  // Entries are 16.16, so 0x10000 is 1.
  if (style.rotation == TextRotation::Ccw90) turn = {0, -0x10000, 0x10000, 0};
  if (style.rotation == TextRotation::Cw90) turn = {0, 0x10000, -0x10000, 0};

  for (const GlyphPos& g : glyphs) {
    // The face's slot holds one glyph at a time and was used up by LayOut, so each glyph is loaded
    // again.
    if (FT_Load_Glyph(face, g.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    Point o = toCanvas(ou + g.x, ov);
    // Splits the origin into whole pixels, added to the bitmap's position, and a fraction applied
    // to the outline so spacing is kept below a pixel. For 10.3 that is 10 and 19/64; the fraction
    // of y is negated because the outline's y points up.
    float ix = std::floor(o.x), iy = std::floor(o.y);
    FT_Outline_Transform(&slot->outline, &turn);
    FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround((o.x - ix) * 64)),
                         -static_cast<FT_Pos>(std::lround((o.y - iy) * 64)));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) continue;
    const FT_Bitmap& bm = slot->bitmap;
    int left = static_cast<int>(ix) + slot->bitmap_left;
    int top = static_cast<int>(iy) - slot->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      int py = top + static_cast<int>(r);
      if (py < 0 || py >= h_) continue;
      // Rows are pitch bytes apart, which can differ from the width.
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      for (unsigned c = 0; c < bm.width; ++c) {
        int px = left + static_cast<int>(c);
        if (px < 0 || px >= w_ || row[c] == 0) continue;
        Color src = paint.IsSolid() ? paint.SolidColor()
                                    : paint.At(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
        Blend1(px, py, src, row[c] * (1.0f / 255), blend);
      }
    }
  }
}

// ---------------------------------------------------------------- blurs and masks

namespace {

// Box blur of n premultiplied samples read through index(i); writes through store(i, value).
template <class Read, class Write>
void BoxLine(int n, int radius, bool wrap, Read read, Write write, std::vector<Premul>& line,
             std::vector<Premul>& out) {
  line.resize(n);
  out.resize(n);
  // Reads the whole line before anything is written, so the blur can store into the pixels it came
  // from.
  for (int i = 0; i < n; ++i) line[i] = ToPremul(read(i));
  auto at = [&](int i) -> const Premul& {
    if (wrap) {
      // The remainder of a negative number is negative, so a length is added: with n = 8, -1
      // becomes 7.
      i %= n;
      if (i < 0) i += n;
    } else {
      i = std::clamp(i, 0, n - 1);
    }
    return line[i];
  };
  // Starts with the full window around sample 0, 2 * radius + 1 samples with the edge rule
  // applied.
  Premul sum;
  for (int k = -radius; k <= radius; ++k) {
    const Premul& p = at(k);
    sum.r += p.r;
    sum.g += p.g;
    sum.b += p.b;
    sum.a += p.a;
  }
  float inv = 1.0f / static_cast<float>(2 * radius + 1);
  for (int i = 0; i < n; ++i) {
    out[i] = {sum.r * inv, sum.g * inv, sum.b * inv, sum.a * inv};
    // Slides the window by one sample, so the cost does not grow with the radius. With radius 2,
    // going from 5 to 6 adds sample 8 and drops sample 3.
    const Premul& add = at(i + radius + 1);
    const Premul& sub = at(i - radius);
    sum.r += add.r - sub.r;
    sum.g += add.g - sub.g;
    sum.b += add.b - sub.b;
    sum.a += add.a - sub.a;
  }
  for (int i = 0; i < n; ++i) write(i, FromPremul(out[i]));
}

}  // namespace

// Blurs each row by itself; together with BlurY it makes a two-dimensional box. The two buffers
// are kept across rows to save allocations.
void Canvas::BlurX(int radius, bool wrap) {
  if (radius <= 0 || w_ == 0) return;
  std::vector<Premul> line, out;
  for (int y = 0; y < h_; ++y)
    BoxLine(
        w_, radius, wrap, [&](int i) { return Get(i, y); }, [&](int i, Color c) { Set(i, y, c); }, line, out);
}

void Canvas::BlurY(int radius, bool wrap) {
  if (radius <= 0 || h_ == 0) return;
  std::vector<Premul> line, out;
  for (int x = 0; x < w_; ++x)
    BoxLine(
        h_, radius, wrap, [&](int i) { return Get(x, i); }, [&](int i, Color c) { Set(x, i, c); }, line, out);
}

// Averages each pixel with samples along an arc about (cx, cy), so the smear grows with distance
// from the centre. Fewer than two samples would divide by zero in the angle step.
void Canvas::AngularBlur(float cx, float cy, float degrees, int samples) {
  if (samples < 2 || degrees == 0 || w_ == 0 || h_ == 0) return;
  // Samples come from a copy, because pixels are overwritten while later ones still need their old
  // values.
  std::vector<Premul> src(px_.size());
  for (size_t i = 0; i < px_.size(); ++i) src[i] = ToPremul(px_[i]);
  auto sample = [&](float x, float y) {
    // Shifts pixel centres onto whole numbers: x = 3.5 becomes 3 with weight 0 for its neighbour,
    // which returns pixel 3 unchanged.
    x -= 0.5f;
    y -= 0.5f;
    // Limits far points before the conversion to int; the index clamps below then repeat the
    // border pixels.
    x = std::clamp(x, -1.0f, static_cast<float>(w_));
    y = std::clamp(y, -1.0f, static_cast<float>(h_));
    float fx = std::floor(x), fy = std::floor(y);
    float u = x - fx, v = y - fy;
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy), x1 = x0 + 1, y1 = y0 + 1;
    if (x0 < 0 || y0 < 0 || x1 >= w_ || y1 >= h_) {
      x0 = std::clamp(x0, 0, w_ - 1);
      x1 = std::clamp(x1, 0, w_ - 1);
      y0 = std::clamp(y0, 0, h_ - 1);
      y1 = std::clamp(y1, 0, h_ - 1);
    }
    const Premul* row0 = &src[static_cast<size_t>(y0) * w_];
    const Premul* row1 = &src[static_cast<size_t>(y1) * w_];
    const Premul& a = row0[x0];
    const Premul& b = row0[x1];
    const Premul& c = row1[x0];
    const Premul& d = row1[x1];
    float wa = (1 - u) * (1 - v), wb = u * (1 - v), wc = (1 - u) * v, wd = u * v;
    return Premul{a.r * wa + b.r * wb + c.r * wc + d.r * wd, a.g * wa + b.g * wb + c.g * wc + d.g * wd,
                  a.b * wa + b.b * wb + c.b * wc + d.b * wd, a.a * wa + b.a * wb + c.a * wc + d.a * wd};
  };
  std::vector<std::pair<float, float>> rot(samples);
  for (int k = 0; k < samples; ++k) {
    // Spreads the angles evenly about zero: 10 degrees and 5 samples give -5, -2.5, 0, 2.5 and 5,
    // so the picture does not drift round.
    float a = (-degrees / 2 + degrees * static_cast<float>(k) / static_cast<float>(samples - 1)) * kPi / 180;
    rot[k] = {std::cos(a), std::sin(a)};
  }
  float inv = 1.0f / static_cast<float>(samples);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      Premul sum;
      for (const auto& [cs, sn] : rot) {
        Premul p = sample(cx + dx * cs - dy * sn, cy + dx * sn + dy * cs);
        sum.r += p.r;
        sum.g += p.g;
        sum.b += p.b;
        sum.a += p.a;
      }
      px_[static_cast<size_t>(y) * w_ + x] = FromPremul({sum.r * inv, sum.g * inv, sum.b * inv, sum.a * inv});
    }
}

// Multiplies the alphas and leaves the colours alone. Adding 127 rounds the division, and a mask
// alpha of 255 changes nothing.
void Canvas::ApplyAlphaMask(const Canvas& mask) {
  if (mask.w_ != w_ || mask.h_ != h_) throw std::runtime_error("alpha mask of another size");
  for (size_t i = 0; i < px_.size(); ++i)
    px_[i].a = static_cast<uint8_t>((px_[i].a * mask.px_[i].a + 127) / 255);
}

void Canvas::Draw(const Canvas& src, int x, int y, float opacity) {
  // A negative offset starts inside the source: x = -3 begins at its column 3. These limits are
  // the clipping that Blend1 relies on.
  for (int j = std::max(0, -y); j < src.h_ && y + j < h_; ++j)
    for (int i = std::max(0, -x); i < src.w_ && x + i < w_; ++i) Blend1(x + i, y + j, src.Get(i, j), opacity, Blend::Over);
}

Canvas Canvas::HalfSize() const {
  // Halves round down but not below 1, so a width of 5 gives 2 and leaves the last column out.
  Canvas out(std::max(1, w_ / 2), std::max(1, h_ / 2));
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      Premul s;
      for (int k = 0; k < 4; ++k) {
        // The bits of k choose the column and row of the 2 by 2 block. The limits repeat the last
        // pixel when a side is only 1 long.
        int sx = std::min(w_ - 1, 2 * x + (k & 1)), sy = std::min(h_ - 1, 2 * y + (k >> 1));
        Premul p = ToPremul(Get(sx, sy));
        s.r += p.r;
        s.g += p.g;
        s.b += p.b;
        s.a += p.a;
      }
      out.Set(x, y, FromPremul({s.r / 4, s.g / 4, s.b / 4, s.a / 4}));
    }
  return out;
}

// Looks up the source pixel for each target pixel, with width and height exchanged. The top left
// comes from the source's top right when turning counter-clockwise and from its bottom left when
// turning clockwise.
Canvas Canvas::Rotated90(bool ccw) const {
  Canvas out(h_, w_);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) out.Set(x, y, ccw ? Get(w_ - 1 - y, x) : Get(y, h_ - 1 - x));
  return out;
}

}  // namespace dg
