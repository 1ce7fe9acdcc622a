// Bitmap fonts: the generated demo fonts read back, the metrics file and its errors,
// loading a font by index, the wrap of glyph strips into rows and the text measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "datagen/datagen.h"
#include "datagen/fonts/gen_fonts.h"
#include "framework/u_Encrypt.h"
#include "platform/text.h"
#include "shell/u_Menu.h"
#include "support/model_device.h"
#include "support/temp_tree.h"

namespace {

// Keeps the order, so element i is the line that error messages call i + 1.
plat::StringList ToList(const std::vector<std::string>& lines) {
  plat::StringList l;
  for (const std::string& s : lines) l.Add(s);
  return l;
}

// The demo fonts are built once for the whole file.
const dg::BitmapFont& Demo(const std::string& stem) {
  // Each font is built on first request and kept under its stem. Map entries do not move, so a
  // reference handed out earlier stays valid when another stem is added. Tests that need a variant
  // copy the font first.
  static std::map<std::string, dg::BitmapFont> fonts;
  auto it = fonts.find(stem);
  if (it == fonts.end()) it = fonts.emplace(stem, dg::BuildBitmapFont(dg::DemoFontSpec(stem))).first;
  return it->second;
}

TEST(DemoFonts, EveryGlyphCellLiesInThePictureWithInkAndAClearGap) {
  for (const char* stem : {"DEJAVU", "DEJAVUC"}) {
    SCOPED_TRACE(stem);
    const dg::BitmapFont& font = Demo(stem);
    TFontMetricsFile f{};
    std::string error;
    ASSERT_TRUE(ReadFontMetrics(ToList(font.ofs), "FONTS\\X.OFS", f, error)) << error;
    EXPECT_EQ(f.SubFonts, 4);
    EXPECT_EQ(f.Ramps, 2);
    EXPECT_EQ(f.Glyphs, 58);
    EXPECT_EQ(f.FontSizePercent, 100);
    // For each sub-font, up to four strip positions at which a new row begins. The first row needs
    // no entry, so five rows are the most that fit.
    uint16_t rows[4][4];
    ASSERT_TRUE(WrapFontRows(f, font.picture.Width(), rows));
    const int expectedHeight[4] = {34, 26, 17, 22};
    int blockEnd = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(f.Height[i], expectedHeight[i], 2) << "sub-font " << i;
      // The row height must exceed the glyph height, or neighbouring rows would touch.
      EXPECT_LT(f.Height[i], f.RowHeight);
      EXPECT_GE(f.OriginY[i], blockEnd) << "sub-font blocks must not overlap";
      int lastRow = 0;
      for (int g = 0; g < 58; ++g) {
        // The loader's placement: the highest row that begins before the glyph's end.
        int r = 0;
        // Entry k - 1 is the start of row k, and row 0 is what remains when no entry matches. With
        // starts at 90 and 180, a glyph ending at 90 stays in row 0 and one ending at 120 goes to
        // row 1.
        for (int k = 4; k >= 1 && r == 0; --k)
          if (rows[i][k - 1] != NoRow && rows[i][k - 1] < f.GlyphX[i][g + 1]) r = k;
        lastRow = std::max(lastRow, r);
        // Boundaries run on across the rows, so the start of the row is subtracted: a glyph at 90
        // in a row that begins at 90 sits at OriginX.
        const int left = f.OriginX[i] + f.GlyphX[i][g] - (r ? rows[i][r - 1] : 0);
        const int cell = f.GlyphX[i][g + 1] - f.GlyphX[i][g];
        const int top = f.OriginY[i] + r * f.RowHeight;
        // A cell ends with BaseSpacing empty columns, and something must be left over for the
        // glyph itself.
        ASSERT_GT(cell - f.BaseSpacing, 0) << "glyph " << g;
        ASSERT_GE(left, 0);
        ASSERT_LE(left + cell, font.picture.Width()) << "glyph " << g;
        ASSERT_LE(top + f.Height[i], font.picture.Height());
        // Alpha is summed separately for the drawn part and the trailing gap. The ink must add up
        // to more than four opaque pixels, while the gap has to be exactly 0, or a neighbour would
        // show at the glyph's edge.
        int ink = 0, gap = 0;
        for (int y = top; y < top + f.Height[i]; ++y)
          for (int x = left; x < left + cell; ++x)
            (x < left + cell - f.BaseSpacing ? ink : gap) += font.picture.Get(x, y).a;
        // The space is the one glyph allowed to have no ink.
        if (dg::kFontAlphabet[g] != ' ') {
          EXPECT_GT(ink, 255 * 4) << "glyph " << g << " of sub-font " << i;
        }
        EXPECT_EQ(gap, 0) << "glyph " << g << " of sub-font " << i;
      }
      // The first pixel line below the last row in use. The next sub-font may not begin above it.
      blockEnd = f.OriginY[i] + (lastRow + 1) * f.RowHeight;
    }
    EXPECT_LE(blockEnd, font.picture.Height());
  }
}

// A metrics file of one sub-font with G glyphs of the given boundaries, ramps K.
std::vector<std::string> SmallOfs(const std::vector<int>& glyphX, int ramps = 1) {
  std::vector<std::string> o = {"7", "0", "0", "0", "0", "100", "20", "0", std::to_string(ramps - 1),
                                std::to_string(glyphX.size() - 1), "0", "1", "0", "16", "3"};
  // Six lines a ramp, beginning with MaxPhase and MinPhase and ending with ColourAtMax.
  for (int j = 0; j < ramps; ++j)
    for (const char* v : {"200", "10", "100", "50", "4473924", "8947848"}) o.push_back(v);
  // Glyph g reaches from boundary g to g + 1, so n glyphs need n + 1 boundaries.
  for (int x : glyphX) o.push_back(std::to_string(x));
  o.push_back("2");   // base spacing
  o.push_back("-1");  // spacing adjust
  return o;
}

TEST(FontMetricsFile, ReadsEveryFieldAtItsLine) {
  TFontMetricsFile f{};
  std::string error;
  // Two ramps, so that the checks on Ramp[1] and on the boundaries after it fail if the reader
  // steps by anything but six lines a ramp.
  ASSERT_TRUE(ReadFontMetrics(ToList(SmallOfs({0, 10, 25}, 2)), "F.OFS", f, error)) << error;
  EXPECT_EQ(f.SubFonts, 1);
  EXPECT_EQ(f.Ramps, 2);
  EXPECT_EQ(f.Glyphs, 2);
  EXPECT_EQ(f.OriginX[0], 7);
  EXPECT_EQ(f.RowHeight, 20);
  EXPECT_EQ(f.Spacing[0], 1);
  EXPECT_EQ(f.Height[0], 16);
  EXPECT_EQ(f.OriginY[0], 3);
  EXPECT_EQ(f.Ramp[1].MaxPhase, 200);
  EXPECT_EQ(f.Ramp[1].MinPhase, 10);
  EXPECT_EQ(f.Ramp[1].ColourAtMax, 8947848);
  EXPECT_EQ(f.GlyphX[0][2], 25);
  EXPECT_EQ(f.BaseSpacing, 2);
  EXPECT_EQ(f.SpacingAdjust[0], -1);

  std::vector<std::string> o = SmallOfs({0, 10, 25});
  // The font size is lenient and falls back to 100. Other fields, such as a height, make the file
  // an error when they are no number.
  o[5] = "LARGE";
  ASSERT_TRUE(ReadFontMetrics(ToList(o), "F.OFS", f, error));
  EXPECT_EQ(f.FontSizePercent, 100) << "a font size that is no number";
  o[8] = "-1";  // no ramps: the glyph block moves up
  // Takes out the six ramp lines at 15 to 20. The boundaries now begin at index 15, where the
  // reader must look for them when it finds no ramps.
  o.erase(o.begin() + 15, o.begin() + 21);
  ASSERT_TRUE(ReadFontMetrics(ToList(o), "F.OFS", f, error)) << error;
  EXPECT_EQ(f.Ramps, 0);
  EXPECT_EQ(f.GlyphX[0][1], 10);
}

TEST(FontMetricsFile, MalformedFilesAreErrorsNamingFileAndLine) {
  struct Case {
    int line;
    const char* value;  // nullptr: the file ends before this line
    const char* says;
  };
  const Case cases[] = {
      {7, "4", "line 8 is 4, outside"},           // five sub-fonts
      {8, "6", "line 9 is 6"},                    // seven ramps
      {9, "61", "line 10 is 61"},                 // 61 glyphs
      {0, "40000", "line 1 is 40000"},            // OriginX beyond a SmallInt
      {6, "-1", "line 7 is -1"},                  // RowHeight below a Word
      {13, "X", "line 14 is no number"},          // a Height
      {19, "-5", "line 20 is -5"},                // a negative colour
      {15, "256", "line 16 is 256"},              // MaxPhase beyond a Byte
      {22, "70000", "line 23 is 70000"},          // a glyph boundary beyond a Word
      {25, "128", "line 26 is 128"},              // SpacingAdjust beyond a ShortInt
      {24, nullptr, "line 25 is missing"},
      {9, nullptr, "line 10 is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> o = SmallOfs({0, 10, 25});
    // The indices in the cases hold for this layout alone, so a change to SmallOfs is caught here
    // first.
    ASSERT_EQ(o.size(), 26u);
    if (c.value) {
      o[c.line] = c.value;
    } else {
      o.resize(c.line);
    }
    TFontMetricsFile f{};
    std::string error;
    EXPECT_FALSE(ReadFontMetrics(ToList(o), "FONTS\\BAD.OFS", f, error));
    // The message must name the file as well as the line.
    EXPECT_NE(error.find("FONTS\\BAD.OFS"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(FontMetricsFile, StripsWrapWhereAGlyphWouldCrossThePictureEdge) {
  TFontMetricsFile f{};
  f.SubFonts = 1;
  // Cells of 30: boundaries 0, 30, ..., 300.
  f.Glyphs = 10;
  // Eleven boundaries for ten glyphs, the last one at 300.
  for (int g = 0; g <= 10; ++g) f.GlyphX[0][g] = static_cast<uint16_t>(30 * g);
  uint16_t rows[4][4];
  // The last glyph ends exactly at the width of 300 and still counts as fitting.
  ASSERT_TRUE(WrapFontRows(f, 300, rows));
  for (uint16_t r : rows[0]) EXPECT_EQ(r, NoRow) << "everything fits";
  ASSERT_TRUE(WrapFontRows(f, 90, rows));
  // A glyph ending exactly at the edge (90) stays; the next starts row 1 at 90.
  EXPECT_EQ(rows[0][0], 90);
  EXPECT_EQ(rows[0][1], 180);
  EXPECT_EQ(rows[0][2], 270);
  EXPECT_EQ(rows[0][3], NoRow);
  // One pixel less and the third glyph, which ends at 90, no longer fits. Two cells a row give
  // starts at 60, 120, 180 and 240, which fills all four entries.
  ASSERT_TRUE(WrapFontRows(f, 89, rows));
  EXPECT_EQ(rows[0][0], 60);
  EXPECT_EQ(rows[0][3], 240) << "five rows";
  // At 50 one cell fits a row, so ten glyphs would need ten rows and there is no room to record
  // the starts.
  EXPECT_FALSE(WrapFontRows(f, 50, rows)) << "a sixth row";
}

// A data folder with three fonts listed: the demo font, a damaged one and one without picture.
class LoadFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BaseSeed = FixedBaseSeed;
    dg::BeginOutput(dir.Str());
    // The order sets the indices: GOOD is 0, SMALL is 1 and DEJAVU is 2. GOOD has no files until a
    // test writes them through Good.
    dg::EmitLines("FONTS.TXT", {"GOOD", "SMALL", "DEJAVU"}, dg::Req::Required);
    dg::EmitBitmapFont("DEJAVU", Demo("DEJAVU"), dg::Req::Required);
    dg::BitmapFont small{dg::Canvas(64, 64), SmallOfs({0, 10, 25})};
    dg::EmitBitmapFont("SMALL", small, dg::Req::Required);
    // The font files are looked up under relative names, so the current directory has to be the
    // output folder before a font is loaded.
    cwd = std::make_unique<kktest::CurrentDirGuard>(dir.Path());
    FontCount = 3;
    ScaleX = 1.28f;
    ScaleY = 1.25f;
    // Loading a font overwrites these global ramps, so each test begins from the startup values.
    for (int r = 0; r < 6; ++r) ColourRamps[r] = StartupColourRamps[r];
    FontIndex = 0;
  }
  void TearDown() override {
    // Lets go of the global texture while the engine member still exists, since the members are
    // destroyed after TearDown.
    FontTexture = TKXTexture{};
    FontCount = 0;
    ScaleX = ScaleY = FontScaleX = FontScaleY = 0;
  }
  // Writes a damaged variant of the demo font under the stem GOOD.
  void Good(const std::vector<std::string>& ofs, int width = 1024) {
    // A copy, because Demo hands out the shared font that other tests read.
    dg::BitmapFont f = Demo("DEJAVU");
    f.ofs = ofs;
    // For another width a blank picture is enough, as the wrap depends on the width and the
    // boundaries and not on the pixels.
    if (width != f.picture.Width()) f.picture = dg::Canvas(width, f.picture.Height());
    dg::EmitBitmapFont("GOOD", f, dg::Req::Required);
  }

  // Members are destroyed in reverse order, so the directory guard goes before the folder it was
  // set to.
  kktest::TempDir dir;
  std::unique_ptr<kktest::CurrentDirGuard> cwd;
  RecordingEngine rec{800, 600};
  TMenu menu;
};

TEST_F(LoadFontTest, AnIndexBeyondTheListLoadsTheLastFont) {
  // Index 5 with three fonts in the list is brought down to 2, and FontIndex stores the corrected
  // value.
  ASSERT_TRUE(menu.LoadFont(5));
  EXPECT_EQ(FontIndex, 2);
  EXPECT_EQ(FontTexture.Width, 1024);
  TFontMetricsFile f{};
  std::string error;
  ASSERT_TRUE(ReadFontMetrics(ToList(Demo("DEJAVU").ofs), "X", f, error));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FontTable[i].Height, f.Height[i]);
    EXPECT_EQ(FontTable[i].OriginY, f.OriginY[i]);
    // 58 glyphs have 59 boundaries.
    EXPECT_EQ(std::memcmp(FontTable[i].GlyphX, f.GlyphX[i], 59 * sizeof(uint16_t)), 0);
  }
  uint16_t rows[4][4];
  // Works out the expected rows at the picture's real width, so the loader's table is compared
  // with the same rule the tests above pin down.
  ASSERT_TRUE(WrapFontRows(f, 1024, rows));
  EXPECT_EQ(std::memcmp(RowStart, rows, sizeof rows), 0);
  EXPECT_NE(RowStart[0][0], NoRow) << "the largest sub-font wraps";
  EXPECT_EQ(RowStart[2][0], NoRow);
  EXPECT_EQ(RowHeight, f.RowHeight);
  EXPECT_EQ(BaseSpacing, 2);
  // The demo font's size is 100 percent, so the font scales equal the screen scales.
  EXPECT_FLOAT_EQ(FontScaleX, 1.28f);
  EXPECT_FLOAT_EQ(FontScaleY, 1.25f);
  EXPECT_EQ(ColourRamps[1].MinPhase, 170);
  EXPECT_EQ(ColourRamps[1].ColourAtMax, 0xFFFF00);
  EXPECT_EQ(ColourRamps[1].PulseMax, 250) << "pulse bounds are not in the file";
}

TEST_F(LoadFontTest, ARefusedFontLeavesThePreviousOneWhole) {
  // A good font goes in first, so that there is a state to compare with after every refusal.
  ASSERT_TRUE(menu.LoadFont(2));
  const TFontMetrics table[4] = {FontTable[0], FontTable[1], FontTable[2], FontTable[3]};
  const TColourRamp ramp0 = ColourRamps[0];
  // Holding the texture itself shows that a refused font does not replace it even for a moment
  // with another object that stays.
  const plat::TexturePtr picture = FontTexture.Texture;

  // These metrics are sound. The case fails through the picture of 200 pixels it is paired with,
  // which makes the strips wrap too often.
  std::vector<std::string> sixRows = Demo("DEJAVU").ofs;
  struct Case {
    const char* what;
    std::vector<std::string> ofs;
    int width;
    const char* says;
  };
  std::vector<std::string> fiveFonts = Demo("DEJAVU").ofs;
  // The highest index 4 means five sub-fonts, one more than the table holds.
  fiveFonts[7] = "4";
  const Case cases[] = {
      {"five sub-fonts", fiveFonts, 1024, "FONTS\\GOOD.OFS is damaged: line 8"},
      {"truncated", std::vector<std::string>(sixRows.begin(), sixRows.begin() + 200), 1024, "line 201 is missing"},
      {"six rows", sixRows, 200, "more than five rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Good(c.ofs, c.width);
    testing::internal::CaptureStderr();
    // The checks after this prove that nothing was stored before the whole font had been accepted:
    // index, picture, metrics and ramp are still those of font 2.
    EXPECT_FALSE(menu.LoadFont(0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(FontIndex, 2);
    EXPECT_EQ(FontTexture.Texture, picture);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&FontTable[i], &table[i], sizeof table[i]), 0) << i;
    EXPECT_EQ(ColourRamps[0].ColourAtMax, ramp0.ColourAtMax);
  }

  // No picture, or no metrics file: the same, the first without a message.
  std::filesystem::remove(dir.Path() / "FONTS" / "GOOD.ZQP");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(menu.LoadFont(0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // SMALL keeps its picture, so here the metrics file is what is missing, and that is reported.
  std::filesystem::remove(dir.Path() / "FONTS" / "SMALL.OFS");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(menu.LoadFont(1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FONTS\\SMALL.OFS cannot be read"), std::string::npos);
  EXPECT_EQ(FontTexture.Texture, picture);
  EXPECT_EQ(FontIndex, 2);
}

TEST_F(LoadFontTest, ASmallFileKeepsTheSubFontsAndRampsItDoesNotHold) {
  // The larger font fills every table first. The small one then holds one sub-font, one ramp and
  // two glyphs, and the loader writes over those entries without clearing the rest.
  ASSERT_TRUE(menu.LoadFont(2));
  const TFontMetrics font1 = FontTable[1];
  const uint16_t glyph5 = FontTable[0].GlyphX[5];
  ASSERT_TRUE(menu.LoadFont(1));
  EXPECT_EQ(FontTable[0].OriginX, 7);
  // The file's three boundaries replace entries 0 to 2, and entry 5 below still belongs to the
  // demo font.
  EXPECT_EQ(FontTable[0].GlyphX[2], 25);
  EXPECT_EQ(FontTable[0].GlyphX[5], glyph5) << "boundaries beyond the file's glyphs stay";
  EXPECT_EQ(std::memcmp(&FontTable[1], &font1, sizeof font1), 0);
  EXPECT_EQ(SpacingAdjust[0], -1);
  EXPECT_EQ(ColourRamps[0].ColourAtMax, 8947848);
  EXPECT_EQ(ColourRamps[1].ColourAtMax, 0xFFFF00) << "the file holds one ramp";
}

class TextWidthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontTable[1] = TFontMetrics{};
    // Every glyph is 9 wide, so the expected widths depend on the number of glyphs and the
    // rounding alone.
    for (int g = 0; g <= 60; ++g) FontTable[1].GlyphX[g] = static_cast<uint16_t>(9 * g);
    FontTable[1].Spacing = 1;
  }
  // The scale is a global that the tests here change.
  void TearDown() override { FontScaleX = 0; }
  TMenu menu;
};

TEST_F(TextWidthTest, SumsRoundedAdvancesOfTheGlyphsOnly) {
  FontScaleX = 1.0f;
  EXPECT_EQ(menu.TextWidth("", 1), 0);
  EXPECT_EQ(menu.TextWidth("A1b", 1), menu.TextWidth("A1", 1)) << "a small b has no glyph";
  // Each glyph advances 9 + 1 = 10, and the spacing after the last one is taken off, which gives
  // 19.
  EXPECT_EQ(menu.TextWidth("A1", 1), 10 + 10 - 1);
  // Each (9 + 1) x 1.25 = 12.5 rounds to 12, the spacing 1.25 to 1.
  FontScaleX = 1.25f;
  EXPECT_EQ(menu.TextWidth("A", 1), 11);
  // Rounding is done per glyph: 12 + 12 - 1 = 23. Rounding the sum of 25 - 1.25 once would give
  // 24.
  EXPECT_EQ(menu.TextWidth("A\xC4", 1), 23);
  EXPECT_EQ(menu.GlyphIndex('\xC4'), 55);
  EXPECT_EQ(menu.GlyphIndex('\xDC'), 57);
  EXPECT_EQ(menu.GlyphIndex('_'), 54);
  // 255 marks a character without a glyph, which TextWidth passes over. Small letters are among
  // them, with or without an umlaut.
  for (char c : std::string("abz#'*;=[]\xE4")) EXPECT_EQ(menu.GlyphIndex(c), 255) << c;
  // A character's place in the generator's alphabet must be the index the menu looks up, or text
  // would be drawn with the wrong glyphs.
  for (size_t g = 0; g < dg::kFontAlphabet.size(); ++g) EXPECT_EQ(static_cast<size_t>(menu.GlyphIndex(dg::kFontAlphabet[g])), g);
}

}  // namespace
