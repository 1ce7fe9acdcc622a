// The game as a person starts it: the splash with its loading bar, the main menu over its
// background, the mouse cursor, and the end of the program.
#include <gtest/gtest.h>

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

}  // namespace
