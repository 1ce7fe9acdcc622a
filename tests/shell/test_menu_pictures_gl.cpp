// The generated menu pictures with the game's own texts over them, on the GL device and
// read back at 640 x 480, 800 x 600 and 1024 x 768: every hint text of every menu screen,
// in both languages and both fonts, sits clear of the pictures' gold frame; every page of
// the information files fits inside the frame and draws in a bright colour. Pictures of a
// three-line hint and of every information page are kept in the build tree
// (menu_pictures_gl/*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datagen/paint/png_writer.h"
#include "framework/u_Encrypt.h"
#include "framework/u_surface.h"
#include "framework/u_texture.h"
#include "platform/device_gl.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Menu_text.h"
#include "shell/u_Variables.h"
#include "support/gl_engine.h"
#include "support/temp_tree.h"

namespace {

struct Box {
  int x0, y0, x1, y1;  // screen pixels, right and bottom exclusive
};

// The screens with hints, by the picture behind them.
struct PictureScreens {
  const char* picture;
  std::vector<uint8_t> screens;
};
const PictureScreens kPictures[] = {
    {"G-1.ZQG", {1}}, {"G-2.ZQG", {2, 6, 7, 8}}, {"DEFAULT.ZQG", {3, 10, 11, 12}}, {"G-49.ZQG", {49}}};

class MenuPicturesGl : public ::testing::Test {
 protected:
  void Open(int w, int h) {
    width = w;
    height = h;
    if (!gl.Open(static_cast<uint32_t>(w), static_cast<uint32_t>(h))) GTEST_SKIP() << "no GL device";
    gl.engine->Width = w;
    gl.engine->Height = h;
    cwd = std::make_unique<kktest::CurrentDirGuard>(std::filesystem::path(KK_DATAS_DIR));
    BaseSeed = FixedBaseSeed;
    Menu = &menu;
    MenuText = &text;
    Effects = &effects;
    ScreenSettings.DesignWidth = 800;
    ScreenSettings.DesignHeight = 600;
    ScaleX = static_cast<float>(w) / 800;
    ScaleY = static_cast<float>(h) / 600;
    for (int r = 0; r < 6; ++r) ColourRamps[r] = StartupColourRamps[r];
    for (TLine& l : Lines) l = TLine{};
    Hints = THint{};
    LineCount = 25;
    FontCount = 2;
    HintsOn = 1;
    WindowCaption = "KLIMPERKASTE 3";
    CurrentScreen = PreviousScreen = HoveredLine = 0;
  }
  void TearDown() override {
    for (TKXTexture* t : {&picture, &FontTexture}) *t = TKXTexture{};
    for (TLine& l : Lines) l = TLine{};
    Hints = THint{};
    Language = 0;
    Menu = nullptr;
    MenuText = nullptr;
    Effects = nullptr;
    FontCount = 0;
    InfoFile = InfoPage = 0;
    ScaleX = ScaleY = FontScaleX = FontScaleY = 0;
  }

  void LoadPicture(const std::string& name) {
    ASSERT_EQ(LoadTexture("GRAPHICS\\" + name, 0, 1, picture, 1, BaseSeed, false, true), 0) << name;
  }
  // The picture stretched over the back buffer, the menu lines and the hint lines over it.
  std::vector<uint32_t> Draw(bool lines, bool hints) {
    auto& dev = *gl.device;
    dev.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    dev.BeginScene();
    Engine->SpriteEngine->BeginDraw();
    DrawFullScreen(picture, 0xFFFFFFFFu);
    if (lines) menu.DrawLines();
    if (hints) menu.DrawHintLines();
    Engine->SpriteEngine->EndDraw();
    dev.EndScene();
    std::vector<uint32_t> px;
    EXPECT_TRUE(plat::ReadBackBuffer(dev, px));
    return px;
  }
  static int R(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
  static int G(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int B(uint32_t p) { return static_cast<int>(p & 0xFF); }
  // The frame's gold, from its light top to its dark foot, also when filtered down.
  static bool Gold(uint32_t p) { return R(p) >= 70 && R(p) >= G(p) && G(p) >= B(p) + 20 && R(p) >= B(p) + 45; }
  // Rows that are gold across most of the middle of the screen, and columns that are gold
  // down most of it: the frame's lines (and any other long line of the picture).
  void GoldLines(const std::vector<uint32_t>& px, std::vector<int>& rows, std::vector<int>& cols) const {
    rows.clear();
    cols.clear();
    for (int y = 0; y < height; ++y) {
      int n = 0;
      for (int x = width / 6; x < width * 5 / 6; ++x) n += Gold(px[size_t(y) * width + x]);
      if (n > width * 2 / 3 * 3 / 5) rows.push_back(y);
    }
    for (int x = 0; x < width; ++x) {
      int n = 0;
      for (int y = height / 6; y < height * 5 / 6; ++y) n += Gold(px[size_t(y) * width + x]);
      if (n > height * 2 / 3 * 3 / 5) cols.push_back(x);
    }
  }
  void SavePng(const std::string& name, const std::vector<uint32_t>& px) const {
    dg::Canvas c{width, height};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) c.Set(x, y, dg::Rgb(px[size_t(y) * width + x] & 0xFFFFFFu));
    const dg::Bytes png = dg::EncodePng(c, dg::PngKind::Rgb);
    const std::filesystem::path out = std::filesystem::path(KK_BIN_DIR) / ".." / "tests" / "menu_pictures_gl";
    std::filesystem::create_directories(out);
    std::ofstream f(out / (name + ".png"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  // Hovers line k of screen s as the hover logic does (clear, then fill and lay out) and
  // gives the boxes of the hint lines that got a text.
  std::vector<Box> Hover(uint8_t s, int k) {
    CurrentScreen = s;
    for (TLine& l : Lines) l.Hovered = 0;
    Lines[k].Hovered = 1;
    menu.ClearHintLines();
    text.ShowHints();
    std::vector<Box> boxes;
    for (int n = 1; n <= 3; ++n)  // the hint arrays count from 1
      if (Hints.TextLength[n] > 0)
        boxes.push_back({Hints.X[n], Hints.Y[n], Hints.X[n] + Hints.Width[n], Hints.Y[n] + Hints.Height[n]});
    return boxes;
  }

  void HintsClearOfTheFrame(int w, int h) {
    Open(w, h);
    if (IsSkipped()) return;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (const PictureScreens& ps : kPictures) {
      SCOPED_TRACE(std::string(ps.picture) + " at " + size);
      LoadPicture(ps.picture);
      std::vector<int> rows, cols;
      const std::vector<uint32_t> bare = Draw(false, false);
      GoldLines(bare, rows, cols);
      int checked = 0, lowest = 0, left = w, right = 0;
      for (uint8_t font = 0; font < 2; ++font) {
        ASSERT_TRUE(menu.LoadFont(font));
        Hover(1, 1);  // a first layout gives the hint lines their heights
        for (uint8_t language = 0; language < 2; ++language) {
          Language = language;
          for (uint8_t s : ps.screens)
            for (uint8_t reel = 0; reel < 2; ++reel) {
              Machine.IsReelMachine = reel;
              for (int k = 1; k <= 25; ++k)
                for (const Box& b : Hover(s, k)) {
                  SCOPED_TRACE("screen " + std::to_string(s) + " line " + std::to_string(k) + " font " +
                               std::to_string(font) + " language " + std::to_string(language));
                  ++checked;
                  lowest = std::max(lowest, b.y1);
                  left = std::min(left, b.x0);
                  right = std::max(right, b.x1);
                  for (int y : rows) EXPECT_FALSE(y >= b.y0 - 1 && y <= b.y1) << "a gold line at row " << y;
                  for (int x : cols) {
                    if (x < b.x0 - 1 || x > b.x1) continue;
                    for (int y = b.y0; y < b.y1; ++y) {
                      EXPECT_FALSE(Gold(bare[size_t(y) * w + x])) << "a gold line at column " << x << ", row " << y;
                    }
                  }
                }
            }
        }
      }
      EXPECT_GT(checked, 20);
      // The frame is there: its foot below the lowest hint, its sides left and right of them.
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](int y) { return y > lowest; })) << "no foot found";
      EXPECT_TRUE(std::any_of(cols.begin(), cols.end(), [&](int x) { return x < left; })) << "no left side";
      EXPECT_TRUE(std::any_of(cols.begin(), cols.end(), [&](int x) { return x > right; })) << "no right side";
    }
    // The longest three-line hint (the anti-aliasing line of the graphics screen) to look at.
    LoadPicture("G-2.ZQG");
    ASSERT_TRUE(menu.LoadFont(0));
    Language = 1;
    Hover(6, 10);
    Hints.Alpha = 255;
    SavePng("hint_three_lines_" + size, Draw(false, true));
  }

  // Every page of the program, manual and credits files, in both languages and both fonts:
  // each line inside the frame with a margin, and drawn bright (a dim line reads as
  // switched off).
  void InformationPagesFitAndReadBright(int w, int h) {
    Open(w, h);
    if (IsSkipped()) return;
    LoadPicture("DEFAULT.ZQG");
    std::vector<int> rows, cols;
    GoldLines(Draw(false, false), rows, cols);
    int inner = 0, outer = width;
    for (int x : cols) {
      if (x < width / 2)
        inner = std::max(inner, x);
      else
        outer = std::min(outer, x);
    }
    ASSERT_GT(inner, 0) << "the frame's sides";
    ASSERT_LT(outer, width);
    const int margin = 24 * w / 800;
    for (uint8_t font = 0; font < 2; ++font) {
      ASSERT_TRUE(menu.LoadFont(font));
      for (uint8_t language = 0; language < 2; ++language) {
        Language = language;
        for (uint8_t file = 10; file <= 12; ++file) {
          InfoFile = file;
          for (InfoPage = 0;; ++InfoPage) {
            const std::string name = std::string(file == 10   ? "program"
                                                 : file == 11 ? "manual"
                                                              : "credits") +
                                     (language ? "_de" : "_en") + "_page" + std::to_string(InfoPage + 1) + "_font" +
                                     std::to_string(font) + "_" + std::to_string(w) + "x" + std::to_string(h);
            SCOPED_TRACE(name);
            CurrentScreen = file;
            text.BuildScreen(false);
            const std::vector<uint32_t> px = Draw(true, false);
            if (font == 0 && w == 800) SavePng(name, px);
            for (int k = 5; k <= 12; ++k) {
              const TLine& l = Lines[k];
              if (l.Kind == 0 || l.TextLength == 0 || l.Width <= 0) continue;
              SCOPED_TRACE("line " + std::to_string(k) + " \"" + l.Text + "\"");
              EXPECT_GE(l.X, inner + margin);
              EXPECT_LE(l.X + l.Width, outer - margin);
              int brightest = 0;
              for (int y = l.Y; y < l.Y + l.Height; ++y)
                for (int x = l.X; x < l.X + l.Width; ++x) {
                  const uint32_t p = px[size_t(y) * width + x];
                  brightest = std::max({brightest, R(p), G(p), B(p)});
                }
              EXPECT_GT(brightest, 200) << "the line draws dim";
            }
            ASSERT_LT(InfoPage, 40);
            if (Lines[4].Kind != 1) break;
          }
        }
      }
    }
  }

  kktest::GlEngine gl;
  std::unique_ptr<kktest::CurrentDirGuard> cwd;
  int width = 0, height = 0;
  TMenu menu;
  TMenuText text;
  TEffects effects;
  TKXTexture picture;
};

TEST_F(MenuPicturesGl, HintLinesSitClearOfTheFrameAt640x480) { HintsClearOfTheFrame(640, 480); }
TEST_F(MenuPicturesGl, HintLinesSitClearOfTheFrameAt800x600) { HintsClearOfTheFrame(800, 600); }
TEST_F(MenuPicturesGl, HintLinesSitClearOfTheFrameAt1024x768) { HintsClearOfTheFrame(1024, 768); }

TEST_F(MenuPicturesGl, InformationPagesFitAndReadBrightAt640x480) { InformationPagesFitAndReadBright(640, 480); }
TEST_F(MenuPicturesGl, InformationPagesFitAndReadBrightAt800x600) { InformationPagesFitAndReadBright(800, 600); }
TEST_F(MenuPicturesGl, InformationPagesFitAndReadBrightAt1024x768) { InformationPagesFitAndReadBright(1024, 768); }

}  // namespace
