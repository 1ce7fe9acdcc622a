// Text drawing: the colour ramps, and the glyph quads of menu lines, hint lines and
// shadows as a recording device sees them; the frame-rate line.
#include <gtest/gtest.h>

#include <vector>

#include "framework/u_font.h"
#include "framework/u_surface.h"
#include "shell/u_Menu.h"
#include "support/sprite_support.h"

namespace {

using spritetest::CaptureDevice;

struct Quad {
  float x0, y0, x1, y1;  // screen pixels
  float u0, v0;          // texel of the top-left corner
  D3DCOLOR colour;
};

class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.engine().SpriteEngine = new TKXSpriteEngine();
    scope.engine().SpriteEngine->Attach(dev);
    FontTexture = spritetest::MakeRecord(*dev, 256, 64);
    // Cells of 10 in every sub-font; sub-font 1 starts at y 20 and wraps at strip position
    // 100 into a second row 20 lower.
    for (int f = 0; f < 4; ++f) {
      FontTable[f] = TFontMetrics{};
      for (int g = 0; g <= 60; ++g) FontTable[f].GlyphX[g] = static_cast<uint16_t>(10 * g);
      FontTable[f].Height = 16;
      FontTable[f].Spacing = 1;
      FontTable[f].OriginY = static_cast<int16_t>(f == 1 ? 20 : 0);
      SpacingAdjust[f] = 0;
      for (uint16_t& r : RowStart[f]) r = NoRow;
    }
    RowStart[1][0] = 100;
    RowHeight = 20;
    BaseSpacing = 2;
    for (int r = 0; r < 6; ++r) ColourRamps[r] = StartupColourRamps[r];
    for (int p = 0; p < 3; ++p) FontShadows[p] = StartupFontShadows[p];
    ShadowsOn = 1;
    FontScaleX = FontScaleY = 1.0f;
    for (TLine& l : Lines) l = TLine{};
    Hints = THint{};
    LineCount = 25;
  }
  void TearDown() override {
    FontTexture = TKXTexture{};
    for (TLine& l : Lines) l = TLine{};
    Hints = THint{};
    for (int p = 0; p < 3; ++p) FontShadows[p] = TFontShadow{};
    FontScaleX = FontScaleY = 0;
  }
  TLine& Line(int k, const std::string& text, uint8_t ramp, float phase, int x = 100, int y = 50) {
    TLine& l = Lines[k];
    l.Text = text;
    l.TextLength = static_cast<int32_t>(text.size());
    l.Kind = 1;
    l.ColourRamp = ramp;
    l.Phase = phase;
    l.FixedColour = -1;
    l.X = x;
    l.Y = y;
    return l;
  }
  // The quads that draw() puts into one sprite batch.
  template <typename F>
  std::vector<Quad> Quads(F draw) {
    dev->draws.clear();
    Engine->SpriteEngine->BeginDraw();
    draw();
    Engine->SpriteEngine->EndDraw();
    std::vector<Quad> out;
    for (const auto& d : dev->draws)
      for (size_t q = 0; q + 5 < d.vertices.size(); q += 6) {
        const auto& a = d.vertices[q];
        const auto& b = d.vertices[q + 5];
        out.push_back({a.x + 0.5f, a.y + 0.5f, b.x + 0.5f, b.y + 0.5f, a.u * 256, a.v * 64, a.color});
      }
    return out;
  }

  std::shared_ptr<CaptureDevice> dev = std::make_shared<CaptureDevice>(800, 600);
  spritetest::EngineScope scope{dev};
  TMenu menu;
};

TEST_F(TextDrawing, RampColours) {
  struct Case {
    uint8_t ramp;
    float phase;
    D3DCOLOR want;
  };
  const Case cases[] = {
      {1, 170, 0xCC9900},
      {1, 255, 0xFFFF00},
      {1, 212.5f, 0xE5CB00},  // 212.5 rounds to 212: + round(25.2) red, round(50.4) green
      {1, -212.5f, 0xE5CB00},
      {1, 140, 0xBA7500},     // a pulse below the lower bound darkens below ColourAtMin
      {0, -200, 0x00FFC8},    // -200 colours like 200
      {2, 10, 0xAA0000},      // equal bounds: always the upper colour
      {4, 250, 0x00FFFF},
  };
  for (const Case& c : cases) {
    Line(1, "A", c.ramp, c.phase);
    EXPECT_EQ(menu.ItemColour(1), c.want) << int(c.ramp) << " at " << c.phase;
  }
}

TEST_F(TextDrawing, GlyphsAreClosedUpAtTheirAdvanceAndSkippedCharactersTakeNoRoom) {
  Line(1, "A1b2", 1, 255);
  Line(2, "5A", 3, 240, 10, 200).Font = 1;
  Line(3, "HIDDEN", 1, 255).Kind = 0;
  Line(4, "HIDDEN", 1, 255).TextLength = 0;
  const std::vector<Quad> q = Quads([&] { menu.DrawLines(); });
  ASSERT_EQ(q.size(), 5u);
  // A: cell 100..110 less the gap of 2; then advances of 10 + 1 - 2.
  EXPECT_EQ(q[0].x0, 100);
  EXPECT_EQ(q[0].x1, 108);
  EXPECT_EQ(q[0].y0, 50);
  EXPECT_EQ(q[0].y1, 66);
  EXPECT_EQ(q[0].u0, 100);
  EXPECT_EQ(q[0].colour, 0xFFFFFF00) << "ramp 1 does not fade: opaque";
  EXPECT_EQ(q[1].x0, 109);
  EXPECT_EQ(q[1].u0, 10);
  EXPECT_EQ(q[2].x0, 118) << "the small b is skipped";
  EXPECT_EQ(q[2].u0, 20);
  // Sub-font 1: the 5 ends before the wrap and lies in row 0; the A (cell 100..110) lies in
  // row 1, which begins at strip position 100.
  EXPECT_EQ(q[3].u0, 50);
  EXPECT_EQ(q[3].v0, 20);
  EXPECT_EQ(q[4].u0, 0);
  EXPECT_EQ(q[4].v0, 40);
  EXPECT_EQ(q[3].colour, 0xF000FF00) << "ramp 3 fades: alpha is the phase";

  LineCount = 1;
  EXPECT_EQ(Quads([&] { menu.DrawLines(); }).size(), 3u) << "only the lines up to LineCount";
}

TEST_F(TextDrawing, UnscaledGlyphsUnlessTheFontIsScaledVertically) {
  TLine& l = Line(1, "AB", 3, -200.4f);
  l.FixedColour = 0x123456;
  l.LetterStep = 2;
  FontScaleX = 1.25f;
  std::vector<Quad> q = Quads([&] { menu.DrawLines(); });
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].x1 - q[0].x0, 8) << "drawn at picture size";
  EXPECT_EQ(q[0].y1 - q[0].y0, 16);
  EXPECT_EQ(q[1].x0, 100 + 14) << "(10 + 1 - 2 + 2) x 1.25 = 13.75";
  EXPECT_EQ(q[0].colour, 0xC8123456) << "the fixed colour with the rounded phase's alpha";

  FontScaleY = 1.28f;
  FontScaleX = 1.28f;
  q = Quads([&] { menu.DrawLines(); });
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(q[0].x1 - q[0].x0, 8 * 1.28, 1e-3);
  EXPECT_NEAR(q[0].y1 - q[0].y0, 16 * 1.28, 1e-3);
  EXPECT_EQ(q[1].x0, 100 + 14) << "11 x 1.28 = 14.08";
}

TEST_F(TextDrawing, ShadowsPrecedeEachGlyphAndFollowTheSwitch) {
  FontShadows[1].Enabled = 1;  // offset 3, 3; alpha divisor 4
  FontScaleX = FontScaleY = 1.28f;
  Line(1, "AB", 3, 240);
  std::vector<Quad> q = Quads([&] { menu.DrawLines(); });
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].x0, 104) << "the offset scales with the font";
  EXPECT_EQ(q[0].y0, 54);
  EXPECT_EQ(q[0].colour, 0x3C000000) << "black, alpha 240 div 4";
  EXPECT_EQ(q[1].x0, 100);
  EXPECT_EQ(q[1].colour, 0xF000FF00);
  EXPECT_EQ(q[2].x0, 104 + 12) << "the second glyph's shadow, 9 x 1.28 = 11.52 on";

  // Hints: glyph alpha from the fade value, shadows at their pixel offsets.
  Lines[1].Kind = 0;
  Hints.Text[2] = "AB";
  Hints.TextLength[2] = 2;
  Hints.X[2] = 10;
  Hints.Y[2] = 20;
  Hints.Colour[2] = 0x00FFFF;
  Hints.Alpha = 100.4f;
  q = Quads([&] { menu.DrawHintLines(); });
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].x0, 13);
  EXPECT_EQ(q[0].y0, 23);
  EXPECT_EQ(q[0].colour, 0x19000000) << "round(100.4 / 4) = 25";
  EXPECT_EQ(q[1].colour, 0x6400FFFF);
  EXPECT_EQ(q[3].x0, 10 + 12) << "no letter step: 9 x 1.28 = 11.52";

  ShadowsOn = 0;
  EXPECT_EQ(Quads([&] { menu.DrawHintLines(); }).size(), 2u);
  EXPECT_EQ(Quads([&] { menu.DrawLines(); }).size(), 0u);
  Hints.Alpha = 0;
  EXPECT_EQ(Quads([&] { menu.DrawHintLines(); }).size(), 0u) << "hints at alpha 0 are not drawn";
}

TEST_F(TextDrawing, FrameRateLineIsDarkRedUnderRedOnePixelRight) {
  scope.engine().Font = new TSimpleFont();
  scope.engine().Font->Attach(dev);
  scope.engine().FrameDelta = 0.25f;
  dev->draws.clear();
  menu.DrawFps();
  menu.DrawFps();  // four counts of a quarter second: one second
  ASSERT_EQ(dev->draws.size(), 4u);
  const auto first = [&](size_t i) { return dev->draws[i].vertices.front(); };
  EXPECT_EQ(first(2).color, 0xFF400000);
  EXPECT_EQ(first(3).color, 0xFFFF0000);
  EXPECT_FLOAT_EQ(first(2).x - first(3).x, 1);
  EXPECT_EQ(scope.engine().FpsValue, 4) << "each pass counts a frame";
}

}  // namespace
