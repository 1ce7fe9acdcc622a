// The menu screens as a person uses them: paging through the manual with its page lines,
// switching the language on the system screen, which rebuilds the screens in German, and
// a three-line hint at the foot of the graphics screen, clear of the picture's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/session.h"

namespace {

constexpr int kMenuFrames = 260;
constexpr int kInfoLine = 397;  // main menu line 4, its centre
constexpr int kSetupLine = 337;  // main menu line 3
constexpr int kManualLine = 317;  // the second entry of the information menu
constexpr int kSystemLine = 376;  // the third entry of the setup menu
constexpr int kPageLineY = 493;  // "< PAGE" and "PAGE >"
constexpr kktest::DesignRect kPageArea{60, 140, 740, 460};

bool Bright(int r, int g, int b) { return std::max({r, g, b}) > 150; }

kktest::Shot Open(kktest::Session& s, int x, int y, const std::string& name) {
  s.Click(x, y);
  s.WaitFrames(5);
  s.Move(795, 595);
  s.WaitFrames(45);
  return s.Screenshot(name);
}

TEST(EndToEndScreens, TheManualPagesThroughAndTheLanguageLineSwitchesToGerman) {
  kktest::Session s({.name = "screens",
                     .stepped = true,
                     .env = {"LC_ALL=en_GB.UTF-8"},
                     .files = {{"FIRSTINT.CFG", kktest::EnglishSettingsFile()}}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(kMenuFrames)) << s.Stderr();
  const kktest::Shot menu = s.Screenshot("main_menu");

  Open(s, 400, kInfoLine, "info_menu");
  const kktest::Shot page1 = Open(s, 400, kManualLine, "manual_page_1");
  EXPECT_GT(page1.Share(kPageArea, Bright), 0.01) << "the first page's lines show";
  // The next-page line sits right, in column d from the right.
  const kktest::Shot page2 = Open(s, 660, kPageLineY, "manual_page_2");
  EXPECT_GT(page2.Changed(page1, kPageArea), 0.01) << "another page";
  EXPECT_GT(page2.Share(kPageArea, Bright), 0.01);
  const kktest::Shot back = Open(s, 140, kPageLineY, "manual_page_1_again");
  EXPECT_LT(back.Changed(page1, kPageArea), 0.01) << "the previous-page line leads back";

  s.Key("Escape");
  s.WaitFrames(45);
  Open(s, 400, kSetupLine, "setup_menu");
  const kktest::Shot english = Open(s, 400, kSystemLine, "system_english");
  // The language line (design y 200) steps to the other language and the screen rebuilds.
  const kktest::Shot german = Open(s, 400, 213, "system_german");
  EXPECT_GT(german.Changed(english, {100, 195, 700, 260}), 0.01) << "the system screen speaks German";
  s.Key("Escape");
  s.WaitFrames(45);
  s.Move(795, 595);
  s.WaitFrames(2);
  const kktest::Shot germanMenu = s.Screenshot("main_menu_german");
  EXPECT_GT(germanMenu.Changed(menu, {100, 190, 700, 480}), 0.01) << "the main menu in German";
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

// The frame's gold, light at the top and dark at the foot.
bool Gold(int r, int g, int b) { return r >= 70 && r >= g && g >= b + 20 && r >= b + 45; }
bool Hint(int r, int g, int b) { return r < 120 && g > 150 && b > 150; }

// The anti-aliasing line of the graphics screen has the longest hint, three lines, in a full
// screen of 640 x 480 and of 1024 x 768 (the mode the settings name, on a desktop that size).
TEST(EndToEndScreens, AThreeLineHintSitsClearOfTheFrameAtTheFootOfTheScreen) {
  struct Mode {
    int w, h;
    const char* code;
  };
  for (const Mode m : {Mode{640, 480, "1606400480"}, Mode{1024, 768, "3210240768"}}) {
    const std::string size = std::to_string(m.w) + "x" + std::to_string(m.h);
    SCOPED_TRACE(size);
    kktest::Session s({.name = "hints_" + size,
                       .screenWidth = m.w,
                       .screenHeight = m.h,
                       .stepped = true,
                       .env = {"LC_ALL=en_GB.UTF-8"},
                       .files = {{"FIRSTINT.CFG", kktest::SettingsFile({m.code, "0", "0", "0", "0", "0", "29", "0",
                                                                         "0", "0", "0", "0", "0", "0"})}}});
    ASSERT_TRUE(s.Start()) << s.Error();
    ASSERT_TRUE(s.WaitFrames(kMenuFrames)) << s.Stderr();
    Open(s, 400, kSetupLine, "setup_menu");
    Open(s, 400, 257, "graphics");
    s.Move(400, 423);  // ANTI ALIASING, design y 410
    s.WaitFrames(40);
    const kktest::Shot shot = s.Screenshot("graphics_hint");
    ASSERT_FALSE(shot.Empty());
    EXPECT_EQ(shot.WinW, m.w);
    // The three hint lines fill design y 537 to 595.
    for (const kktest::DesignRect line : {kktest::DesignRect{100, 540, 700, 555}, kktest::DesignRect{60, 559, 740, 574},
                                          kktest::DesignRect{40, 578, 760, 594}})
      EXPECT_GT(shot.Share(line, Hint), 0.03) << "a hint line at design y " << line.Top;
    for (int y = 536; y < 596; ++y)
      EXPECT_LT(shot.Share({100, y, 700, y + 1}, Gold), 0.2) << "a gold line through the hints at design y " << y;
    EXPECT_GT(shot.Share({100, 598, 700, 600}, Gold), 0.5) << "the frame's foot below them";
    EXPECT_EQ(s.Close(), 0) << s.Stderr();
  }
}

}  // namespace
