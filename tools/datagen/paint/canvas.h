// The generator's picture canvas: an RGBA8 image (straight alpha) with anti-aliased
// shape filling, gradients, value noise, FreeType text, blurs and alpha masks. Every
// picture and texture of the demo data is painted with it.
//
// Coordinates are pixels, x to the right and y downwards; pixel (i, j) covers the square
// [i, i + 1) x [j, j + 1), so its centre is (i + 0.5, j + 0.5). Angles are degrees, 0
// pointing right (+x) and positive turning counter-clockwise as seen on the picture.
// Shapes are flattened to polygons and filled with 4 sub-scanlines per pixel row and
// exact horizontal coverage on each.
//
// A canvas is a plain value; separate canvases may be painted on separate threads.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dg {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};

// 0xRRGGBB with the given alpha.
constexpr Color Rgb(uint32_t rgb, uint8_t a = 255) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), a};
}
// 0xAARRGGBB, as a D3DCOLOR is written.
constexpr Color Argb(uint32_t argb) { return Rgb(argb & 0xFFFFFFu, static_cast<uint8_t>(argb >> 24)); }
constexpr Color kTransparent{0, 0, 0, 0};

// Straight interpolation of all four channels, t in 0..1.
Color Mix(Color a, Color b, float t);
Color WithAlpha(Color c, uint8_t a);
// Multiplies r, g, b by f (clamped), keeping alpha: f < 1 darkens, f > 1 lightens.
Color Shade(Color c, float f);

struct Point {
  float x = 0, y = 0;
};

// 2-D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Affine Translate(float dx, float dy);
  static Affine Scale(float sx, float sy);
  // Counter-clockwise as seen, about (cx, cy).
  static Affine Rotate(float degrees, float cx = 0, float cy = 0);
  // This map followed by next.
  Affine Then(const Affine& next) const;
  Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

// A set of closed contours. The Add* shapes all wind the same way and cut their holes
// with reversed contours, so under the non-zero rule overlapping shapes of one path
// unite and holes stay open.
class Path {
 public:
  using Contour = std::vector<Point>;

  // Free-hand contours: MoveTo starts one, LineTo and ArcTo extend it; contours are
  // always closed when filled. Their winding is kept as drawn.
  Path& MoveTo(float x, float y);
  Path& LineTo(float x, float y);
  // Appends points of an elliptic arc from startDeg over sweepDeg (positive counter-clockwise).
  Path& ArcTo(float cx, float cy, float rx, float ry, float startDeg, float sweepDeg);

  Path& AddRect(float x, float y, float w, float h);
  Path& AddRoundRect(float x, float y, float w, float h, float radius);
  Path& AddEllipse(float cx, float cy, float rx, float ry);
  Path& AddCircle(float cx, float cy, float r) { return AddEllipse(cx, cy, r, r); }
  // Circle of radius rOuter with a hole of radius rInner.
  Path& AddRing(float cx, float cy, float rOuter, float rInner);
  // Pie (rInner 0) or annular sector from startDeg over sweepDeg.
  Path& AddSector(float cx, float cy, float rOuter, float rInner, float startDeg, float sweepDeg);
  // Closed polygon; its winding is normalised like the other shapes.
  Path& AddPolygon(const std::vector<Point>& points);
  // A polyline of the given width with round joins and ends, as filled area.
  Path& AddStroke(const std::vector<Point>& points, float width, bool closed);
  // Frame of the given width inside the rectangle (outer edge on the rectangle).
  Path& AddRectFrame(float x, float y, float w, float h, float width);
  Path& AddPath(const Path& other);

  Path Transformed(const Affine& m) const;
  const std::vector<Contour>& Contours() const { return contours_; }
  bool Empty() const { return contours_.empty(); }

 private:
  Contour& Current();
  void AddNormalised(Contour c, bool hole);
  std::vector<Contour> contours_;
  bool open_ = false;
};

// What a fill puts down: one colour, or a linear or radial gradient of colour stops.
// Gradients pad beyond their ends and are evaluated at pixel centres.
class Paint {
 public:
  Paint() = default;
  Paint(Color c) : solid_(c) {}  // NOLINT: a colour is a paint
  static Paint Solid(Color c) { return Paint(c); }
  static Paint Linear(Point p0, Point p1, Color c0, Color c1);
  static Paint Radial(Point centre, float radius, Color c0, Color c1);
  // Adds a colour stop at t (0 = start, 1 = end).
  Paint& Stop(float t, Color c);

  bool IsSolid() const { return kind_ == Kind::Solid; }
  Color SolidColor() const { return solid_; }
  Color At(float x, float y) const;

 private:
  enum class Kind { Solid, Linear, Radial };
  void BuildTable();
  Kind kind_ = Kind::Solid;
  Color solid_{};
  Point p0_{}, p1_{};
  float radius_ = 1;
  std::vector<std::pair<float, Color>> stops_;
  std::vector<Color> table_;  // 1024 samples of the stops
};

enum class Blend {
  Over,     // source over destination
  Replace,  // destination becomes the source where covered (alpha included)
  Erase,    // destination alpha reduced by the source's alpha times coverage
};

enum class FillRule { NonZero, EvenOdd };

// Fractal value noise in 0..1: octaves of smoothly interpolated lattice values, the
// first with cells of cellX x cellY pixels, each further one half the size and
// `persistence` times the weight. Deterministic for a seed.
struct NoiseSpec {
  uint32_t seed = 1;
  float cellX = 32, cellY = 32;
  int octaves = 4;
  float persistence = 0.5f;
};
float ValueNoise(float x, float y, uint32_t seed);  // one octave, lattice spacing 1
float FractalNoise(float x, float y, const NoiseSpec& spec);

// FractalNoise at the pixel centres of a w x h rectangle whose top-left pixel is (x0, y0),
// computed in one pass (much faster than a call per pixel). At(x, y) is relative to it.
class NoiseImage {
 public:
  NoiseImage(const NoiseSpec& spec, int w, int h, int x0 = 0, int y0 = 0);
  float At(int x, int y) const { return v_[static_cast<size_t>(y) * w_ + x]; }
  int Width() const { return w_; }
  int Height() const { return h_; }

 private:
  int w_, h_;
  std::vector<float> v_;
};

enum class Align { Left, Centre, Right };
enum class VAlign { Top, Middle, Baseline, Bottom };
enum class TextRotation { None, Ccw90, Cw90 };

inline constexpr const char* kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kFontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kFontCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

struct TextStyle {
  std::string font = kFontSans;
  float size = 16;  // pixels per em
  Align align = Align::Left;
  VAlign valign = VAlign::Baseline;
  TextRotation rotation = TextRotation::None;
  float tracking = 0;  // extra pixels after every character
};

struct TextExtent {
  float width = 0;    // advance width of the whole text
  float ascent = 0;   // above the baseline, of the font
  float descent = 0;  // below the baseline (positive), of the font
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Color fill = kTransparent);

  int Width() const { return w_; }
  int Height() const { return h_; }
  // RGBA bytes, rows top to bottom, no padding.
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(px_.data()); }
  Color Get(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  void Set(int x, int y, Color c) { px_[static_cast<size_t>(y) * w_ + x] = c; }
  bool Opaque() const;  // every alpha is 255

  void Clear(Color c);
  void Fill(const Path& path, const Paint& paint, Blend blend = Blend::Over, float opacity = 1,
            FillRule rule = FillRule::NonZero);

  // Shorthands for one shape.
  void FillRect(float x, float y, float w, float h, const Paint& p, Blend b = Blend::Over);
  void FillRoundRect(float x, float y, float w, float h, float r, const Paint& p, Blend b = Blend::Over);
  void FillCircle(float cx, float cy, float r, const Paint& p, Blend b = Blend::Over);
  void FillRing(float cx, float cy, float rOuter, float rInner, const Paint& p, Blend b = Blend::Over);
  void FillSector(float cx, float cy, float rOuter, float rInner, float startDeg, float sweepDeg,
                  const Paint& p, Blend b = Blend::Over);
  void FillPolygon(const std::vector<Point>& pts, const Paint& p, Blend b = Blend::Over);
  void StrokePolyline(const std::vector<Point>& pts, float width, bool closed, const Paint& p,
                      Blend b = Blend::Over);
  void StrokeRect(float x, float y, float w, float h, float width, const Paint& p, Blend b = Blend::Over);

  // Composites f(x, y) -> Color over every pixel of the clipped rectangle.
  template <class F>
  void ShadeRect(int x0, int y0, int w, int h, F f, Blend b = Blend::Over);
  // Mixes colours a and b by fractal noise over the rectangle (w or h <= 0: whole canvas).
  void FillNoise(const NoiseSpec& spec, Color a, Color b, int x0 = 0, int y0 = 0, int w = 0, int h = 0);

  // Text (UTF-8) placed at the anchor (x, y) by the style's alignment, rotated about the anchor.
  void Text(const std::string& utf8, float x, float y, const TextStyle& style, const Paint& paint,
            Blend blend = Blend::Over);
  static TextExtent MeasureText(const std::string& utf8, const TextStyle& style);

  // Box blurs along one axis with the given radius (window 2r + 1), in premultiplied
  // colour; wrap reads across the edges (bands that wrap around a cylinder).
  void BlurX(int radius, bool wrap);
  void BlurY(int radius, bool wrap);
  // Blur along circles about (cx, cy) spanning `degrees` in total, `samples` taps.
  void AngularBlur(float cx, float cy, float degrees, int samples);

  // Multiplies every alpha by the mask's alpha (same size).
  void ApplyAlphaMask(const Canvas& mask);
  // Composites src with its top-left corner at (x, y).
  void Draw(const Canvas& src, int x, int y, float opacity = 1);
  // Half width and height, each pixel the premultiplied mean of a 2 x 2 block.
  Canvas HalfSize() const;
  // The picture turned by 90 degrees.
  Canvas Rotated90(bool counterClockwise) const;

  // Composites one colour at pixel (x, y) with the given coverage (0..1).
  void Blend1(int x, int y, Color src, float coverage, Blend b);

 private:
  int w_ = 0, h_ = 0;
  std::vector<Color> px_;
};

template <class F>
void Canvas::ShadeRect(int x0, int y0, int w, int h, F f, Blend b) {
  int x1 = x0 + w, y1 = y0 + h;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > w_) x1 = w_;
  if (y1 > h_) y1 = h_;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Blend1(x, y, f(x, y), 1.0f, b);
}

}  // namespace dg
