// Closing the window (SIGTERM, a close request) in the middle of play stores the real
// credit: a coin still counting up on the display is kept, and a competition's money never
// replaces the player's stored credit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace {

constexpr int kCentre = 400;
constexpr int kStartMachine = 217;  // main menu line 1: start the selected machine
constexpr int kCompetition = 452;   // machine choice line 19 of a money machine
constexpr kktest::DesignRect kCredit = {310, 357, 402, 382};  // M1REEL3's credit digits

// The credit line of a machine's state file in the copied data folder.
std::string StoredCredit(const kktest::Session& s, const std::string& machine) {
  const std::vector<std::string> l = s.ReadDatasFile("MACHINES\\" + machine + ".CFG");
  return l.empty() ? "none" : l[0];
}

// The settings of an English player whose selected machine is the given one (line 12).
std::string PlayerOf(int machine) {
  return kktest::SettingsFile(
      {"1608000600", "0", "0", "0", "0", "0", "29", "0", "0", "0", "0", std::to_string(machine), "0", "0"});
}

// M1REEL3 at its first bet of 5.00: F5 throws in five bets, 25.00, which the digit display
// counts up in seven steps of 80 ms. On a clock of 5 ms per frame the window is closed a
// few frames after the coin, long before the display shows it all.
TEST(EndToEndClose, AClosingWindowKeepsACoinStillCountingUp) {
  kktest::Session s({.name = "close_counting", .stepMs = 5, .stepped = true,
                     .files = {{"FIRSTINT.CFG", PlayerOf(0)}}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(101 + 300)) << s.Stderr();
  s.Click(kCentre, kStartMachine);
  s.Move(795, 595);
  ASSERT_TRUE(s.WaitFrames(600));  // the play screen, and the machine ready for coins
  const kktest::Shot ready = s.Screenshot("01_ready");
  s.Key("F5");
  const kktest::Shot counting = s.Screenshot("02_counting");
  EXPECT_GT(counting.Changed(ready, kCredit), 0.01) << "the display has begun to count";
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
  EXPECT_EQ(StoredCredit(s, "M1REEL3"), "2500");
}

// M4DISC3: a coin, a game or two, ESC stores the player's credit; then a competition with
// its own credit is started and the window closed while it runs: the stored credit is the
// player's.
TEST(EndToEndClose, ClosingTheWindowInACompetitionKeepsThePlayersCredit) {
  kktest::Session s({.name = "close_competition", .stepMs = 40, .stepped = true,
                     .files = {{"FIRSTINT.CFG", PlayerOf(3)}}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(101 + 60)) << s.Stderr();
  s.Click(kCentre, kStartMachine);
  s.Move(795, 595);
  ASSERT_TRUE(s.WaitFrames(150));
  s.Key("F4");  // 2.00
  ASSERT_TRUE(s.WaitFrames(300, std::chrono::seconds(120)));
  s.Key("Escape");
  ASSERT_TRUE(s.WaitFrames(100));
  const std::string players = StoredCredit(s, "M4DISC3");
  ASSERT_NE(players, "none") << "ESC stored the machine's state";
  ASSERT_NE(players, "0");

  s.Click(kCentre, kCompetition);
  s.Move(795, 595);
  ASSERT_TRUE(s.WaitFrames(100));
  s.Screenshot("01_competition_start_text");
  s.Key("space");
  ASSERT_TRUE(s.WaitFrames(250, std::chrono::seconds(120)));
  s.Screenshot("02_competition_running");
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
  EXPECT_EQ(StoredCredit(s, "M4DISC3"), players);
}

}  // namespace
