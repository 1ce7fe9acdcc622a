// The menu line table and the layout codes: placement across and down, behaviour,
// wrap and hint layout, clearing, and malformed tokens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/kx_engine.h"
#include "shell/u_Menu.h"
#include "support/menu_fixture.h"

namespace {

// The test font: glyph cells Cell[f] pixels wide, with the design heights of the demo fonts.
constexpr const int (&Cell)[4] = kktest::TestFontCell;

// Runs the layout calls against the global line and hint tables, with a test font of fixed cell
// widths so that every expected position can be worked out by hand. The tables outlive a test, so
// they are reset both before and after each one.
class MenuLines : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<TKXEngine>();
    Engine = engine.get();
    kktest::UseTestFont();
    for (TLine& l : Lines) l = TLine{};
    Hints = THint{};
    Screen(800, 600);
  }
  void TearDown() override {
    // The global pointer goes to null here because the engine it points to belongs to the fixture
    // and is destroyed right after TearDown.
    Engine = nullptr;
    for (TLine& l : Lines) l = TLine{};
    Hints = THint{};
  }
  // A back buffer of w x h on the 800 x 600 design, font size 100 %.
  void Screen(int w, int h) { kktest::UseTestScreen(*engine, w, h); }

  TMenu menu;
  std::unique_ptr<TKXEngine> engine;
};

TEST_F(MenuLines, PlacementAcrossByColumnRightEdgeOrCentre) {
  Lines[1].Text = "AB";
  Lines[1].XOffset = 10;
  Lines[4].Text = "ABC";
  Lines[2].Text = "HELLO";
  Lines[1].HasHint = 1;
  menu.LayoutLinesX("1A20,4d11,2-01,");

  // Cells of 10 + spacing 1, less the spacing after the last glyph, less the base
  // spacing of each gap between characters.
  EXPECT_EQ(Lines[1].Width, 11 + 11 - 1 - 2);
  EXPECT_EQ(Lines[1].X, 10) << "left screen edge plus the design offset";
  EXPECT_EQ(Lines[1].Font, 2);
  // The flag was 1 before the call, so the token's 0 has to be written, not merely skipped.
  EXPECT_EQ(Lines[1].HasHint, 0);
  EXPECT_EQ(Lines[1].Height, 17);
  EXPECT_EQ(Lines[1].TextLength, 2);

  EXPECT_EQ(Lines[4].Font, 1);
  EXPECT_EQ(Lines[4].HasHint, 1);
  EXPECT_EQ(Lines[4].X + Lines[4].Width, 800 - 92) << "right edge 3/26 of the width from the right (92.3)";

  EXPECT_EQ(Lines[2].Font, 0);
  EXPECT_EQ(Lines[2].Width, 5 * 21 - 1 - 4 * 2);
  // With a width of 96 this is (800 - 96) / 2 = 352.
  EXPECT_EQ(Lines[2].X, (800 - Lines[2].Width) / 2);
}

TEST_F(MenuLines, OneAndTwoDigitLineNumbersAndTheLastToken) {
  for (int k : {5, 6, 9, 10, 11}) Lines[k].Text = "X";
  menu.LayoutLinesX("9-11,10-11,5A31,6A31");
  EXPECT_EQ(Lines[9].Font, 1);
  EXPECT_EQ(Lines[10].Font, 1);
  EXPECT_EQ(Lines[10].HasHint, 1);
  EXPECT_EQ(Lines[1].HasHint, 0) << "\"10-11,\" names line 10, not line 1";
  EXPECT_EQ(Lines[5].Font, 3);
  EXPECT_EQ(Lines[6].Font, 0) << "a token without its final comma is ignored";
  EXPECT_EQ(Lines[6].TextLength, 0);

  menu.LayoutLinesY("1-01,10300,");  // "1-01," reads line 1 at design y "-01": not a number
  EXPECT_EQ(Lines[10].Y, 300);
  EXPECT_EQ(Lines[1].Y, 0);

  // An empty code holds no token and must leave the earlier layout as it was.
  const TLine before = Lines[9];
  menu.LayoutLinesX("");
  menu.SetLineBehaviour("");
  EXPECT_EQ(Lines[9].X, before.X);
  EXPECT_EQ(Lines[9].Kind, before.Kind);
}

// The drawing adds the letter step after every character, so the right-aligned and
// centred placements shift the line to keep the drawn right edge or centre in place.
TEST_F(MenuLines, LetterStepKeepsTheDrawnRightEdgeAndCentre) {
  Screen(1024, 768);
  Lines[3].Text = "12345";
  Lines[3].LetterStep = -1;
  Lines[3].XOffset = 24;
  Lines[4].Text = "12345";
  Lines[4].LetterStep = 3;
  menu.LayoutLinesX("3a01,4-01,");
  // Five characters have four steps between them; the step after the last one moves nothing
  // visible. Here that is -1 x 4 x 1.28 = -5.12 pixels, and the tolerance of one pixel allows for
  // rounding.
  const double steps3 = Lines[3].LetterStep * 4 * ScaleX;
  EXPECT_NEAR(Lines[3].X + Lines[3].Width + steps3, 1024 + 24 * ScaleX, 1.0);
  const double steps4 = Lines[4].LetterStep * 4 * ScaleX;
  EXPECT_NEAR(Lines[4].X + (Lines[4].Width + steps4) / 2, 512, 1.0);
  EXPECT_EQ(Lines[3].Height, 44) << "34 x 1.28 = 43.52";
}

TEST_F(MenuLines, VerticalPositionScalesDesignPixels) {
  Screen(1024, 768);
  menu.LayoutLinesY("20545,1030,");
  EXPECT_EQ(Lines[20].Y, 698) << "545 x 1.28 = 697.6";
  EXPECT_EQ(Lines[1].Y, 38) << "030 x 1.28 = 38.4";
}

TEST_F(MenuLines, BehaviourCodes) {
  Lines[1].FixedColour = 0x123456;
  Lines[1].Phase = 12;
  menu.SetLineBehaviour("011-A0150,073-K0000,082-A0200,021-A0149,");
  EXPECT_EQ(Lines[1].Kind, 1);
  EXPECT_EQ(Lines[1].ColourRamp, 1);
  EXPECT_EQ(Lines[1].PulseSpeed, 0);
  EXPECT_EQ(Lines[1].ValueCount, 1);
  EXPECT_EQ(Lines[1].TargetScreen, 50);
  EXPECT_EQ(Lines[1].Phase, 170) << "ramp 1's lower bound";
  // Setting a behaviour also drops a fixed colour left on the line; -1 stands for none.
  EXPECT_EQ(Lines[1].FixedColour, -1);

  EXPECT_EQ(Lines[7].Kind, 3);
  EXPECT_EQ(Lines[7].ColourRamp, 3);
  EXPECT_EQ(Lines[7].PulseSpeed, 300);
  EXPECT_EQ(Lines[7].Phase, 240);

  EXPECT_EQ(Lines[8].Kind, 2);
  EXPECT_EQ(Lines[8].ColourRamp, 2) << "\"-\" takes the ramp of the kind";
  EXPECT_EQ(Lines[8].ValueCount, 2);

  EXPECT_EQ(Lines[2].TargetScreen, 49);
  menu.SetWrapLines("3,4,");
  EXPECT_EQ(Lines[3].Wrap, 1);
  EXPECT_EQ(Lines[4].Wrap, 1);
  EXPECT_EQ(Lines[2].Wrap, 0);
}

TEST_F(MenuLines, QuitConfirmation) {
  CurrentScreen = 99;
  menu.ClearLines();
  Lines[1].Text = "REALLY QUIT?";
  Lines[2].Text = "NO";
  Lines[3].Text = "YES";
  menu.LayoutLinesX("1-01,2D11,3d11,");
  menu.LayoutLinesY("1320,2380,3380,");
  menu.SetLineBehaviour("013-A0000,021-A0100,031-A0101,");
  // Twelve glyphs of 21, less 1 for the last spacing and 11 gaps of 2: 252 - 1 - 22 = 229.
  EXPECT_EQ(Lines[1].Width, 229);
  EXPECT_EQ(Lines[1].X, 286) << "(800 - 229) / 2 = 285.5 rounds to even";
  EXPECT_EQ(Lines[2].X, 92);
  EXPECT_EQ(Lines[3].X + Lines[3].Width, 708);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Lines[k].HasHint, 1);
  EXPECT_EQ(Lines[1].Y, 320);
  EXPECT_EQ(Lines[2].Y, 380);
  EXPECT_EQ(Lines[3].Y, 380);
  EXPECT_EQ(Lines[1].Kind, 3);
  EXPECT_EQ(Lines[2].ValueCount, 1);
  EXPECT_EQ(Lines[2].TargetScreen, 0);
  EXPECT_EQ(Lines[3].TargetScreen, 1);
  // The fixture does not reset the current screen, so the test puts it back itself.
  CurrentScreen = 0;
}

TEST_F(MenuLines, ClearLinesKeepsOptionValuesAndHoverState) {
  CurrentScreen = 20;
  Lines[1] = TLine{};
  Lines[1].ValueCount = 3;  // an option line
  Lines[1].Value = 2;
  Lines[1].TargetScreen = 20;
  Lines[2].Value = 5;  // a text line leading to the screen being built
  Lines[2].TargetScreen = 20;
  Lines[3].Value = 4;  // a text line leading elsewhere
  Lines[3].TargetScreen = 7;
  Lines[4].Hovered = 1;
  Lines[4].Phase = 200;
  Lines[4].Height = 26;
  Lines[4].FixedColour = 0xFF;
  Lines[4].Text = "X";
  Lines[4].Kind = 1;
  Lines[4].Wrap = 1;
  ScreenChangeEffect = TScreenChangeEffect{};
  menu.ClearLines();
  EXPECT_EQ(Lines[1].Value, 2);
  EXPECT_EQ(Lines[2].Value, 0);
  EXPECT_EQ(Lines[3].Value, 4);
  EXPECT_EQ(Lines[1].ValueCount, 0);
  EXPECT_EQ(Lines[1].TargetScreen, 0);
  EXPECT_EQ(Lines[4].Hovered, 1);
  EXPECT_EQ(Lines[4].Phase, 200);
  EXPECT_EQ(Lines[4].Height, 26);
  // The fixed colour outlives the clearing; it is SetLineBehaviour that removes it.
  EXPECT_EQ(Lines[4].FixedColour, 0xFF);
  EXPECT_TRUE(Lines[4].Text.empty());
  EXPECT_EQ(Lines[4].Kind, 0);
  EXPECT_EQ(Lines[4].Wrap, 0);
  EXPECT_EQ(LineCount, 25);
  EXPECT_EQ(ScreenChangeEffect.PictureEffect, 3);
  EXPECT_EQ(ScreenChangeEffect.OverlayEffect, 4);
  EXPECT_EQ(ScreenChangeEffect.PictureTime, 250);
  EXPECT_EQ(ScreenChangeEffect.OverlayTime, 350);
  CurrentScreen = 0;
}

TEST_F(MenuLines, HintLinesStackUpFromTheBottomWithTheirLastHeights) {
  Screen(1024, 768);
  Hints.Text[2] = "OLD";
  Hints.Alpha = 0.7f;
  menu.ClearHintLines();
  EXPECT_EQ(Hints.Y[3], 762) << "595 x 1.28 = 761.6";
  // All heights are still 0, so only the gap of 2 pixels separates the lines; unlike the base line
  // it is not scaled.
  EXPECT_EQ(Hints.Y[2], 760);
  EXPECT_EQ(Hints.Y[1], 758);
  EXPECT_TRUE(Hints.Text[2].empty());
  EXPECT_EQ(Hints.Colour[1], 0x00FFFF) << "the hint ramp's upper colour";
  EXPECT_EQ(Hints.Alpha, 0);

  Hints.Text[1] = "LEFT";
  Hints.Text[2] = "CENTRE";
  Hints.Text[3] = "RIGHT";
  Hints.Y[1] = 5;
  // Hint tokens have no hint digit: line, column and font only.
  menu.LayoutHintLines("1A2,2-2,3b2,");
  EXPECT_EQ(Hints.Y[1], 5) << "the hint layout does not move lines down";
  EXPECT_EQ(Hints.X[1], 0);
  // 11 x 1.28 rounds to 14 per glyph; the five gaps of 2 x 1.28 to 13.
  EXPECT_EQ(Hints.Width[2], 6 * 14 - 1 - 13);
  EXPECT_EQ(Hints.X[2], (1024 - Hints.Width[2]) / 2);
  EXPECT_EQ(Hints.X[3] + Hints.Width[3], 1024 - 39) << "one 26th of 1024 is 39.4";
  EXPECT_EQ(Hints.Height[3], 22) << "17 x 1.28 = 21.76";
  EXPECT_EQ(Hints.TextLength[2], 6);
  menu.ClearHintLines();
  EXPECT_EQ(Hints.Y[3], 762 - 22);
  EXPECT_EQ(Hints.Y[2], 762 - 22 - 2 - 22);
}

// Every malformed token is skipped whole: nothing of the table changes.
TEST_F(MenuLines, MalformedTokensAreSkipped) {
  // The text makes a wrongly accepted token visible. "1A01," would leave X at 0, the left edge,
  // but set TextLength to 2.
  for (TLine& l : Lines) l.Text = "AB";
  Lines[0].Text.clear();
  const auto unchanged = [](const char* what) {
    for (int k = 0; k < 26; ++k) {
      SCOPED_TRACE(what);
      EXPECT_EQ(Lines[k].X, 0) << k;
      EXPECT_EQ(Lines[k].Y, 0) << k;
      EXPECT_EQ(Lines[k].TextLength, 0) << k;
      EXPECT_EQ(Lines[k].Kind, 0) << k;
      EXPECT_EQ(Lines[k].Wrap, 0) << k;
    }
  };
  const char* across[] = {"0A01,", "26A01,", "1A41,", "1AX1,", "A01,", "01,", "x1A01,", "-1A01,", " 1A01,"};
  for (const char* c : across) menu.LayoutLinesX(c);
  unchanged("across");
  // "100," is one digit short, since a line number and three digits of y are needed.
  const char* down[] = {"0100,", "26100,", "1X00,", "1-10,", "100,", "110 ,"};
  for (const char* c : down) menu.LayoutLinesY(c);
  unchanged("down");
  const char* behaviour[] = {"011-A015,", "261-A0150,", "016-A0000,", "0X1-A0000,", "16-A0000,",
                             "011-A0X00,", "011-A000Y,", "1-A0000,"};
  for (const char* c : behaviour) menu.SetLineBehaviour(c);
  unchanged("behaviour");
  const char* wrap[] = {"0,", "26,", "x,", ",", "1x,"};
  for (const char* c : wrap) menu.SetWrapLines(c);
  unchanged("wrap");
  for (const char* c : {"0A1,", "4A1,", "1A4,", "A1,"}) menu.LayoutHintLines(c);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Hints.TextLength[n] + Hints.Width[n] + Hints.X[n], 0) << n;

  // Only the first 255 characters of a code are read.
  std::string longCode = ",";
  while (longCode.size() < 251) longCode += "1100,";
  // The leading comma and fifty tokens of five characters make 251, so this token fills characters
  // 252 to 256. Cut at 255 it lacks its comma and is ignored like any unfinished token.
  longCode += "2200,";
  menu.LayoutLinesY(longCode);
  EXPECT_EQ(Lines[1].Y, 100);
  EXPECT_EQ(Lines[2].Y, 0) << "its comma is character 256";
}

}  // namespace
