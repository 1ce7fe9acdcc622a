// Text on the GL device: the demo fonts loaded from their generated files, menu lines
// drawn in every sub-font and read back at the design size and scaled; pictures of
// every glyph of both fonts are written into the build tree (menu_text_gl/*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datagen/datagen.h"
#include "datagen/fonts/gen_fonts.h"
#include "datagen/paint/png_writer.h"
#include "framework/u_Encrypt.h"
#include "framework/u_surface.h"
#include "platform/device_gl.h"
#include "shell/u_Menu.h"
#include "support/gl_engine.h"
#include "support/temp_tree.h"

namespace {

class MenuTextGl : public ::testing::Test {
 protected:
  void Open(uint32_t w, uint32_t h) {
    width = w;
    height = h;
    if (!gl.Open(w, h)) GTEST_SKIP() << "no GL device";
    gl.engine->Width = static_cast<int32_t>(w);
    gl.engine->Height = static_cast<int32_t>(h);
    BaseSeed = FixedBaseSeed;
    dg::BeginOutput(dir.Str());
    dg::EmitLines("FONTS.TXT", {"DEJAVU", "DEJAVUC"}, dg::Req::Required);
    for (const char* stem : {"DEJAVU", "DEJAVUC"})
      dg::EmitBitmapFont(stem, dg::BuildBitmapFont(dg::DemoFontSpec(stem)), dg::Req::Required);
    cwd = std::make_unique<kktest::CurrentDirGuard>(dir.Path());
    FontCount = 2;
    ScreenSettings.DesignWidth = 800;
    ScreenSettings.DesignHeight = 600;
    ScaleX = static_cast<float>(w) / 800;
    ScaleY = static_cast<float>(h) / 600;
    for (int r = 0; r < 6; ++r) ColourRamps[r] = StartupColourRamps[r];
    ShadowsOn = 1;
    ASSERT_TRUE(menu.LoadFont(0));
  }
  void TearDown() override {
    FontTexture = TKXTexture{};
    for (TLine& l : Lines) l = TLine{};
    FontCount = 0;
    ScaleX = ScaleY = FontScaleX = FontScaleY = 0;
  }
  // Lines k = 1.. with the given texts in sub-fonts, left edge at column C, kind 1.
  void Layout(const std::vector<std::pair<std::string, int>>& texts, int top, int pitch) {
    menu.ClearLines();
    std::string x, y, b;
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string k = std::to_string(i + 1);
      Lines[i + 1].Text = texts[i].first;
      x += k + "C" + std::to_string(texts[i].second) + "0,";
      const int dy = top + static_cast<int>(i) * pitch;
      y += k + (dy < 100 ? "0" : "") + (dy < 10 ? "0" : "") + std::to_string(dy) + ",";
      b += "0" + k + "1-A0000,";
    }
    menu.LayoutLinesX(x);
    menu.LayoutLinesY(y);
    menu.SetLineBehaviour(b);
  }
  // Draws the lines on black and reads the frame back.
  std::vector<uint32_t> Frame(bool clear = true) {
    auto& dev = *gl.device;
    if (clear) dev.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    dev.BeginScene();
    Engine->SpriteEngine->BeginDraw();
    menu.DrawLines();
    Engine->SpriteEngine->EndDraw();
    dev.EndScene();
    std::vector<uint32_t> px;
    EXPECT_TRUE(plat::ReadBackBuffer(dev, px));
    return px;
  }
  int Green(const std::vector<uint32_t>& px, int x, int y) const {
    return static_cast<int>((px[static_cast<size_t>(y) * width + x] >> 8) & 0xFF);
  }
  // The lit pixels (green above 60) inside the rectangle.
  int Lit(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min<int>(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min<int>(x1, width); ++x) n += Green(px, x, y) > 60;
    return n;
  }
  void SavePng(const std::string& name, const std::vector<uint32_t>& px) const {
    dg::Canvas c{static_cast<int>(width), static_cast<int>(height)};
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) c.Set(int(x), int(y), dg::Rgb(px[size_t(y) * width + x] & 0xFFFFFFu));
    const dg::Bytes png = dg::EncodePng(c, dg::PngKind::Rgb);
    const std::filesystem::path out = std::filesystem::path(KK_BIN_DIR) / ".." / "tests" / "menu_text_gl";
    std::filesystem::create_directories(out);
    std::ofstream f(out / (name + ".png"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  // Every line of text lies inside its laid-out box, and a line whose lower-case
  // letters were skipped is exactly as wide as the line without them.
  void CheckSubFonts(const std::string& name) {
    std::vector<std::pair<std::string, int>> texts;
    for (int f = 0; f < 4; ++f) texts.push_back({"HxyzH", f});
    Layout(texts, 40, 60);
    const std::vector<uint32_t> px = Frame();
    SavePng(name, px);
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("sub-font " + std::to_string(k - 1));
      const TLine& l = Lines[k];
      // The measure skips the small letters; the layout still counts their gaps.
      const auto gaps = [&](double n) {
        return static_cast<int32_t>(plat::Round((BaseSpacing - SpacingAdjust[l.Font]) * n * FontScaleX));
      };
      const int32_t hh = menu.TextWidth("HH", l.Font) - gaps(1);
      EXPECT_EQ(l.Width, hh + gaps(1) - gaps(4));
      const int inside = Lit(px, l.X, l.Y, l.X + hh, l.Y + l.Height);
      EXPECT_GT(inside, l.Height * 2) << "the two H are drawn";
      EXPECT_GT(Lit(px, l.X, l.Y, l.X + hh / 3, l.Y + l.Height), l.Height) << "first H at the left edge";
      EXPECT_GT(Lit(px, l.X + 2 * hh / 3, l.Y, l.X + hh, l.Y + l.Height), l.Height) << "second H closed up";
      EXPECT_EQ(Lit(px, l.X - 40, l.Y - 8, l.X + hh + 40, l.Y + l.Height + 8), inside)
          << "nothing outside the box, nothing where the small letters stood";
      // Ramp 1 at its lower bound: the colour $CC9900 at full coverage.
      int best = 0;
      uint32_t colour = 0;
      for (int y = l.Y; y < l.Y + l.Height; ++y)
        for (int x = l.X; x < l.X + l.Width; ++x)
          if (Green(px, x, y) > best) {
            best = Green(px, x, y);
            colour = px[size_t(y) * width + x] & 0xFFFFFF;
          }
      EXPECT_NEAR(static_cast<int>(colour >> 16), 0xCC, 4);
      EXPECT_NEAR(static_cast<int>((colour >> 8) & 0xFF), 0x99, 4);
    }
  }
  // A picture of every glyph of both fonts, each sub-font in two lines.
  void AllGlyphs(const std::string& name) {
    const std::string& a = dg::kFontAlphabet;
    std::vector<uint32_t> px;
    for (uint8_t font = 0; font < 2; ++font) {
      ASSERT_TRUE(menu.LoadFont(font));
      std::vector<std::pair<std::string, int>> texts;
      for (int f = 0; f < 4; ++f) {
        texts.push_back({a.substr(0, 29), f});
        texts.push_back({a.substr(29), f});
      }
      Layout(texts, 8 + 296 * font, 36);
      px = Frame(font == 0);
      // Every glyph leaves ink: each of the sixteen lines is lit across its width.
      for (int k = 1; k <= 8; ++k) {
        const TLine& l = Lines[k];
        EXPECT_GT(Lit(px, l.X, l.Y, l.X + l.Width / 4, l.Y + l.Height), 0) << int(font) << " line " << k;
        EXPECT_GT(Lit(px, l.X + 3 * l.Width / 4, l.Y, l.X + l.Width, l.Y + l.Height), 0) << int(font) << " line " << k;
      }
    }
    SavePng(name, px);
  }

  kktest::GlEngine gl;
  kktest::TempDir dir;
  std::unique_ptr<kktest::CurrentDirGuard> cwd;
  uint32_t width = 0, height = 0;
  TMenu menu;
};

TEST_F(MenuTextGl, EverySubFontAtTheDesignSize) {
  Open(800, 600);
  EXPECT_EQ(FontScaleY, 1.0f) << "the unscaled path";
  CheckSubFonts("subfonts_800x600");
  AllGlyphs("glyphs_800x600");
}

TEST_F(MenuTextGl, EverySubFontScaledTo1024x768) {
  Open(1024, 768);
  EXPECT_FLOAT_EQ(FontScaleY, 1.28f);
  CheckSubFonts("subfonts_1024x768");
  AllGlyphs("glyphs_1024x768");
}

}  // namespace
