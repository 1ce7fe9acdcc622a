// End to end on a money machine, played as a person plays it: the machine started from
// the main menu, a coin thrown in, a game played; then, back on the machine choice, the
// simulation started, its game count rising.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/session.h"

namespace {

// Design points of the menu lines (centred lines, the middle of each).
constexpr int kCentre = 400;
constexpr int kStartMachine = 217;  // main menu line 1: start the selected machine
constexpr int kSimulation = 228;    // machine choice line 18

// M4DISC3 from its default camera: the windows of the three discs, the game count of the
// simulation and the credit display.
constexpr kktest::DesignRect kDiscs[3] = {{290, 150, 340, 180}, {388, 225, 413, 262}, {458, 150, 508, 180}};
constexpr kktest::DesignRect kGameCount = {250, 188, 550, 214};
constexpr kktest::DesignRect kCredit = {452, 338, 500, 356};  // its ones and cents

bool LitRed(int r, int g, int b) { return r > 170 && g < 110 && b < 110; }

TEST(MoneyMachineSession, CoinsGamesAndTheSimulationOnM4DISC3) {
  // An English player whose selected machine (the twelfth settings line) is the fourth, M4DISC3.
  std::vector<std::string> settings = {"1608000600", "0", "0", "0", "0", "0", "29", "0", "0", "0", "0", "3", "0", "0"};
  kktest::Session s({.name = "money_machine", .stepMs = 40, .stepped = true,
                     .files = {{"FIRSTINT.CFG", kktest::SettingsFile(settings)}}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(101 + 60)) << s.Stderr();
  s.Screenshot("01_main_menu");
  s.Click(kCentre, kStartMachine);
  s.Move(795, 595);
  ASSERT_TRUE(s.WaitFrames(150));
  const kktest::Shot before = s.Screenshot("03_play");

  s.Key("F5");  // a coin of 5.00; the game starts once the credit has counted up
  ASSERT_TRUE(s.WaitFrames(600, std::chrono::seconds(240)));  // 24 s of game time
  const kktest::Shot after = s.Screenshot("04_after_game");
  // A disc may stop where it stood (1 in 16); all three hardly ever do.
  int moved = 0;
  for (const kktest::DesignRect& d : kDiscs) moved += after.Changed(before, d) > 0.05 ? 1 : 0;
  EXPECT_GE(moved, 1) << "the discs stand at new positions";
  // 0.00 before; after two games the credit may differ in one digit window only (5.00).
  EXPECT_GT(after.Changed(before, kCredit), 0.02) << "the credit changed";
  EXPECT_GT(after.Share(kCredit, LitRed), 0.05) << "the credit display shows the credit";

  s.Key("Escape");
  ASSERT_TRUE(s.WaitFrames(100));
  s.Click(kCentre, kSimulation);
  s.Move(795, 595);
  ASSERT_TRUE(s.WaitFrames(100));
  const kktest::Shot sim = s.Screenshot("05_simulation");
  ASSERT_TRUE(s.WaitFrames(200, std::chrono::seconds(120)));
  const kktest::Shot later = s.Screenshot("06_simulation_later");
  EXPECT_GT(sim.Spread(kGameCount), 60) << "the game count shows";
  EXPECT_GT(later.Changed(sim, kGameCount), 0.01) << "the game count rose";
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

}  // namespace
