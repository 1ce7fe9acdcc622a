// The reel machine played as a person plays it: from the machine choice into the first
// machine (M1REEL3), money in by F5, games started with SPACE; the credit display counts
// the money in and the bets, and the reels stop at new positions.
#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace {

constexpr int kEnglish = 213;      // the language choice of a first start
constexpr int kMachineLine = 277;  // main menu: to the machine choice
constexpr int kStartReel = 510;    // machine choice: START GAME of a reel machine
// The reels and the credit digits of M1REEL3 on the play screen, design pixels.
constexpr kktest::DesignRect kReels = {285, 210, 515, 270};
constexpr kktest::DesignRect kCredit = {318, 337, 402, 356};

void Open(kktest::Session& s, int y, int frames) {
  s.Click(400, y);
  s.Move(795, 595);
  s.WaitFrames(frames);
}

TEST(EndToEndReel, MoneyInAndGamesWithSpaceOnTheFirstReelMachine) {
  kktest::Session s({.name = "reel_play", .stepped = true, .remove = {"FIRSTINT.CFG"}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(101 + 90)) << s.Stderr();
  Open(s, kEnglish, 90);
  Open(s, kMachineLine, 90);
  Open(s, kStartReel, 90);
  const kktest::Shot ready = s.Screenshot("ready");
  ASSERT_FALSE(ready.Empty());

  s.Key("F5");
  s.WaitFrames(60);
  const kktest::Shot coins = s.Screenshot("money_in");
  EXPECT_GT(coins.Changed(ready, kCredit), 0.01) << "the credit display counted the money in";

  kktest::Shot before = coins;
  for (int game = 1; game <= 3; ++game) {
    SCOPED_TRACE(game);
    // The generator is seeded from the clock: a win before may still hold the machine in an
    // offer or a count, which times out; SPACE is pressed again after it.
    bool started = false;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) {
      s.Key("space");
      s.WaitFrames(60);
      const kktest::Shot running = s.Screenshot("running_" + std::to_string(game));
      started = running.Changed(before, kCredit) > 0.01;
      if (!started) s.WaitFrames(400);
    }
    EXPECT_TRUE(started) << "the bet was taken from the credit";
    // Long enough for a win's risk ladder to collect by itself (24 blinks of 250 ms) and the
    // credit to count it in, so the next SPACE starts a game and takes no risk.
    s.WaitFrames(900);
    const kktest::Shot after = s.Screenshot("after_game_" + std::to_string(game));
    EXPECT_GT(after.Changed(before, kReels), 0.02) << "the reels stand at new positions";
    before = after;
  }
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

}  // namespace
