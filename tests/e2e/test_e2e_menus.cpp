// The game as a person starts it: the splash with its loading bar, the main menu over its
// background, the mouse cursor, and the end of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/session.h"

namespace {

// Green of the loading bar's filling.
bool Green(int r, int g, int b) { return g > 120 && g > r + 40 && g > b + 40; }

TEST(EndToEndMenus, TheSplashShowsItsLoadingBarGrowingStepByStep) {
  kktest::Session s({.name = "menus", .stepped = true});
  ASSERT_TRUE(s.Start()) << s.Error();

  // Frame 1 loads the splash; each later frame is one loading step and uncovers
  // 3.95 design pixels of the bar from the left.
  ASSERT_TRUE(s.WaitFrames(40)) << s.Stderr();
  kktest::Shot splash = s.Screenshot("splash_step_40");
  ASSERT_FALSE(splash.Empty());
  EXPECT_GT(splash.Spread({0, 0, 800, 480}), 60) << "the splash picture shows";
  EXPECT_GT(splash.Share({366, 503, 500, 528}, Green), 0.8) << "the bar is done up to about x 520";
  EXPECT_LT(splash.Share({560, 503, 750, 528}, Green), 0.05) << "and covered beyond";
  ASSERT_TRUE(s.WaitFrames(40)) << s.Stderr();
  kktest::Shot later = s.Screenshot("splash_step_80");
  EXPECT_GT(later.Share({366, 503, 670, 528}, Green), 0.8);
  EXPECT_LT(later.Changed(splash, {0, 0, 800, 480}), 0.01) << "only the bar moves";

  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

// A close request while the loading makes the machine's textures (steps 40 to 60) or the
// menu's picture (60 to 98) on its worker ends the program normally.
TEST(EndToEndMenus, ClosingDuringTheLoadingEndsNormally) {
  for (int frames : {44, 75}) {
    SCOPED_TRACE(frames);
    kktest::Session s({.name = "menus_close", .stepped = true});
    ASSERT_TRUE(s.Start()) << s.Error();
    ASSERT_TRUE(s.WaitFrames(frames)) << s.Stderr();
    EXPECT_EQ(s.Close(), 0) << s.Stderr();
  }
}

}  // namespace

namespace {

// Line centres of the menus in design pixels, as their layout puts them.
constexpr int kMainLines[] = {217, 277, 337, 397, 457};  // start, machine, setup, info, exit
constexpr int kSubLines[] = {256, 317, 376};             // the three entries of setup and info
constexpr int kYes[2] = {118, 393};

bool Bright(int r, int g, int b) { return std::max({r, g, b}) > 150; }

// Clicks a line, moves the mouse out of the way and lets the transitions run out.
kktest::Shot Open(kktest::Session& s, int x, int y, const std::string& name) {
  s.Click(x, y);
  s.WaitFrames(5);
  s.Move(795, 595);
  s.WaitFrames(45);
  return s.Screenshot(name);
}

kktest::Shot Escape(kktest::Session& s, const std::string& name) {
  s.Key("Escape");
  s.WaitFrames(45);
  return s.Screenshot(name);
}

TEST(EndToEndMenus, EveryMenuScreenByMouseTheMachineIn3DAndQuittingThroughTheExitPictures) {
  kktest::Session s({.name = "menus_walk", .stepped = true, .remove = {"FIRSTINT.CFG"}});
  ASSERT_TRUE(s.Start()) << s.Error();
  // A first start with two languages: the language choice swings in over its picture.
  ASSERT_TRUE(s.WaitFrames(101 + 75 + 18 + 10)) << s.Stderr();
  s.Move(795, 595);
  s.WaitFrames(2);
  const kktest::Shot language = s.Screenshot("language_choice");
  EXPECT_GT(language.Share({330, 203, 470, 223}, Bright), 0.05) << "ENGLISH shows";
  EXPECT_GT(language.Share({330, 243, 470, 263}, Bright), 0.05) << "DEUTSCH shows";
  Open(s, 400, 213, "english_chosen");
  s.WaitFrames(20);
  s.Move(795, 595);
  s.WaitFrames(2);
  const kktest::Shot menu = s.Screenshot("main_menu");
  // The five lines are readable: text pixels on each line, none between them.
  for (int y : kMainLines) {
    EXPECT_GT(menu.Share({220, y - 10, 580, y + 10}, Bright), 0.08) << "text on the line at " << y;
    EXPECT_LT(menu.Share({220, y + 22, 580, y + 26}, Bright), 0.01) << "nothing below the line at " << y;
  }

  // Every screen is reached by mouse and left with Escape back to the main menu.
  struct Walk {
    const char* name;
    int via;  // -1: straight from the main menu
    int x, y;
  };
  const Walk walks[] = {
      {"setup", -1, 400, kMainLines[2]},         {"graphics", kMainLines[2], 400, kSubLines[0]},
      {"sound", kMainLines[2], 400, kSubLines[1]}, {"system", kMainLines[2], 400, kSubLines[2]},
      {"info", -1, 400, kMainLines[3]},          {"program_infos", kMainLines[3], 400, kSubLines[0]},
      {"manual", kMainLines[3], 400, kSubLines[1]}, {"credits", kMainLines[3], 400, kSubLines[2]},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    kktest::Shot before = menu;
    if (w.via >= 0) before = Open(s, 400, w.via, std::string(w.name) + "_via");
    const kktest::Shot there = Open(s, w.x, w.y, w.name);
    EXPECT_GT(there.Changed(before, {0, 0, 800, 600}), 0.01) << "the screen changed";
    EXPECT_GT(there.Changed(menu, {0, 0, 800, 600}), 0.2) << "away from the main menu";
    EXPECT_GT(there.Spread({100, 60, 700, 400}), 60) << "texts show";
    const kktest::Shot back = Escape(s, std::string(w.name) + "_escape");
    EXPECT_LT(back.Changed(menu, {0, 0, 800, 600}), 0.02) << "Escape led back to the main menu";
  }

  // The machine choice shows the machine in 3D through its picture's clear middle: the
  // swaying camera moves it there, while the hall around stays.
  const kktest::Shot choice = Open(s, 400, kMainLines[1], "machine_choice");
  s.WaitFrames(60);
  const kktest::Shot swayed = s.Screenshot("machine_choice_later");
  EXPECT_GT(choice.Spread({320, 180, 480, 420}), 80) << "the machine shows";
  EXPECT_GT(swayed.Changed(choice, {320, 180, 480, 420}), 0.05) << "the camera sways";
  EXPECT_LT(swayed.Changed(choice, {20, 250, 95, 480}), 0.01) << "the hall does not";
  EXPECT_LT(Escape(s, "machine_choice_escape").Changed(menu, {0, 0, 800, 600}), 0.02);

  // EXIT opens the prompt; YES runs the exit pictures and the program ends with 0.
  const kktest::Shot prompt = Open(s, 400, kMainLines[4], "quit_prompt");
  EXPECT_GT(prompt.Changed(menu, {0, 0, 800, 600}), 0.2);
  EXPECT_GT(prompt.Share({kYes[0] - 20, kYes[1] - 8, kYes[0] + 20, kYes[1] + 8}, Bright), 0.1) << "YES shows";
  const kktest::Shot exit3 = Open(s, kYes[0], kYes[1], "exit_picture_3");
  EXPECT_GT(exit3.Changed(prompt, {0, 0, 800, 600}), 0.15) << "the first exit picture swung in";
  s.WaitFrames(150);
  const kktest::Shot exit2 = s.Screenshot("exit_picture_2");
  EXPECT_GT(exit2.Changed(exit3, {100, 380, 700, 460}), 0.02) << "the next exit picture has other words";
  EXPECT_TRUE(s.Running());
  EXPECT_EQ(s.WaitExit(std::chrono::seconds(120)), 0) << s.Stderr();
}

}  // namespace
