// Sprites and the engine font on the GL device, headless: pixels read back from the
// back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "datagen/paint/canvas.h"
#include "datagen/datagen.h"
#include "datagen/pictures/gen_graphics_shared.h"
#include "framework/u_Encrypt.h"
#include "framework/u_font.h"
#include "framework/u_surface.h"
#include "support/temp_tree.h"
#include "support/sprite_support.h"

using namespace plat;

// Every test starts with its own 160 x 120 target and sprite engine. Frame draws and reads the
// screen back into px, and At looks pixels up there, so At is valid only after px has been filled.
class SpriteGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip also returns from SetUp, so Attach never sees a device that failed to start, and
    // the test body does not run.
    if (!gl.Ok()) GTEST_SKIP() << "no GL device here";
    sprites.Attach(gl.device);
  }
  // Clears to the given colour, runs draw between BeginDraw and EndDraw, and reads back only after
  // EndScene. A failed size check ends Frame alone, not the calling test.
  void Frame(const std::function<void()>& draw, D3DCOLOR clear = 0xFF000000) {
    gl.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1, 0);
    gl.device->BeginScene();
    sprites.BeginDraw();
    draw();
    sprites.EndDraw();
    gl.device->EndScene();
    px = gl.Read();
    ASSERT_EQ(px.size(), static_cast<size_t>(gl.width) * gl.height);
  }
  uint32_t At(uint32_t x, uint32_t y) const { return gl.At(px, x, y); }
  // Declared before sprites, so it is destroyed after it and the device outlives the sprite engine
  // attached to it.
  spritetest::GlTarget gl{160, 120};
  TKXSpriteEngine sprites;
  std::vector<uint32_t> px;
};

// |a - b| <= 3 per colour channel.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
  // The shifts 0, 8 and 16 pick blue, green and red. Alpha at bit 24 is not compared.
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 3)
      return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
  return ::testing::AssertionSuccess();
}

TEST_F(SpriteGl, ASpriteLandsWhereTheTransformSaysWithTheColoursAlpha) {
  // Left half red, right half green, so the texels can be told apart on screen.
  TKXTexture tex;
  tex.Texture = spritetest::MakeTexture(*gl.device, 8, 4, [](uint32_t x, uint32_t) {
    return x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
  });
  // The texture is made directly and not by LoadTexture, so the size fields are filled in by hand.
  tex.Width = 8;
  tex.Height = 4;
  // Texel for pixel: the 8 x 4 sprite covers pixels 20..27 x 30..33 and nothing else.
  Frame([&] { sprites.Draw(20, 30, tex, 0xFFFFFFFF); });
  // Opposite corners of each half: red ends at column 23, green starts at 20 + 4 = 24 and ends at
  // 27, and the last row is 30 + 4 - 1 = 33.
  EXPECT_TRUE(Near(At(20, 30), 0xFFFF0000u));
  EXPECT_TRUE(Near(At(23, 33), 0xFFFF0000u));
  EXPECT_TRUE(Near(At(24, 30), 0xFF00FF00u));
  EXPECT_TRUE(Near(At(27, 33), 0xFF00FF00u));
  // One pixel beyond each edge. The comparison is exact, so a half-pixel shift that smears an edge
  // shows up here.
  for (auto [x, y] : {std::pair{19u, 30u}, {28u, 30u}, {20u, 29u}, {20u, 34u}, {27u, 34u}})
    EXPECT_EQ(At(x, y), 0xFF000000u) << x << "," << y;

  // Scaled 4x to 32 x 16, at half alpha over white: the colour is blended halfway.
  Frame([&] { sprites.DrawScaled(50, 60, 32, 16, tex, false, 0x80FFFFFF); }, 0xFFFFFFFF);
  // Alpha 0x80 is 128 / 255, about 0.502. Over white the channels missing from the sprite keep 255
  // * 0.498 = 127 = 0x7F, while the full channel stays at 255.
  EXPECT_TRUE(Near(At(55, 65), 0xFFFF7F7F));
  EXPECT_TRUE(Near(At(77, 70), 0xFF7FFF7F));
  for (auto [x, y] : {std::pair{49u, 65u}, {82u, 65u}, {60u, 76u}, {60u, 59u}})
    EXPECT_EQ(At(x, y), 0xFFFFFFFFu) << x << "," << y;

  // Turned by 90 degrees about its centre: clockwise, so red on top and green below.
  const RECT all{0, 0, 8, 4};
  // Scaled by 4 the part is 32 x 16, and the centre offset 16, 8 puts the pivot at 96, 68. Turned,
  // it covers x 88..103 and y 52..83, so column 86, inside the unturned sprite, must be
  // background.
  Frame([&] { sprites.DrawPartRotated(80, 60, 4, 4, all, tex, 90, 16, 8, true, 0xFFFFFFFF); });
  EXPECT_TRUE(Near(At(96, 56), 0xFFFF0000u));
  EXPECT_TRUE(Near(At(96, 76), 0xFF00FF00u));
  EXPECT_EQ(At(86, 68), 0xFF000000u) << "no longer as wide";
}

TEST_F(SpriteGl, TheGeneratedFallbackPictureFillsTheScreen) {
  kktest::TempDir dir;
  dg::BeginOutput(dir.Str());
  dg::EmitSharedGraphics();
  dg::FinishOutput();
  kktest::CurrentDirGuard cd(dir.Path());
  spritetest::EngineScope engine(gl.device);
  TKXTexture pic;
  ASSERT_EQ(LoadTexture("GRAPHICS\\DEFAULT.ZQG", 0, 1, pic, 1, FixedBaseSeed, false, true), S_OK);
  // The magenta clear colour marks any pixel the stretched picture fails to cover.
  Frame([&] { sprites.DrawScaled(0, 0, static_cast<float>(gl.width), static_cast<float>(gl.height), pic, false, 0xFFFFFFFF); },
        0xFFFF00FF);
  dg::Canvas want = dg::PaintDefaultPicture();
  int off = 0;
  // The coprime-looking steps sample 10 columns by 5 rows, 50 pixels in all, so the limit below
  // accepts at most 5 that are off.
  for (uint32_t y = 5; y < gl.height; y += 23)
    for (uint32_t x = 3; x < gl.width; x += 17) {
      uint32_t got = At(x, y);
      ASSERT_NE(got, 0xFFFF00FFu) << "uncovered pixel " << x << "," << y;
      // The picture's pixel under this screen pixel, about: the scaled-down sampling blurs it.
      dg::Color c = want.Get(static_cast<int>((x + 0.5f) * 1024 / gl.width), static_cast<int>((y + 0.5f) * 768 / gl.height));
      int dr = std::abs(static_cast<int>((got >> 16) & 0xFF) - c.r);
      int db = std::abs(static_cast<int>(got & 0xFF) - c.b);
      if (dr > 40 || db > 40) ++off;
    }
  // Sharp edges in the picture may differ through sampling, so a few samples are allowed to miss
  // the tolerance of 40.
  EXPECT_LT(off, 6);
}

TEST_F(SpriteGl, TheEngineFontDrawsALineOfText) {
  TSimpleFont font;
  font.Attach(gl.device);
  ASSERT_TRUE(font.D3DXFont);
  gl.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  gl.device->BeginScene();
  font.DrawText(10, 20, "FPS 60", 0xFFFFFF00);
  gl.device->EndScene();
  px = gl.Read();
  ASSERT_FALSE(px.empty());
  int lit = 0, stray = 0;
  for (uint32_t y = 0; y < gl.height; ++y)
    for (uint32_t x = 0; x < gl.width; ++x) {
      uint32_t p = At(x, y);
      // The background is black and the text yellow, so red alone tells text from background.
      // Faint edge pixels of 100 or less are not counted.
      bool on = ((p >> 16) & 0xFF) > 100;
      // The box allows 60 pixels of width for the six characters and one line of height, starting
      // at the position given to DrawText.
      bool inside = x >= 10 && x < 70 && y >= 20 && y < 20 + static_cast<uint32_t>(font.D3DXFont->LineHeight());
      if (on && inside) ++lit;
      if (on && !inside) ++stray;
      if (on) {
        // Yellow has no blue, so a high value here would mean swapped channels or a wrong text
        // colour.
        EXPECT_LT(p & 0xFF, 60u) << "yellow text";
      }
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(stray, 0);
}
