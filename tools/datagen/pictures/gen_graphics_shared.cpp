/*
 * Paints the loading splash, its bar cover, the default picture and the mouse pointer, and
 * supplies the backdrop, gold title and gold frame that other full-screen pictures build on. A
 * full-screen picture is layered from back to front: the backdrop makes the canvas, then frame and
 * title are painted onto it. Sizes are picture pixels; the loading bar alone is defined in design
 * pixels and scaled here. The finished bar on the splash and the stretched cover belong together,
 * so a change to one usually needs the other checked. A namespace-scope object passes
 * EmitSharedGraphics to Register.
 */
#include "datagen/pictures/gen_graphics_shared.h"

#include "datagen/datagen.h"
#include "datagen/paint/png_writer.h"

namespace dg {

namespace {

// Design to picture scale: 1024 / 800 and 768 / 600 both give 1.28, so shapes keep their
// proportions.
constexpr float kSX = kScreenPictureWidth / kDesignWidth;
constexpr float kSY = kScreenPictureHeight / kDesignHeight;
constexpr float kW = kScreenPictureWidth, kH = kScreenPictureHeight;

constexpr Color kNight = Rgb(0x0B0F2A);
constexpr Color kDusk = Rgb(0x2A1748);
constexpr Color kGoldLight = Rgb(0xFFE9A0);
constexpr Color kGold = Rgb(0xE0A526);
constexpr Color kGoldDark = Rgb(0x8A5A0C);

}  // namespace

Canvas Backdrop(uint32_t seed) {
  Canvas c(kScreenPictureWidth, kScreenPictureHeight, kNight);
  c.FillRect(0, 0, kW, kH, Paint::Radial({kW / 2, kH * 0.42f}, kW * 0.75f, kDusk, kNight));
  Canvas grain(kScreenPictureWidth, kScreenPictureHeight);
  grain.FillNoise({seed, 96, 96, 5, 0.55f}, Rgb(0xFFFFFF, 0), Rgb(0xFFFFFF, 28));
  c.Draw(grain, 0, 0);
  // The vignette is clear up to 0.7 of its 737 pixel radius, about 516 pixels. The middle of each
  // side lies 512 pixels or less from the centre and stays untouched; the corners, 640 pixels
  // away, are darkened.
  c.Fill(Path().AddRect(0, 0, kW, kH),
         Paint::Radial({kW / 2, kH / 2}, kW * 0.72f, Rgb(0, 0), Rgb(0, 170)).Stop(0.7f, Rgb(0, 0)));
  return c;
}

void GoldTitle(Canvas& c, const std::string& text, float x, float y, float size) {
  TextStyle st;
  st.font = kFontSansBold;
  st.size = size;
  st.align = Align::Centre;
  st.valign = VAlign::Middle;
  // The shadow gets its own canvas because blurring the target would smear the picture already on
  // it. The blur radius is cut to whole pixels: size 40 gives 2, size 90 gives 5.
  Canvas shadow(c.Width(), c.Height());
  shadow.Text(text, x + size * 0.05f, y + size * 0.07f, st, Rgb(0x000000, 200));
  shadow.BlurX(static_cast<int>(size * 0.06f), false);
  shadow.BlurY(static_cast<int>(size * 0.06f), false);
  c.Draw(shadow, 0, 0);
  // The gradient is fitted to the measured text height around y, so the light and dark ends fall
  // on the letters at any size.
  TextExtent e = Canvas::MeasureText(text, st);
  float top = y - (e.ascent + e.descent) / 2;
  Paint gold = Paint::Linear({0, top}, {0, top + e.ascent + e.descent}, kGoldLight, kGoldDark);
  gold.Stop(0.45f, kGold);
  c.Text(text, x, y, st, gold);
}

void GoldFrame(Canvas& c, float inset, float width) {
  const Paint gold = Paint::Linear({0, 0}, {0, kH}, kGoldLight, kGoldDark);
  // The open line ends in the middle of the foot, which is then filled as a band reaching the
  // line's outer edges: inset 14 and width 4 give a foot from x 12 to 1012. Both use one gradient
  // over the full picture height, so the colours meet without a step.
  c.StrokePolyline({{inset, kH - kFrameFoot / 2}, {inset, inset}, {kW - inset, inset}, {kW - inset, kH - kFrameFoot / 2}},
                   width, false, gold);
  c.FillRect(inset - width / 2, kH - kFrameFoot, kW - 2 * inset + width, kFrameFoot, gold);
}

namespace {

// One reel window with a symbol, for the splash.
void ReelWindow(Canvas& c, float x, float y, float w, float h, const std::string& symbol, Color ink) {
  c.FillRoundRect(x - 6, y - 6, w + 12, h + 12, 18, Paint::Linear({0, y}, {0, y + h}, kGoldLight, kGoldDark));
  // Grey at both ends and white between them makes the flat window look like a curved reel.
  Paint band = Paint::Linear({0, y}, {0, y + h}, Rgb(0x8C8C8C), Rgb(0x8C8C8C));
  band.Stop(0.35f, Rgb(0xFFFFFF)).Stop(0.65f, Rgb(0xF2F2F2));
  c.FillRoundRect(x, y, w, h, 12, band);
  TextStyle st;
  st.font = kFontSansBold;
  st.size = h * 0.62f;
  st.align = Align::Centre;
  st.valign = VAlign::Middle;
  c.Text(symbol, x + w / 2 + 3, y + h / 2 + 4, st, Rgb(0x000000, 90));
  c.Text(symbol, x + w / 2, y + h / 2, st, ink);
}

// The bar's track and filling share their geometry, so the cover fits the bar exactly.
struct Bar {
  // In picture pixels the bar runs from x 463.36 to 968.96 and from y 636.16 to 682.24.
  float x0 = kLoadingBar.x0 * kSX, y0 = kLoadingBar.y0 * kSY;
  float x1 = kLoadingBar.x1 * kSX, y1 = kLoadingBar.y1 * kSY;
};

Paint EmptyTrack(float y0, float y1) {
  Paint p = Paint::Linear({0, y0}, {0, y1}, Rgb(0x05060E), Rgb(0x1E2238));
  return p.Stop(0.3f, Rgb(0x0C0E1C));
}

}  // namespace

Canvas PaintDefaultPicture() {
  Canvas c = Backdrop(101);
  GoldFrame(c, 14, 4);
  // A fine inner line on top and sides that runs down into the foot.
  c.StrokePolyline({{24, kH - kFrameFoot}, {24, 24}, {kW - 24, 24}, {kW - 24, kH - kFrameFoot}}, 1.5f, false,
                   Rgb(0xE0A526, 120));
  GoldTitle(c, "KLIMPERKASTE 3", kW / 2, 62, 40);
  return c;
}

Canvas PaintSplashPicture() {
  Canvas c = Backdrop(202);
  GoldFrame(c, 14, 5);
  GoldTitle(c, "KLIMPERKASTE 3", kW / 2, 150, 90);
  TextStyle sub;
  sub.font = kFontSans;
  sub.size = 26;
  sub.align = Align::Centre;
  sub.valign = VAlign::Middle;
  sub.tracking = 6;
  c.Text("SLOT MACHINES", kW / 2, 240, sub, Rgb(0xD8D0F0));

  const float rw = 170, rh = 220, gap = 40, ry = 300;
  float rx = kW / 2 - (3 * rw + 2 * gap) / 2;
  ReelWindow(c, rx, ry, rw, rh, "7", Rgb(0xD01818));
  ReelWindow(c, rx + rw + gap, ry, rw, rh, "7", Rgb(0xD01818));
  ReelWindow(c, rx + 2 * (rw + gap), ry, rw, rh, "7", Rgb(0xD01818));

  Bar b;
  // Frame around the bar, outside its rectangle.
  c.FillRoundRect(b.x0 - 7, b.y0 - 7, b.x1 - b.x0 + 14, b.y1 - b.y0 + 14, 9,
                  Paint::Linear({0, b.y0 - 7}, {0, b.y1 + 7}, kGoldLight, kGoldDark));
  c.FillRect(b.x0 - 2, b.y0 - 2, b.x1 - b.x0 + 4, b.y1 - b.y0 + 4, Rgb(0x05060E));
  // The finished bar fills exactly the bar's rectangle.
  Paint fill = Paint::Linear({0, b.y0}, {0, b.y1}, Rgb(0xB8FF9A), Rgb(0x1F7A12));
  fill.Stop(0.4f, Rgb(0x52D43A));
  c.FillRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, fill);
  // Dividers every 24 pixels; the last 4 pixels are left out so none sticks to the bar's right
  // end.
  for (float x = b.x0 + 24; x < b.x1 - 4; x += 24)
    c.FillRect(x - 1, b.y0, 2, b.y1 - b.y0, Rgb(0x0E4A08, 120));
  c.FillRect(b.x0, b.y0 + 2, b.x1 - b.x0, (b.y1 - b.y0) * 0.25f, Rgb(0xFFFFFF, 60));

  TextStyle label;
  label.font = kFontSansBold;
  label.size = 24;
  label.align = Align::Right;
  label.valign = VAlign::Middle;
  c.Text("LOADING", b.x0 - 24, (b.y0 + b.y1) / 2, label, Rgb(0xD8D0F0));
  return c;
}

Canvas PaintSplashCover() {
  // Stretched over the unfinished part of the bar: only a vertical gradient, so any
  // width looks the same.
  Canvas c(64, 64);
  c.FillRect(0, 0, 64, 64, EmptyTrack(0, 64));
  // The bar is 36 design pixels high, so 2 of them become 2 * 64 / 36 on this 64 pixel canvas.
  c.FillRect(0, 2 * 64 / 36.0f, 64, 64 * 0.25f, Rgb(0xFFFFFF, 10));
  return c;
}

Canvas PaintCursorPicture() {
  // The outline's outer edge starts at the picture's corner, so the tip is pixel (0, 0).
  std::vector<Point> arrow{{0, 0}, {0, 23}, {5.5f, 17.8f}, {9.6f, 27}, {13.4f, 25.4f}, {9.4f, 16.6f},
                           {16.6f, 16.6f}};
  // Half of the 1.6 pixel outline lies outside the polygon, so the 0.9 offset keeps the tip's edge
  // inside the canvas. The lowest point lands at 27 * 1.08 + 0.9 = 30.06, which still leaves room
  // for the outline in 32 pixels.
  for (Point& p : arrow) p = {0.9f + p.x * 1.08f, 0.9f + p.y * 1.08f};
  Canvas c(32, 32);
  Canvas shadow(32, 32);
  shadow.Fill(Path().AddPolygon(arrow).Transformed(Affine::Translate(2, 2)), Rgb(0x000000, 110));
  shadow.BlurX(1, false);
  shadow.BlurY(1, false);
  c.Draw(shadow, 0, 0);
  // White body (the game tints it with the cursor colour) inside a black outline.
  c.FillPolygon(arrow, Rgb(0xFFFFFF));
  // Drawn after the body, so the inner half of the line covers the body's edge.
  c.StrokePolyline(arrow, 1.6f, true, Rgb(0x000000));
  return c;
}

void EmitSharedGraphics() {
  EmitPicture("GRAPHICS\\DEFAULT.ZQG", PaintDefaultPicture(), Req::Required);
  EmitPicture("GRAPHICS\\SPLASH.ZQG", PaintSplashPicture(), Req::Optional);
  EmitPicture("GRAPHICS\\SPLASHB.ZQG", PaintSplashCover(), Req::Optional);
  EmitPicture("GRAPHICS\\CURSOR.ZQP", PaintCursorPicture(), Req::Optional);
}

namespace {
const Register kRegister("graphics_shared", 30, EmitSharedGraphics);
}  // namespace

}  // namespace dg
