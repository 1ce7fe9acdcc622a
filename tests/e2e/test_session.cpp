// The scripted-session driver itself: the real game on its own X display, seen through
// screenshots, with input reaching it and a close request ending it with exit code 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/session.h"

namespace {

TEST(Session, StartsTheGameOnItsOwnDisplayTakesScreenshotsAndClosesIt) {
  kktest::Session s({.name = "session_smoke"});
  ASSERT_TRUE(s.Start()) << s.Error();
  EXPECT_TRUE(std::filesystem::exists(s.DatasDir() / "FILELIST.TXT"));
  const long before = s.Frames();
  ASSERT_TRUE(s.WaitFrames(20)) << s.Stderr();
  EXPECT_GE(s.Frames(), before + 20);

  s.Move(400, 300);
  s.Key("space");
  kktest::Shot shot = s.Screenshot("running");
  ASSERT_FALSE(shot.Empty());
  EXPECT_EQ(shot.Width, 800);
  EXPECT_EQ(shot.Height, 600);
  EXPECT_TRUE(std::filesystem::exists(shot.File));
  EXPECT_TRUE(s.Running());

  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

// The frame of the menu pictures, gold.
bool Gold(int r, int g, int b) { return r >= 70 && r >= g && g >= b + 20 && r >= b + 45; }

// A first start asks for 800 x 600 full screen; on a larger bare X screen (no window manager
// to honour the request) the game's own window must still cover the screen, so the whole
// picture shows and clicks land where they are aimed.
TEST(Session, AFullScreenStartCoversABareScreenLargerThanItsMode) {
  kktest::Session s({.name = "bare_screen_1024", .screenWidth = 1024, .screenHeight = 768, .stepped = true});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(200)) << s.Stderr();
  const kktest::Shot language = s.Screenshot("language_choice");
  ASSERT_FALSE(language.Empty());
  EXPECT_EQ(language.WinX, 0);
  EXPECT_EQ(language.WinY, 0);
  EXPECT_EQ(language.WinW, 1024);
  EXPECT_EQ(language.WinH, 768);
  s.Click(400, 213);  // ENGLISH
  ASSERT_TRUE(s.WaitFrames(200)) << s.Stderr();
  const kktest::Shot menu = s.Screenshot("main_menu");
  ASSERT_FALSE(menu.Empty());
  EXPECT_GT(menu.Changed(language, {100, 190, 700, 480}), 0.02) << "the click reached the language line";
  // The frame shows on all four sides of the screen, the menu lines within it.
  for (const kktest::Shot* shot : {&language, &menu}) {
    EXPECT_GT(shot->Share({100, 596, 700, 600}, Gold), 0.3) << shot->File << ": the frame's foot";
    EXPECT_GT(shot->Share({100, 8, 700, 12}, Gold), 0.3) << shot->File << ": the frame's top";
    EXPECT_GT(shot->Share({7, 100, 11, 500}, Gold), 0.3) << shot->File << ": the frame's left side";
    EXPECT_GT(shot->Share({789, 100, 793, 500}, Gold), 0.3) << shot->File << ": the frame's right side";
  }
  for (const int y : {217, 277, 337, 397, 457}) EXPECT_GT(menu.Spread({250, y - 12, 550, y + 12}), 40) << y;
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

}  // namespace
