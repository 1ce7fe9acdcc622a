// The generator's picture canvas, its PNG output and the shared start-up pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>


#include "datagen/paint/canvas.h"
#include "datagen/datagen.h"
#include "datagen/pictures/gen_graphics_shared.h"
#include "datagen/paint/png_writer.h"
#include "support/temp_tree.h"

using namespace dg;

namespace {

// Pins down the drawing code pixel by pixel: a shape, text, blur or blend goes onto a small canvas
// and single pixels, alpha totals or ink bounds are compared with values worked out by hand.
// Opaque white on an empty canvas is the usual ink, because a pixel's alpha then equals its
// coverage, which AlphaSum and InkBox measure. PNG bytes are checked by decoding them with
// SDL_image, and the shared pictures by sampling them and by reading the manifest written for
// them.
constexpr Color kWhite = Rgb(0xFFFFFF);

// Dividing by 255 turns alpha into whole pixels: a fully covered pixel adds 1 and one of alpha 128
// about 0.5, so a white shape on an empty canvas sums to its area.
double AlphaSum(const Canvas& c) {
  double s = 0;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) s += c.Get(x, y).a;
  return s / 255.0;
}

// The bounds start inside out, so the first ink pixel sets all four and an untouched box still has
// x1 at -1, which Empty tests. Being inclusive, a box from 50 to 59 is 10 pixels wide.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive ink bounds
  bool Empty() const { return x1 < 0; }
};

// A pixel counts as ink when its alpha is above the threshold. The default of 40 skips faint
// antialiased fringes; 128 leaves out pixels that are half covered or less.
Box InkBox(const Canvas& c, uint8_t threshold = 40) {
  Box b;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Get(x, y).a > threshold) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

void ExpectColor(Color got, Color want, int tol, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
  EXPECT_NEAR(got.a, want.a, tol) << what;
}

// Decodes PNG bytes with the game's image library into RGBA pixels.
struct Decoded {
  // Both stay 0 when decoding fails, so a caller must check the size before it indexes px.
  int w = 0, h = 0;
  std::vector<Color> px;
};
Decoded DecodePng(const Bytes& png) {
  Decoded d;
  // The stream reads png's own memory, so the bytes must live until the load returns. The final 1
  // hands the stream to SDL_image, which closes it whether or not the load succeeds.
  SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
  if (!s) return d;
  // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as r,
  // g, b, a, the order the row loop reads.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return d;
  d.w = rgba->w;
  d.h = rgba->h;
  for (int y = 0; y < d.h; ++y) {
    // Rows are stepped by pitch, since a surface may pad its rows beyond 4 * w bytes.
    auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
    for (int x = 0; x < d.w; ++x) d.px.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
  }
  SDL_FreeSurface(rgba);
  return d;
}

}  // namespace

// ---------------------------------------------------------------- shapes

TEST(CanvasShapes, CoveredAreaMatchesTheGeometry) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    const char* name;
    Path path;
    FillRule rule;
    double area;
  };
  // Expected areas come from plain geometry. The stroke is 100 * 6 plus two round ends that make
  // one circle of radius 3, so 600 + 9 pi. The two 40 x 40 squares share 20 x 20: united they
  // cover 3200 - 400 = 2800, while even-odd also drops the shared part itself and leaves 2400. The
  // circle centred on the canvas corner keeps one quarter.
  std::vector<Case> cases = {
      {"rect", Path().AddRect(10.3f, 20.7f, 50.5f, 30.25f), FillRule::NonZero, 50.5 * 30.25},
      {"circle", Path().AddCircle(100, 100, 40), FillRule::NonZero, kPi * 1600},
      {"ring", Path().AddRing(100, 100, 40, 25), FillRule::NonZero, kPi * (1600 - 625)},
      {"pie quarter", Path().AddSector(100, 100, 40, 0, 30, 90), FillRule::NonZero, kPi * 1600 / 4},
      {"annular sector", Path().AddSector(100, 100, 40, 20, -60, 120), FillRule::NonZero, kPi * 1200 / 3},
      {"round rect", Path().AddRoundRect(20, 30, 80, 50, 10), FillRule::NonZero, 4000 - (4 - kPi) * 100},
      {"triangle", Path().AddPolygon({{10, 10}, {90, 10}, {50, 80}}), FillRule::NonZero, 2800},
      {"stroke", Path().AddStroke({{20, 100}, {120, 100}}, 6, false), FillRule::NonZero, 600 + kPi * 9},
      {"frame", Path().AddRectFrame(50, 50, 100, 60, 5), FillRule::NonZero, 6000 - 90 * 50},
      {"union", Path().AddRect(0, 0, 40, 40).AddRect(20, 20, 40, 40), FillRule::NonZero, 2800},
      // The polygon is given the other way round; it still unites with the rectangle.
      {"union reversed polygon",
       Path().AddRect(0, 0, 40, 40).AddPolygon({{20, 20}, {20, 60}, {60, 60}, {60, 20}}), FillRule::NonZero, 2800},
      {"even-odd", Path().AddRect(0, 0, 40, 40).AddRect(20, 20, 40, 40), FillRule::EvenOdd, 2400},
      {"clipped circle", Path().AddCircle(0, 0, 20), FillRule::NonZero, kPi * 400 / 4},
  };
  for (auto& c : cases) {
    Canvas canvas(200, 200);
    canvas.Fill(c.path, kWhite, Blend::Over, 1, c.rule);
    // Half a percent plus two pixels allows for antialiasing: the first rectangle, 1527.6 in area,
    // may be off by about 9.6.
    EXPECT_NEAR(AlphaSum(canvas), c.area, c.area * 0.005 + 2) << c.name;
  }
}

TEST(CanvasShapes, EdgesAreExactOnPixelBoundariesAndBlendedBetween) {
  Canvas c(40, 40, Rgb(0x000000));
  // Position 10 and size 20 span 10 to 30, so pixels 10 to 29 are filled and 9 and 30 keep the
  // background.
  c.FillRect(10, 10, 20, 20, kWhite);
  EXPECT_EQ(c.Get(10, 10), kWhite);
  EXPECT_EQ(c.Get(29, 29), kWhite);
  EXPECT_EQ(c.Get(9, 10), Rgb(0x000000));
  EXPECT_EQ(c.Get(30, 29), Rgb(0x000000));
  EXPECT_EQ(c.Get(10, 30), Rgb(0x000000));

  Canvas h(20, 4);
  // The span runs from 5.5 to 10.5: pixels 5 and 10 are half covered, 6 to 9 are full and 11 is
  // untouched.
  h.FillRect(5.5f, 0, 5, 4, kWhite);
  EXPECT_NEAR(h.Get(5, 1).a, 128, 1);
  EXPECT_EQ(h.Get(6, 1).a, 255);
  EXPECT_NEAR(h.Get(10, 1).a, 128, 1);
  EXPECT_EQ(h.Get(11, 1).a, 0);
  EXPECT_EQ(h.Get(5, 1).r, 255) << "colour of a partly covered pixel stays the fill's";
}

TEST(CanvasShapes, HolesStayOpenAndBadCoordinatesPaintNothing) {
  Canvas c(100, 100);
  c.FillRing(50, 50, 40, 20, kWhite);
  EXPECT_EQ(c.Get(50, 50).a, 0);
  EXPECT_EQ(c.Get(50, 20).a, 255);
  c.StrokeRect(0, 0, 100, 100, 4, kWhite);
  EXPECT_EQ(c.Get(1, 50).a, 255);
  // Column 6 lies past the 4 wide border and still outside the ring, whose outer edge is at x =
  // 10, so ink here would mean the border is too thick or filled in.
  EXPECT_EQ(c.Get(6, 50).a, 0);

  Canvas d(10, 10);
  // One NaN corner must drop the whole polygon, not just that corner. The circle and the
  // rectangle, which ends at -30, lie off the canvas, so the sum has to be exactly 0.
  d.FillPolygon({{0, 0}, {NAN, 5}, {9, 9}}, kWhite);
  d.FillCircle(1e9f, 1e9f, 5, kWhite);
  d.FillRect(-50, -50, 20, 20, kWhite);
  EXPECT_EQ(AlphaSum(d), 0);
}

TEST(CanvasShapes, TransformedPathsAndRotations) {
  // A rectangle turned 90 degrees counter-clockwise about its corner points upwards.
  Canvas c(100, 100);
  // With y running down, the rectangle x 50..80, y 50..60 turns to x 50..60, y 20..50, which gives
  // the inclusive bounds below.
  c.Fill(Path().AddRect(50, 50, 30, 10).Transformed(Affine::Rotate(90, 50, 50)), kWhite);
  Box b = InkBox(c, 128);
  EXPECT_EQ(b.x0, 50);
  EXPECT_EQ(b.x1, 59);
  EXPECT_EQ(b.y0, 20);
  EXPECT_EQ(b.y1, 49);

  Canvas p(3, 2);
  p.Set(2, 0, Rgb(0xFF0000));  // top right
  p.Set(0, 0, Rgb(0x00FF00));  // top left
  // A 3 x 2 picture becomes 2 x 3. Counter-clockwise, the top right corner goes to the top left
  // and the top left to the bottom left; clockwise, they go to the bottom right and the top right.
  Canvas ccw = p.Rotated90(true);
  ASSERT_EQ(ccw.Width(), 2);
  ASSERT_EQ(ccw.Height(), 3);
  EXPECT_EQ(ccw.Get(0, 0), Rgb(0xFF0000));
  EXPECT_EQ(ccw.Get(0, 2), Rgb(0x00FF00));
  Canvas cw = p.Rotated90(false);
  EXPECT_EQ(cw.Get(1, 0), Rgb(0x00FF00));
  EXPECT_EQ(cw.Get(1, 2), Rgb(0xFF0000));
}

// ---------------------------------------------------------------- blending and paints

TEST(CanvasBlend, ModesTable) {
  struct Case {
    const char* name;
    Color dst, src;
    Blend blend;
    float coverage;
    Color want;
  };
  // Colours are stored unpremultiplied, so painting on a transparent pixel takes the source colour
  // at full strength and puts the strength into alpha. Erase leaves the colour alone and scales
  // alpha by what the source lets through: 255 * (1 - 128 / 255) = 127.
  const Case cases[] = {
      {"over opaque", Rgb(0x0000FF), Rgb(0xFF0000, 128), Blend::Over, 1, {128, 0, 127, 255}},
      {"over transparent keeps colour", kTransparent, Rgb(0xFF0000, 128), Blend::Over, 1, {255, 0, 0, 128}},
      {"over half covered", Rgb(0x000000), kWhite, Blend::Over, 0.5f, {128, 128, 128, 255}},
      {"replace", Rgb(0xFF0000), Rgb(0x00FF00, 64), Blend::Replace, 1, {0, 255, 0, 64}},
      {"replace half covered", Rgb(0xFF0000, 0), Rgb(0x00FF00), Blend::Replace, 0.5f, {0, 255, 0, 128}},
      {"erase", Rgb(0x123456), kWhite, Blend::Erase, 1, {0x12, 0x34, 0x56, 0}},
      {"erase by half alpha", Rgb(0x123456), Rgb(0, 128), Blend::Erase, 1, {0x12, 0x34, 0x56, 127}},
  };
  for (const auto& c : cases) {
    Canvas canvas(1, 1, c.dst);
    canvas.Blend1(0, 0, c.src, c.coverage, c.blend);
    ExpectColor(canvas.Get(0, 0), c.want, 1, c.name);
  }
}

TEST(CanvasPaint, GradientsInterpolateAndPad) {
  Canvas c(200, 1);
  c.FillRect(0, 0, 200, 1, Paint::Linear({0, 0}, {100, 0}, Rgb(0x000000), kWhite));
  EXPECT_LE(c.Get(0, 0).r, 2);
  EXPECT_NEAR(c.Get(50, 0).r, 128, 2);
  EXPECT_GE(c.Get(99, 0).r, 253);
  // The gradient ends at x = 100; beyond it the end colour goes on.
  EXPECT_EQ(c.Get(150, 0).r, 255);

  Paint stops = Paint::Linear({0, 0}, {100, 0}, Rgb(0x000000), kWhite);
  // The added stop splits the ramp while the ends stay: 25 is half way from black to red, 75 half
  // way from red to white.
  stops.Stop(0.5f, Rgb(0xFF0000));
  EXPECT_EQ(stops.At(50, 0), Rgb(0xFF0000));
  EXPECT_NEAR(stops.At(25, 0).r, 128, 2);
  EXPECT_NEAR(stops.At(75, 0).g, 128, 2);

  Paint radial = Paint::Radial({50, 50}, 20, Rgb(0xFF0000), Rgb(0x0000FF));
  EXPECT_EQ(radial.At(50, 50), Rgb(0xFF0000));
  // This point is 40 from the centre, twice the radius, so it takes the outer colour; (60, 50) is
  // at 10 of 20, an even mix.
  EXPECT_EQ(radial.At(90, 50), Rgb(0x0000FF));
  ExpectColor(radial.At(60, 50), {128, 0, 127, 255}, 2, "half way");

  // A fade to transparent keeps its colour instead of darkening.
  Paint fade = Paint::Linear({0, 0}, {10, 0}, Rgb(0xFF0000), Rgb(0x000000, 0));
  Color mid = fade.At(5, 0);
  // The transparent end is black, so mixing the channels independently would give a red of about
  // 128 here.
  EXPECT_EQ(mid.r, 255);
  EXPECT_NEAR(mid.a, 128, 2);
}

TEST(CanvasNoise, DeterministicSmoothAndMatchesThePointForm) {
  NoiseSpec spec{7, 16, 8, 4, 0.5f};
  NoiseImage img(spec, 64, 48, 10, 20);
  float lo = 1, hi = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      float v = img.At(x, y);
      // An image pixel holds the noise at its centre, shifted by the image's origin: pixel (0, 0)
      // equals the point (10.5, 20.5).
      ASSERT_NEAR(v, FractalNoise(10 + x + 0.5f, 20 + y + 0.5f, spec), 1e-5f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      if (x > 0) {
        EXPECT_LT(std::fabs(v - img.At(x - 1, y)), 0.25f);
      }
    }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // A flat image would pass the range and neighbour checks above, so a minimum spread is demanded
  // too.
  EXPECT_GT(hi - lo, 0.3f) << "noise has contrast";
  NoiseSpec other = spec;
  other.seed = 8;
  EXPECT_NE(FractalNoise(3.5f, 4.5f, spec), FractalNoise(3.5f, 4.5f, other));

  Canvas a(32, 32), b(32, 32);
  a.FillNoise(spec, Rgb(0), kWhite);
  b.FillNoise(spec, Rgb(0), kWhite);
  EXPECT_EQ(std::memcmp(a.Data(), b.Data(), 32 * 32 * 4), 0);
}

// ---------------------------------------------------------------- text

TEST(CanvasText, AlignmentPlacesTheInkAroundTheAnchor) {
  TextStyle st;
  st.size = 24;
  const std::string text = "HELLO";
  TextExtent e = Canvas::MeasureText(text, st);
  // The width must exceed 40 so that the three alignments start more than 20 pixels apart, well
  // beyond the tolerances below.
  ASSERT_GT(e.width, 40);
  struct Case {
    Align align;
    float left;  // expected ink start relative to the anchor
  };
  for (Case c : {Case{Align::Left, 0}, Case{Align::Centre, -e.width / 2}, Case{Align::Right, -e.width}}) {
    st.align = c.align;
    Canvas canvas(300, 100);
    canvas.Text(text, 150, 60, st, kWhite);
    Box b = InkBox(canvas);
    ASSERT_FALSE(b.Empty());
    EXPECT_NEAR(b.x0, 150 + c.left, 3) << static_cast<int>(c.align);
    EXPECT_NEAR(b.x1, 150 + c.left + e.width, 4) << static_cast<int>(c.align);
    EXPECT_LE(b.y1, 60) << "capitals sit on the baseline";
    // 0.73 * 24 is about 17.5, so the capitals should start near y = 42.5.
    EXPECT_NEAR(b.y0, 60 - 0.73 * 24, 2) << "cap height";
  }
  st.align = Align::Left;
  st.valign = VAlign::Top;
  Canvas top(300, 100);
  top.Text(text, 10, 10, st, kWhite);
  // With Top, y is the upper limit of the text instead of its baseline, so no ink may rise above
  // 10.
  EXPECT_GE(InkBox(top).y0, 10);
}

TEST(CanvasText, QuarterTurnsRunUpOrDownFromTheAnchor) {
  TextStyle st;
  st.size = 24;
  const std::string text = "HELLO";
  TextExtent e = Canvas::MeasureText(text, st);
  Canvas flat(300, 300);
  flat.Text(text, 150, 150, st, kWhite);
  Box f = InkBox(flat);

  st.rotation = TextRotation::Ccw90;
  Canvas ccw(300, 300);
  ccw.Text(text, 150, 150, st, kWhite);
  Box a = InkBox(ccw);
  // Reads bottom to top: the line runs up from the anchor, the letters stand left of it.
  EXPECT_NEAR(a.y1, 150, 3);
  EXPECT_NEAR(a.y0, 150 - e.width, 4);
  EXPECT_LE(a.x1, 151);
  // A quarter turn must neither resample nor clip the glyphs: the ink's width now equals the
  // height of the flat line exactly.
  EXPECT_EQ(a.x1 - a.x0, f.y1 - f.y0);

  st.rotation = TextRotation::Cw90;
  Canvas cw(300, 300);
  cw.Text(text, 150, 150, st, kWhite);
  Box b = InkBox(cw);
  EXPECT_NEAR(b.y0, 150, 3);
  EXPECT_NEAR(b.y1, 150 + e.width, 4);
  EXPECT_GE(b.x0, 149);
  EXPECT_EQ(b.x1 - b.x0, f.y1 - f.y0);
}

TEST(CanvasText, MeasureScalesWithSizeAndTrackingAndBadFontsThrow) {
  TextStyle st;
  st.size = 20;
  float w20 = Canvas::MeasureText("SLOT 777", st).width;
  st.size = 40;
  EXPECT_NEAR(Canvas::MeasureText("SLOT 777", st).width, 2 * w20, w20 * 0.01);
  st.tracking = 3;
  // Eight characters have seven gaps, so a tracking of 3 adds 21; nothing is added after the last
  // one.
  EXPECT_NEAR(Canvas::MeasureText("SLOT 777", st).width, 2 * w20 + 7 * 3, w20 * 0.01);
  EXPECT_EQ(Canvas::MeasureText("", st).width, 0);
  // Umlauts come in as UTF-8 and have glyphs.
  Canvas c(100, 60);
  st.tracking = 0;
  c.Text("\xC3\x84", 10, 50, st, kWhite);
  EXPECT_FALSE(InkBox(c).Empty());

  st.font = "/nonexistent/font.ttf";
  EXPECT_THROW(Canvas::MeasureText("X", st), std::runtime_error);
}

// ---------------------------------------------------------------- blurs, masks, layers

TEST(CanvasBlur, BoxBlurWrapsOrClampsAndKeepsColour) {
  Canvas c(20, 3);
  for (int y = 0; y < 3; ++y) c.Set(0, y, Rgb(0xFF0000));
  Canvas wrap = c;
  // Radius 2 averages five pixels, so the single column leaves 255 / 5 = 51 in each. Wrapping
  // carries it over the left edge to 18 and 19.
  wrap.BlurX(2, true);
  for (int x : {18, 19, 0, 1, 2}) {
    EXPECT_NEAR(wrap.Get(x, 1).a, 51, 1) << x;
    EXPECT_EQ(wrap.Get(x, 1).r, 255) << "premultiplied blur keeps the colour at " << x;
  }
  EXPECT_EQ(wrap.Get(3, 1).a, 0);
  EXPECT_EQ(wrap.Get(17, 1).a, 0);

  Canvas clamp = c;
  clamp.BlurX(2, false);
  EXPECT_EQ(clamp.Get(19, 1).a, 0);
  // Counting pixels beyond the edge as empty would give 51 in all three columns; the clamped blur
  // has to fall off from the edge inwards.
  EXPECT_GT(clamp.Get(0, 1).a, clamp.Get(1, 1).a);
  EXPECT_GT(clamp.Get(1, 1).a, clamp.Get(2, 1).a);

  Canvas v(3, 20);
  v.Set(1, 10, kWhite);
  v.BlurY(1, false);
  // Radius 1 averages three pixels: 255 / 3 = 85.
  EXPECT_NEAR(v.Get(1, 9).a, 85, 1);
  EXPECT_NEAR(v.Get(1, 11).a, 85, 1);
  EXPECT_EQ(v.Get(0, 10).a, 0);
}

TEST(CanvasBlur, AngularBlurSpreadsAlongTheCircleOnly) {
  Canvas c(200, 200);
  c.FillCircle(150, 100, 3, kWhite);  // radius 50 at angle 0 about (100, 100)
  c.AngularBlur(100, 100, 40, 41);
  auto at = [&](float deg, float r) {
    float a = deg * 3.14159265f / 180;
    // The sine is subtracted because y runs down, so positive angles go counter-clockwise on
    // screen.
    return c.Get(static_cast<int>(100 + r * std::cos(a)), static_cast<int>(100 - r * std::sin(a))).a;
  };
  EXPECT_GT(at(15, 50), 0);
  EXPECT_GT(at(-15, 50), 0);
  EXPECT_EQ(at(30, 50), 0);
  // The spot reaches from radius 47 to 53, so ink at 40 or 60 would mean the blur also spreads
  // outwards or inwards.
  EXPECT_EQ(at(0, 40), 0);
  EXPECT_EQ(at(0, 60), 0);
}

TEST(CanvasLayers, MaskHalfSizeAndDrawClip) {
  Canvas c(4, 2, Rgb(0x00FF00));
  Canvas mask(4, 2);
  mask.Set(1, 0, Rgb(0, 128));
  mask.Set(2, 0, Rgb(0, 255));
  // The mask's colour plays no part; its alpha scales the canvas's, so 0 clears a pixel, 128 gives
  // 128 and 255 leaves it unchanged.
  c.ApplyAlphaMask(mask);
  EXPECT_EQ(c.Get(0, 0).a, 0);
  EXPECT_EQ(c.Get(1, 0).a, 128);
  EXPECT_EQ(c.Get(2, 0), Rgb(0x00FF00));
  EXPECT_THROW(c.ApplyAlphaMask(Canvas(2, 2)), std::runtime_error);

  Canvas q(2, 2);
  q.Set(0, 0, kWhite);
  q.Set(1, 1, kWhite);
  Canvas half = q.HalfSize();
  ASSERT_EQ(half.Width(), 1);
  // Two of the four pixels are opaque white: alpha averages to 127.5, rounded to 128, while the
  // empty pixels do not darken the colour.
  EXPECT_EQ(half.Get(0, 0), Rgb(0xFFFFFF, 128));

  Canvas dst(10, 10, Rgb(0x000000));
  Canvas src(4, 4, kWhite);
  // Of the 4 x 4 source, the right two columns and top two rows land on the canvas, in columns 0
  // and 1 of rows 8 and 9. White at half opacity over black gives 0x80.
  dst.Draw(src, -2, 8, 0.5f);
  EXPECT_EQ(dst.Get(0, 8), Rgb(0x808080));
  EXPECT_EQ(dst.Get(1, 9), Rgb(0x808080));
  EXPECT_EQ(dst.Get(2, 8), Rgb(0x000000));
  EXPECT_EQ(dst.Get(0, 7), Rgb(0x000000));
}

// ---------------------------------------------------------------- PNG

TEST(CanvasPng, RoundTripsWithTheColourTypeOfTheExtension) {
  Canvas c(3, 2);
  c.Set(0, 0, Rgb(0xFF0000));
  c.Set(1, 0, Rgb(0x00FF00, 100));
  c.Set(2, 1, Rgb(0x123456, 7));
  for (PngKind kind : {PngKind::Rgb, PngKind::Rgba}) {
    Bytes png = EncodePng(c, kind);
    // The signature takes 8 bytes and the IHDR chunk 25, so more than 33 makes the fixed index 25
    // below valid: 8 for the signature, 8 for length and type, 9 for width, height and bit depth.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(png[25], kind == PngKind::Rgb ? 2 : 6) << "IHDR colour type";
    Decoded d = DecodePng(png);
    ASSERT_EQ(d.w, 3);
    ASSERT_EQ(d.h, 2);
    for (int i = 0; i < 6; ++i) {
      Color want = c.Get(i % 3, i / 3);
      // Without an alpha channel a pixel comes back opaque in its stored colour: 0x123456 at alpha
      // 7 must not be blended with a background first.
      if (kind == PngKind::Rgb) want.a = 255;
      EXPECT_EQ(d.px[i], want) << i;
    }
  }
  EXPECT_THROW(EncodePng(Canvas(), PngKind::Rgb), std::runtime_error);

  struct KindCase {
    const char* path;
    PngKind kind;
  };
  // The ending of the whole path decides, in either case: a folder called A.ZQP does not make
  // B.ZQG an RGBA file, and a name without extension gets RGB.
  for (auto k : {KindCase{"GRAPHICS\\CURSOR.ZQP", PngKind::Rgba}, KindCase{"fonts\\a.zqp", PngKind::Rgba},
                 KindCase{"GRAPHICS\\DEFAULT.ZQG", PngKind::Rgb}, KindCase{"A.ZQP\\B.ZQG", PngKind::Rgb},
                 KindCase{"NOEXT", PngKind::Rgb}})
    EXPECT_EQ(PngKindFor(k.path), k.kind) << k.path;
}

// ---------------------------------------------------------------- shared pictures

TEST(SharedPictures, SizesAndTheLoadingBarWhereTheGameUncoversIt) {
  Canvas splash = PaintSplashPicture();
  ASSERT_EQ(splash.Width(), 1024);
  ASSERT_EQ(splash.Height(), 768);
  EXPECT_TRUE(splash.Opaque());
  Canvas def = PaintDefaultPicture();
  EXPECT_EQ(def.Width(), 1024);
  EXPECT_EQ(def.Height(), 768);
  Canvas cover = PaintSplashCover();
  EXPECT_TRUE(cover.Opaque());

  const float sx = 1024 / kDesignWidth, sy = 768 / kDesignHeight;
  auto green = [](Color c) { return c.g > 100 && c.g > c.r + 20 && c.g > c.b + 20; };
  auto dark = [](Color c) { return c.r + c.g + c.b < 3 * 60; };
  // Rounding the start up and ending one pixel before the truncated end keeps the samples fully
  // inside the bar: edges at 100.4 and 200.6 would give pixels 101 to 199.
  int y0 = static_cast<int>(std::ceil(kLoadingBar.y0 * sy)), y1 = static_cast<int>(kLoadingBar.y1 * sy) - 1;
  int x0 = static_cast<int>(std::ceil(kLoadingBar.x0 * sx)), x1 = static_cast<int>(kLoadingBar.x1 * sx) - 1;
  for (int x = x0; x <= x1; x += 7)
    for (int y : {y0, (y0 + y1) / 2, y1}) {
      Color p = splash.Get(x, y);
      // Rim pixels may be darker than the green test allows, so a weaker green passes here; the
      // bar's middle has to pass the strict test below.
      EXPECT_TRUE(green(p) || (p.g > 60 && p.g >= p.r)) << "bar pixel " << x << "," << y;
    }
  EXPECT_TRUE(green(splash.Get((x0 + x1) / 2, (y0 + y1) / 2)));
  // Just outside the bar it is not bar-coloured, so the cover's edges meet the bar's.
  EXPECT_FALSE(green(splash.Get(x0 - 3, (y0 + y1) / 2)));
  EXPECT_FALSE(green(splash.Get(x1 + 3, (y0 + y1) / 2)));
  EXPECT_FALSE(green(splash.Get((x0 + x1) / 2, y0 - 3)));
  for (int y = 0; y < cover.Height(); ++y) EXPECT_TRUE(dark(cover.Get(cover.Width() / 2, y))) << y;

  Canvas cursor = PaintCursorPicture();
  EXPECT_EQ(cursor.Width(), 32);
  EXPECT_EQ(cursor.Height(), 32);
  EXPECT_GT(cursor.Get(0, 0).a, 100) << "the tip is the top-left pixel";
  EXPECT_EQ(cursor.Get(31, 0).a, 0);
  Color body = cursor.Get(4, 12);
  EXPECT_EQ(body.a, 255);
  EXPECT_GT(body.r, 240) << "a white body takes the cursor colour";
}

TEST(SharedPictures, EmittedWithDefaultRequired) {
  kktest::TempDir temp;
  const std::filesystem::path dir = temp.Path();
  // The order matters: the output directory is opened first, the pictures are emitted into it, and
  // the manifest can be read once FinishOutput has written it.
  BeginOutput(dir.string());
  EmitSharedGraphics();
  FinishOutput((dir / "manifest.txt").string());
  std::ifstream m(dir / "manifest.txt");
  std::stringstream ss;
  ss << m.rdbuf();
  const std::string manifest = ss.str();
  for (const char* f : {"DEFAULT.ZQG", "SPLASH.ZQG", "SPLASHB.ZQG", "CURSOR.ZQP"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / "GRAPHICS" / f)) << f;
    std::string start = std::string("GRAPHICS\\") + f + "\t";
    size_t at = manifest.find(start);
    ASSERT_NE(at, std::string::npos) << f;
    // If no newline follows, find returns npos and the huge length is cut at the end of the text,
    // so a last line without one still works.
    std::string line = manifest.substr(at, manifest.find('\n', at) - at);
    // The tab and the word make 9 characters; the size test comes first because size() - 9 would
    // wrap round on a shorter line.
    bool required = line.size() > 9 && line.compare(line.size() - 9, 9, "\trequired") == 0;
    // Comparing both ways also fails if one of the other three pictures is marked required.
    EXPECT_EQ(required, std::string(f) == "DEFAULT.ZQG") << line;
  }
}
