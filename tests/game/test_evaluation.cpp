// Win evaluation on demo machines made by the generator: codes by machine type, jokers and
// lamps, lamp groups, special and bonus entries, the jackpot, the risk ladder entry of the
// disc machines and what the likelihood calculation sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "datagen/machines/machine_source.h"
#include "game/u_MainGame.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace m = dg::machine;

namespace {

using Overrides = std::vector<std::pair<std::string, std::string>>;

// Reads a demo machine, with some source keys replaced, into the machine record.
void LoadMachine(const std::string& name, const Overrides& keys = {}) {
  m::Source src = m::Load(std::string(KK_SOURCE_DIR) + "/data/machines/" + name + ".machine");
  for (const auto& [k, v] : keys) src.Set(k, v);
  plat::StringList lines;
  for (const auto& s : m::Emit(src).lines) lines.Add(s);
  Machine = TMachineState{};
  std::string title;
  ASSERT_TRUE(TMenuText().ReadMachineLines(lines, "Machines\\TEST.txt", title)) << MachineFileError;
}

// Puts the given strip values at stop position 0 of strips 0..2 and stops every reel there.
void Show(uint32_t s0, uint32_t s1, uint32_t s2) {
  Machine.ReelStrip[0][0] = s0;
  Machine.ReelStrip[1][0] = s1;
  Machine.ReelStrip[2][0] = s2;
  for (auto& p : Machine.StopPos) p = 0;
}

class Evaluation : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Machine = TMachineState{};
    ProgramPhase = PhasePlay;
    CurrentScreen = 0;
    Likelihood = TLikelihoodState{};
    CompetitionMode = 0;
    CompetitionPoints = 0;
    SimulationWon = 0;
    Lines[6].Text.clear();
  }
  TMainGame game_;
};

}  // namespace

// A matching jackpot entry (payout 89) wins over larger payouts before and after it, and the
// win is a random amount in JackpotBase .. JackpotBase + JackpotRange - 1.
TEST_F(Evaluation, JackpotEntryWinsOverLargerPayouts) {
  LoadMachine("M1REEL3", {{"win_plan", "777200, 777089, 700150, 0"}});
  plat::RandSeed = 12345;
  for (int spin = 0; spin < 20; ++spin) {
    Show(707, 7, 707);
    const int w = game_.EvaluateSpin(true);
    EXPECT_EQ(Machine.JackpotHit, 1);
    EXPECT_GE(w, Machine.JackpotBase);
    EXPECT_LT(w, Machine.JackpotBase + Machine.JackpotRange);
    EXPECT_EQ(Machine.Code1, w);
    EXPECT_EQ(Machine.LastWin, w);
  }
  Show(707, 7, 505);  // only 700150 matches
  EXPECT_EQ(game_.EvaluateSpin(true), 150);
  EXPECT_EQ(Machine.JackpotHit, 0);
}

// The win-plan digits of each reel count and of type 2, whose left symbol may have two digits.
TEST_F(Evaluation, WinPlanDigitsByReelCount) {
  struct Case {
    const char* machine;
    const char* plan;
    uint32_t s0, s1, s2;
    uint8_t stop3, stop4;  // stop positions of reels 3 and 4 (lower digits of strips 0 and 2)
    uint32_t s0low, s2low;
    int win;
  };
  const Case cases[] = {
      {"M1REEL3", "123010, 120007, 100003", 102, 2, 305, 0, 0, 0, 0, 10},
      {"M1REEL3", "123010, 120007, 100003", 102, 2, 405, 0, 0, 0, 0, 7},
      {"M2REEL4", "1234050, 1230040, 1204030", 101, 2, 304, 1, 0, 404, 0, 50},
      {"M2REEL4", "1234050, 1230040, 1204030", 101, 2, 304, 1, 0, 405, 0, 40},
      {"M3REEL5", "12345060, 12340050", 101, 2, 303, 1, 1, 404, 505, 60},
      {"M3REEL5", "12345060, 12340050", 101, 2, 303, 1, 1, 404, 506, 50},
      {"M3REEL5", "12345060, 12340050", 101, 3, 303, 1, 1, 404, 505, 0},
      {"M6CYL5", "970003, 11106, 10002", 9701, 5, 203, 0, 0, 0, 0, 3},
      {"M6CYL5", "970003, 11106, 10002", 101, 1, 101, 0, 0, 0, 0, 6},
      {"M6CYL5", "970003, 11106, 10002", 101, 2, 101, 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.plan);
    LoadMachine(c.machine, {{"win_plan", c.plan}, {"has_risk_ladder", "0"}});
    Show(c.s0, c.s1, c.s2);
    Machine.ReelStrip[0][1] = c.s0low;
    Machine.ReelStrip[2][1] = c.s2low;
    Machine.StopPos[3] = c.stop3;
    Machine.StopPos[4] = c.stop4;
    EXPECT_EQ(game_.EvaluateSpin(false), c.win);
  }
}

// Type 0: upper left equal to lower right with the joker in the middle completes line 1 by
// the joker. A lamp of that symbol with a minus sign does not light on a joker line; one
// with a plus sign sets the result code and lights every lamp of the symbol.
TEST_F(Evaluation, TypeZeroJokerLineAndLampSign) {
  struct Case {
    const char* lamps;
    uint8_t resultCode;
    std::vector<int> lit;
  };
  const Case cases[] = {
      {"-12, 2, 4, 6, 8, -2, -4, -6, -8, 20, 40, 30", 0, {}},
      {"-12, 2, 4, 6, 12, -2, -4, -6, -8, 20, 40, 30", 12, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lamps);
    LoadMachine("M4DISC3", {{"lamp_symbols", c.lamps}, {"has_risk_ladder", "0"}});
    Show(1203, 91, 512);
    game_.EvaluateSpin(true);
    EXPECT_EQ(Machine.Code1, 12);
    EXPECT_EQ(Machine.JokerLine1, 1);
    EXPECT_EQ(Machine.Code2, 0);
    EXPECT_EQ(Machine.Code3, 91);
    EXPECT_EQ(Machine.ResultCode, c.resultCode);
    std::vector<int> lit;
    for (int i = 0; i < 12; ++i)
      if (Machine.LampState[i]) lit.push_back(i);
    EXPECT_EQ(lit, c.lit);
  }
}

// Type 1: three equal symbols give three times the symbol. Three special symbols, whose
// triple has no payout-table entry, pay as the symbol alone.
TEST_F(Evaluation, TypeOneUpperRow) {
  struct Case {
    uint32_t s0, s1, s2;
    uint8_t code;
    int win;
  };
  const Case cases[] = {
      {702, 7, 703, 21, 21},  // three 7s
      {702, 7, 803, 7, 7},    // A = B
      {802, 7, 803, 8, 8},    // A = C
      {802, 7, 703, 7, 7},    // B = C gives the middle symbol
      {202, 7, 803, 0, 0},
      {9702, 97, 9703, 97, 30},  // three 97s: the table's value of 97
      {9802, 98, 9803, 98, 40},  // three 98s
  };
  // The payout table of the fixture, so the case table does not follow the demo tuning.
  LoadMachine("M5CYL3", {{"has_risk_ladder", "0"}, {"payout_code_values", "0, 10, 10, 10, 10, 10, 30, 40, 50"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s0);
    Show(c.s0, c.s1, c.s2);
    EXPECT_EQ(game_.EvaluateSpin(false), c.win);
    EXPECT_EQ(Machine.Code1, c.code);
  }
}

// A lamp of symbol 0 lights on a spin whose result code is 0.
TEST_F(Evaluation, LampOfSymbolZeroLightsWithoutWin) {
  LoadMachine("M4DISC3", {{"lamp_symbols", "0, 2, 4, 6, 8, -2, -4, -6, -8, 20, 40, 30"}});
  Show(203, 4, 508);
  EXPECT_EQ(game_.EvaluateSpin(true), 0);
  EXPECT_EQ(Machine.ResultCode, 0);
  EXPECT_EQ(Machine.LampState[0], 1);
  EXPECT_EQ(Machine.LampState[1], 0);
}

// A special entry of value 0 during special games on a machine with the extra button
// switches state 100 to the chase light and lights its lamp without awarding games.
TEST_F(Evaluation, SpecialEntryOfValueZeroStartsChaseLight) {
  LoadMachine("M4DISC3", {{"special_entries", "1 300000, 2 200000"}});
  ASSERT_EQ(Machine.HasExtraButton, 1);
  Show(203, 4, 508);
  Machine.SpecialGames = 2;
  Machine.GameState = 100;
  Machine.SpecialGamesToAdd = 7;
  game_.EvaluateSpin(true);
  EXPECT_EQ(Machine.GameState, 101);
  EXPECT_EQ(Machine.SpecialLamps[1], 1);
  EXPECT_EQ(Machine.SpecialLamps[0], 0);
  EXPECT_EQ(Machine.SpecialGamesToAdd, 0);  // the entry assigns its value, 0
}

// Special entries: a positive one awards its games, a negative one enters the ladder at the
// step of its value; the chase light books a win at once and skips the ladder.
TEST_F(Evaluation, SpecialEntriesAndChaseLightBooking) {
  LoadMachine("M4DISC3", {{"special_entries", "1 300512, 2 -300512"}, {"bonus_entries", "0"}});
  Show(1203, 12, 1208);  // code 12
  Machine.SpecialGames = 3;
  game_.EvaluateSpin(true);
  EXPECT_EQ(Machine.ResultCode, 12);
  EXPECT_EQ(Machine.SpecialGamesToAdd, 5);
  EXPECT_EQ(Machine.RiskValue, 5000);
  EXPECT_EQ(Machine.RiskPos, 10 + 2);  // ladder step 10 holds 50.00

  Machine.GameState = 101;
  Machine.Credit = Machine.CreditTarget = 500;
  Machine.SpecialGames = 0;
  Show(1203, 12, 1208);
  const int w = game_.EvaluateSpin(false);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(Machine.Credit, 620);
  EXPECT_EQ(Machine.CreditTarget, 620);
  EXPECT_EQ(Machine.RiskPos, 0);
}

// Two complete lamp groups: the later group's award replaces the earlier one, and the bonus
// entries add to it (an entry of code 0 applies while any code is 0).
TEST_F(Evaluation, LampGroupsAndBonusEntries) {
  // Three groups of four lamps, set here so the case does not follow the demo tuning.
  LoadMachine("M4DISC3", {{"bonus_entries", "3, 2003"},
                          {"lamp_group_ends", "3, 7, 11, 99"},
                          {"lamp_group_special_games", "300508, 501008, 1002091, 0"}});
  for (int i = 0; i < 8; ++i) Machine.LampState[i] = 1;
  Show(203, 4, 508);
  game_.EvaluateSpin(true);
  EXPECT_EQ(Machine.SpecialGamesToAdd, 5 + 3);  // group 1 gives A = 5, bonus "3" adds 3
  EXPECT_EQ(Machine.GroupComplete, 0);           // group 2 (lamps 8..11) was tested last

  Machine.SpecialPhase = 1;  // no group award and no bonus entries in the special phase
  Machine.SpecialGamesToAdd = 0;
  game_.EvaluateSpin(true);
  EXPECT_EQ(Machine.SpecialGamesToAdd, 0);
}

// The evaluation awards a lamp group exactly when the clearing after the game clears it: a
// group reaching past the machine's last lamp is neither, nor is an empty one or one after
// an unused group. Group k awards k + 1 games (A; C = 99 is never the result code).
TEST_F(Evaluation, AGroupCountsCompleteAlikeForTheAwardAndTheClearing) {
  struct Case {
    const char* what;
    uint8_t lampCount;
    std::array<uint8_t, 4> ends;
    std::vector<int> lit;
    uint16_t award;
    std::vector<int> litAfter;
  };
  const Case cases[] = {
      {"past the last lamp", 10, {3, 7, 11, 99}, {8, 9, 10, 11}, 0, {8, 9, 10, 11}},
      {"ends at the last lamp", 10, {3, 7, 9, 99}, {8, 9}, 3, {}},
      {"all twelve lamps", 12, {3, 7, 11, 99}, {8, 9, 10, 11}, 3, {}},
      {"empty and after unused", 12, {5, 2, 99, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, {6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadMachine("M4DISC3", {{"bonus_entries", "0"}});
    Machine.LampCount = c.lampCount;
    for (int k = 0; k < 4; ++k) {
      Machine.LampGroupEnd[k] = c.ends[k];
      Machine.LampGroupSpecialGames[k] = static_cast<uint32_t>(k + 1) * 100000 + 99;
    }
    for (int i : c.lit) Machine.LampState[i] = 1;
    Show(102, 3, 405);  // no line, no lamp lit by the spin
    game_.EvaluateSpin(true);
    EXPECT_EQ(Machine.ResultCode, 0);
    EXPECT_EQ(Machine.SpecialGamesToAdd, c.award);
    game_.ClearCompletedLampGroups();
    std::array<uint8_t, 12> want{};
    for (int i : c.litAfter) want[static_cast<size_t>(i)] = 1;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), Machine.LampState));
  }
}

// The disc machines' risk ladder entry with steps 0.20, 0.40, 0.80: the excess over the
// nearest lower step is paid at once (not while the likelihood is calculated), half of the
// first step starts just below it, and Book False still enters the ladder.
TEST_F(Evaluation, DiscLadderEntry) {
  struct Case {
    uint8_t phase;
    uint8_t symbol;
    bool book;
    int win;
    int paid;  // added to the credit target
    int riskPos, riskValue;
  };
  const Case cases[] = {
      {PhasePlay, 6, true, 4, 20, -3, 40},
      {PhasePlay, 6, false, 4, 20, -3, 40},
      {PhasePlay, 1, true, 1, 0, -1, 10},  // half of the first step
      {PhasePlay, 4, true, 4, 0, -3, 40},
      {PhaseLikelihood, 6, false, 6, 0, 0, 0},
      {PhaseSimulation, 6, false, 4, 0, -3, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "phase " << int(c.phase) << " symbol " << int(c.symbol));
    Reset();
    LoadMachine("M4DISC3", {{"risk_ladder", "20, 40, 80"},
                            {"ladder_lamps", "-42 88 -23, -30 88 -23, -18 88 -23"},
                            {"joker_enters_risk", "0"}});
    ASSERT_EQ(Machine.LadderLampCount, 3);
    ProgramPhase = c.phase;
    Machine.CreditTarget = 1000;
    Show(c.symbol * 100u + 3, c.symbol, c.symbol * 100u + 8);
    EXPECT_EQ(game_.EvaluateSpin(c.book), c.win);
    EXPECT_EQ(Machine.CreditTarget, 1000 + c.paid);
    EXPECT_EQ(Machine.RiskPos, c.riskPos);
    EXPECT_EQ(Machine.RiskValue, c.riskValue);
    if (c.phase == PhaseSimulation) {
      EXPECT_EQ(SimulationWon, 20);
    }
  }
}

// The likelihood calculation gets the target pair and line 6 while not running, the sample
// pair while running; lamps, special games and competition points come only with Book.
TEST_F(Evaluation, LikelihoodRecordAndBook) {
  LoadMachine("M4DISC3", {{"has_risk_ladder", "0"}});
  ProgramPhase = PhaseLikelihood;
  Show(1203, 12, 512);
  EXPECT_EQ(game_.EvaluateSpin(false), 12);
  EXPECT_EQ(Likelihood.TargetCode, 12);
  EXPECT_EQ(Likelihood.TargetWin, 12);
  EXPECT_EQ(Lines[6].Text, "         120 ");
  Likelihood.Running = 1;
  Show(203, 91, 508);  // only the joker code: code 91 pays the table value
  const int w = game_.EvaluateSpin(false);
  EXPECT_EQ(w, Machine.PayoutCodeValue[91]);
  EXPECT_EQ(Likelihood.SampleCode, 91);
  EXPECT_EQ(Likelihood.SampleWin, w);
  EXPECT_EQ(Likelihood.TargetWin, 12);

  ProgramPhase = PhasePlay;
  CompetitionMode = 1;
  Show(1203, 12, 512);
  game_.EvaluateSpin(false);
  EXPECT_EQ(CompetitionPoints, 0);
  for (uint8_t s : Machine.LampState) EXPECT_EQ(s, 0);
  game_.EvaluateSpin(true);
  EXPECT_EQ(CompetitionPoints, 12);
  EXPECT_EQ(Machine.LampState[8], 1);  // the lamp of 12
}

// The middle symbols 100 or above are marked; during special games a marked middle or any
// win pays the special-game win, and symbol bonuses of 92..99 count.
TEST_F(Evaluation, MarkedMiddleAndSymbolBonus) {
  LoadMachine("M4DISC3", {{"has_risk_ladder", "0"}});
  Show(203, 104, 508);
  EXPECT_EQ(game_.EvaluateSpin(false), 0);
  EXPECT_EQ(Machine.MarkedMiddle, 1);
  EXPECT_EQ(Machine.SymB, 4);
  Machine.SpecialGames = 1;
  EXPECT_EQ(game_.EvaluateSpin(false), Machine.SpecialGameWin);
  Machine.SpecialGames = 0;
  Show(9302, 4, 508);
  EXPECT_EQ(game_.EvaluateSpin(false), Machine.SymbolBonus[93]);
  EXPECT_EQ(Machine.BonusCode, Machine.SymbolBonus[93]);
}
