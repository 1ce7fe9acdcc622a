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

}  // namespace
