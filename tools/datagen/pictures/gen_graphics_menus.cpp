// The menu backgrounds and the exit pictures: one arcade hall seen in several moods. The
// menus draw their own lines over the calm middle of each picture, so no menu text is
// painted here; only the exit pictures carry words, in each language.
#include <string>

#include "datagen/datagen.h"
#include "datagen/pictures/gen_graphics_shared.h"
#include "datagen/paint/png_writer.h"

namespace dg {

namespace {

constexpr float kW = kScreenPictureWidth, kH = kScreenPictureHeight;
constexpr float kSX = kScreenPictureWidth / kDesignWidth;
constexpr float kSY = kScreenPictureHeight / kDesignHeight;

// A cabinet of the hall at x, standing on the floor line, with three glowing reel windows
// and a row of lamps in the accent colour.
void Cabinet(Canvas& c, float x, float floorY, float w, float h, Color accent, float light) {
  const float y = floorY - h;
  c.FillRoundRect(x, y, w, h, w * 0.12f,
                  Paint::Linear({x, 0}, {x + w, 0}, Shade(Rgb(0x3A2A52), light), Shade(Rgb(0x160F24), light)));
  c.StrokeRect(x + 3, y + 3, w - 6, h - 6, 2, Rgb(0xE0A526, static_cast<uint8_t>(90 * light)));
  const float rw = w * 0.24f, rh = h * 0.18f, ry = y + h * 0.22f;
  for (int i = 0; i < 3; ++i) {
    const float rx = x + w * 0.1f + i * (rw + w * 0.05f);
    c.FillRoundRect(rx, ry, rw, rh, 4,
                    Paint::Linear({0, ry}, {0, ry + rh}, Shade(Rgb(0x9A9A9A), light), Shade(Rgb(0xF4F0E0), light)));
  }
  for (int i = 0; i < 5; ++i)
    c.FillCircle(x + w * (0.18f + i * 0.16f), y + h * 0.55f, w * 0.04f, WithAlpha(accent, static_cast<uint8_t>(220 * light)));
  c.FillRect(x + w * 0.15f, y + h * 0.7f, w * 0.7f, h * 0.06f, Rgb(0x05060E, 200));
}

// The hall: the night backdrop, a neon tube under the ceiling, a carpet floor, and rows of
// cabinets on both sides fading into the distance.
Canvas Hall(uint32_t seed, Color accent) {
  Canvas c = Backdrop(seed);
  const float floorY = kH * 0.80f;
  // Carpet: a diamond pattern under a dark gradient.
  Canvas floor(kScreenPictureWidth, kScreenPictureHeight);
  floor.FillRect(0, floorY, kW, kH - floorY, Paint::Linear({0, floorY}, {0, kH}, Rgb(0x1A0E24), Rgb(0x3A1030)));
  for (float x = -40; x < kW + 40; x += 48)
    for (float y = floorY + 6; y < kH; y += 28)
      floor.FillPolygon({{x, y}, {x + 12, y + 8}, {x, y + 16}, {x - 12, y + 8}}, WithAlpha(accent, 40));
  c.Draw(floor, 0, 0);
  // Neon tube and its glow.
  Canvas glow(kScreenPictureWidth, kScreenPictureHeight);
  glow.FillRect(40, 34, kW - 80, 6, WithAlpha(accent, 200));
  glow.BlurY(10, false);
  glow.BlurX(10, false);
  c.Draw(glow, 0, 0);
  c.FillRect(40, 35, kW - 80, 3, Mix(accent, Rgb(0xFFFFFF), 0.6f));
  // Cabinets: near ones at the edges, far ones smaller and darker towards the middle.
  for (int side = 0; side < 2; ++side)
    for (int i = 2; i >= 0; --i) {
      const float scale = 1.0f - i * 0.22f, w = 120 * scale, h = 300 * scale;
      const float edge = 8 + i * 96 * scale;
      const float x = side == 0 ? edge : kW - edge - w;
      Cabinet(c, x, floorY + 10 - i * 14, w, h, accent, 1.0f - i * 0.25f);
    }
  return c;
}

// A calm, darker panel in the middle where the menu lines are drawn (design pixels).
void MenuPanel(Canvas& c, float x0, float y0, float x1, float y1) {
  const float x = x0 * kSX, y = y0 * kSY, w = (x1 - x0) * kSX, h = (y1 - y0) * kSY;
  c.FillRoundRect(x, y, w, h, 22, Rgb(0x05060E, 150));
  c.StrokeRect(x + 4, y + 4, w - 8, h - 8, 2, Rgb(0xE0A526, 110));
}

Canvas PaintMainMenu() {
  Canvas c = Hall(301, Rgb(0xFF3FA4));
  GoldFrame(c, 14, 4);
  GoldTitle(c, "KLIMPERKASTE 3", kW / 2, 86, 56);
  MenuPanel(c, 160, 150, 640, 500);
  return c;
}

Canvas PaintSetupMenu() {
  Canvas c = Hall(302, Rgb(0x3FC8FF));
  GoldFrame(c, 14, 4);
  MenuPanel(c, 110, 60, 690, 520);
  return c;
}

// Machine choice: the hall around a clear window in the middle, through which the game
// shows the chosen machine in 3D. Stored with alpha: the window is fully transparent and
// its rim fades in, so the machine shows at full strength.
Canvas PaintMachineChoice() {
  Canvas c = Hall(349, Rgb(0xFFC23F));
  GoldFrame(c, 14, 4);
  const float x = 250 * kSX, y = 70 * kSY, w = 300 * kSX, h = 400 * kSY;
  Canvas mask(kScreenPictureWidth, kScreenPictureHeight, Rgb(0xFFFFFF));
  mask.FillRoundRect(x, y, w, h, 30, Rgb(0xFFFFFF), Blend::Erase);
  mask.BlurX(6, false);
  mask.BlurY(6, false);
  c.ApplyAlphaMask(mask);
  c.StrokeRect(x - 8, y - 8, w + 16, h + 16, 5, Paint::Linear({0, y}, {0, y + h}, Rgb(0xFFE9A0), Rgb(0x8A5A0C)));
  return c;
}

Canvas PaintQuitPrompt() {
  Canvas c = Hall(399, Rgb(0xFF4A3A));
  c.FillRect(0, 0, kW, kH, Rgb(0x000000, 90));
  GoldFrame(c, 14, 4);
  MenuPanel(c, 60, 280, 740, 440);
  return c;
}

Canvas PaintLanguageChoice() {
  Canvas c = Hall(398, Rgb(0x6CFF5A));
  GoldFrame(c, 14, 4);
  // A globe of meridians and parallels under the choice.
  const float cx = kW / 2, cy = 420 * kSY, r = 80;
  c.FillCircle(cx, cy, r, Paint::Radial({cx - 20, cy - 20}, r * 1.4f, Rgb(0x3A8CFF), Rgb(0x0A1A48)));
  for (int i = 1; i < 4; ++i) c.StrokeRect(cx - r, cy - r + i * r / 2, 2 * r, 0.01f, 1.5f, Rgb(0xFFFFFF, 90));
  c.FillRing(cx, cy, r, r - 3, Rgb(0xE0A526));
  MenuPanel(c, 200, 180, 600, 290);
  return c;
}

// The exit pictures: 3 the thanks, 2 the hall at closing time, 1 the goodbye. Words only
// in the language variants; the plain picture is the same scene without them.
Canvas PaintExitPicture(int number, const std::string& words) {
  const Color accents[] = {Rgb(0xFF3FA4), Rgb(0xFFC23F), Rgb(0x3FC8FF)};
  Canvas c = Hall(500 + static_cast<uint32_t>(number), accents[(number - 1) % 3]);
  c.FillRect(0, 0, kW, kH, Rgb(0x000000, static_cast<uint8_t>(40 * (4 - number))));
  GoldFrame(c, 14, 5);
  GoldTitle(c, "KLIMPERKASTE 3", kW / 2, 200, 80);
  if (!words.empty()) GoldTitle(c, words, kW / 2, 420, 46);
  return c;
}

// Pictures that need their alpha channel keep it under the .ZQG name the game loads.
void EmitWithAlpha(const std::string& winPath, const Canvas& canvas) {
  Emit(winPath, EncodePng(canvas, PngKind::Rgba), Req::Optional);
}

void EmitMenuGraphics() {
  EmitPicture("GRAPHICS\\G-1.ZQG", PaintMainMenu(), Req::Optional);
  EmitPicture("GRAPHICS\\G-2.ZQG", PaintSetupMenu(), Req::Optional);
  EmitWithAlpha("GRAPHICS\\G-49.ZQG", PaintMachineChoice());
  EmitPicture("GRAPHICS\\G-99.ZQG", PaintQuitPrompt(), Req::Optional);
  EmitPicture("GRAPHICS\\LANGUAGE.ZQG", PaintLanguageChoice(), Req::Optional);
  // Language 0 English, 1 German.
  const char* words[3][2] = {{"GOODBYE!", "AUF WIEDERSEHEN!"},
                             {"SEE YOU SOON", "BIS BALD"},
                             {"THANK YOU FOR PLAYING", "DANKE F\xC3\x9CRS SPIELEN"}};
  for (int n = 1; n <= 3; ++n) {
    const std::string base = "GRAPHICS\\SPLASH" + std::to_string(n);
    EmitPicture(base + ".ZQG", PaintExitPicture(n, ""), Req::Optional);
    for (int lang = 0; lang < 2; ++lang)
      EmitPicture(base + "-" + std::to_string(lang) + ".ZQG", PaintExitPicture(n, words[n - 1][lang]), Req::Optional);
  }
}

const Register kRegister("graphics_menus", 31, EmitMenuGraphics);

}  // namespace

}  // namespace dg
