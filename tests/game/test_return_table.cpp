// The return-to-player table's player on machines made from the demo sources: its books of
// every game agree with the credit and with the game's own counts of the same games, and a
// payout value of the machine file moves the return it finds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/u_MainGame.h"
#include "rtp/return_player.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/demo_machine.h"
#include "support/machine_globals.h"

namespace {

using Overrides = kktest::SourceKeys;

class ReturnTable : public ::testing::Test {
 protected:
  void TearDown() override {
    kktest::ClearPlayState();
    ProgramPhase = 0;
  }

  // Reads a demo machine source with some keys replaced into the machine record.
  void Load(const std::string& name, const Overrides& keys = {}) {
    kktest::ClearPlayState();
    ASSERT_TRUE(kktest::ReadDemoMachine(name, keys, flags)) << MachineFileError;
  }

  // Games of the loaded machine.
  std::vector<rtp::GameBooks> Play(rtp::Player& player, int games) {
    std::vector<rtp::GameBooks> books;
    for (int n = 0; n < games; ++n) {
      rtp::GameBooks g;
      if (!player.PlayGame(g)) {
        ADD_FAILURE() << "game " << n << " does not end in state " << int(Machine.GameState);
        break;
      }
      books.push_back(g);
    }
    return books;
  }

  kktest::DemoMachine flags;
};

// "n, n, ..., n": a strip or list of count equal values.
std::string Repeat(const std::string& v, int count) {
  std::string s = v;
  for (int i = 1; i < count; ++i) s += ", " + v;
  return s;
}

// Money machines with a credit no game can spend, below a limit they never reach: no coin
// goes in and nothing is paid out, so each game's win is the credit it leaves minus the
// credit it found plus its stake, whatever features, ladders and special games it played.
TEST_F(ReturnTable, MoneyMachineBooksAgreeWithTheCreditOfEveryGame) {
  for (const char* name : {"M4DISC3", "M5CYL3", "M6CYL5", "M7DISC1"}) {
    SCOPED_TRACE(name);
    Load(name, {{"credit_limit", "32767"}});
    Machine.Credit = Machine.CreditTarget = 1000000;
    rtp::Player player(flags.digitDisplay, flags.jackpotMesh, 4711);
    int64_t won = 0, features = 0;
    for (int n = 0; n < 3000; ++n) {
      const int32_t before = Machine.Credit;
      rtp::GameBooks g;
      ASSERT_TRUE(player.PlayGame(g)) << "game " << n << ", state " << int(Machine.GameState);
      ASSERT_EQ(g.staked, Machine.CostPerGame) << "game " << n;
      ASSERT_EQ(g.won, Machine.Credit - before + g.staked) << "game " << n;
      ASSERT_EQ(Machine.Credit, Machine.CreditTarget);
      won += g.won;
    }
    const rtp::Counts& c = player.counts();
    EXPECT_EQ(c.games, 3000);
    EXPECT_EQ(c.coins, 0);
    EXPECT_EQ(c.paidOut, 0);
    EXPECT_EQ(c.won, won);
    features = c.ladders + c.chaseLights + c.specialSeries;
    EXPECT_GT(features, 0) << "the games played the machine's features";
  }
}

// Reel machines with the digit display, the player inserting coins and cashed out at the
// cap: the stakes and wins of the table are the bets and wins the game's own status panel
// counts, and coins, stakes, wins and pay-outs account for the credit left.
TEST_F(ReturnTable, ReelMachineBooksAgreeWithTheGamesOwnCounts) {
  for (const char* name : {"M1REEL3", "M3REEL5"}) {
    SCOPED_TRACE(name);
    Load(name);
    rtp::Player player(flags.digitDisplay, flags.jackpotMesh, 4711);
    const std::vector<rtp::GameBooks> books = Play(player, 3000);
    ASSERT_EQ(books.size(), 3000u);
    int64_t staked = 0, won = 0;
    for (const rtp::GameBooks& g : books) {
      ASSERT_EQ(g.staked, Machine.BetPerGame);
      staked += g.staked;
      won += g.won;
    }
    const rtp::Counts& c = player.counts();
    EXPECT_EQ(staked, Machine.TotalBet);
    EXPECT_EQ(won, Machine.TotalWon);
    EXPECT_EQ(Machine.Credit + c.paidOut, c.coins - staked + won);
    EXPECT_GT(c.coins, 0);
    EXPECT_GT(c.ladders + c.nudgePhases, 0) << "the games played the machine's ladder or nudges";
  }
}

// A machine whose every spin shows the same win returns exactly that win per stake, and a
// change of the payout value in the machine file moves the return with it: on a reel
// machine the win plan's payout (4 is a ladder step, collected with no risk taken), on a
// money machine the bonus of the middle disc's symbol.
TEST_F(ReturnTable, ThePayoutValueOfTheMachineFileIsTheReturn) {
  struct Case {
    const char* name;
    Overrides keys;
    double percent;
  };
  const Overrides reel = {{"strip0", Repeat("101", 20)}, {"strip1", Repeat("1", 20)}, {"strip2", Repeat("101", 20)}};
  const Overrides money = {{"special_counter", "0"}, {"strip1", Repeat("95", 12)}};
  auto with = [](Overrides keys, const std::string& key, const std::string& value) {
    keys.emplace_back(key, value);
    return keys;
  };
  const Case cases[] = {
      {"M1REEL3", with(reel, "win_plan", "111003"), 300},
      {"M1REEL3", with(reel, "win_plan", "111004"), 400},
      {"M7DISC1", with(money, "symbol_bonus", "0, 0, 0, 4, 0, 0, 0, 0"), 200},
      {"M7DISC1", with(money, "symbol_bonus", "0, 0, 0, 6, 0, 0, 0, 0"), 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.keys.back().second);
    Load(c.name, c.keys);
    rtp::Player player(flags.digitDisplay, flags.jackpotMesh, 99);
    const rtp::Interval v = rtp::BatchMeans(Play(player, 400));
    EXPECT_EQ(v.games, 400);
    EXPECT_DOUBLE_EQ(v.percent, c.percent);
    EXPECT_DOUBLE_EQ(v.low, c.percent);
    EXPECT_DOUBLE_EQ(v.high, c.percent);
    EXPECT_EQ(player.counts().hits, 400);
  }
}

// A run of weeks of play passes the wrap of the 32-bit frame tick: its games still end.
TEST_F(ReturnTable, GamesGoOnPastTheWrapOfTheFrameTick) {
  for (const char* name : {"M1REEL3", "M6CYL5"}) {
    SCOPED_TRACE(name);
    Load(name);
    rtp::Player player(flags.digitDisplay, flags.jackpotMesh, 4711);
    // The first pause ends 240 ms before the wrap, which the 20 ms frames step over.
    FrameTick = 0xFFFFFF00u;
    Machine.StateTimer = 0xFFFFFFF0u;
    EXPECT_EQ(Play(player, 200).size(), 200u);
  }
}

}  // namespace
