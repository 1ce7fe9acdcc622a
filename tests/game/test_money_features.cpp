// The special-game features of the money machines: the symbol features of the Extra
// kinds, the steps after a ladder entry and after the chase light, the weighted ladder
// entry and chase-light pick, and the lamps of the lamp groups and special entries.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "game/u_MainGame.h"
#include "platform/random.h"
#include "shell/u_Variables.h"

namespace {

// These tests drive single steps of the money game without running whole games. A test clears the
// shared globals, sets the few fields a rule depends on, calls one TMainGame method and reads the
// outcome back from Machine, Extra or the returned state number. Since that state is global, loops
// over case tables reset it before each row. The clock stands still at kT, so a timer is checked
// as an exact sum, and random draws start from a fixed seed and are checked as frequencies.
constexpr uint32_t kT = 100000;

class Features : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    // The global points at the fixture's own object, so TearDown has to clear it before that
    // object is destroyed.
    MainGame = &game;
  }
  void TearDown() override {
    Reset();
    MainGame = nullptr;
  }
  // Leaves MainGame alone, so the case loops can call it in the middle of a test. It also restores
  // the seed, which makes the draws of a row independent of the rows before it.
  static void Reset() {
    Machine = TMachineState{};
    Extra = TExtra{};
    MachineSounds = TMachineSounds{};
    ProgramPhase = PhasePlay;
    FrameTick = kT;
    SimulationWon = 0;
    plat::RandSeed = 4711;
    // Ladder step i is worth 100 + i cents below step 12 and (i - 10) special games above.
    for (int i = 0; i < 24; ++i) Machine.RiskLadder[i] = i < 12 ? 100 + i : (i - 10) * 1000;
    // With 20 lamps each half has ten steps, topped by steps 9 and 19. A ladder position is the
    // step plus 2, so the tops stand at positions 11 and 21.
    Machine.LadderLampCount = 20;
  }
  static void Symbols(uint8_t A, uint8_t B, uint8_t C, uint8_t D = 0, uint8_t E = 0) {
    Machine.SymA = A, Machine.SymB = B, Machine.SymC = C, Machine.SymD = D, Machine.SymE = E;
  }
  TMainGame game;
};

TEST_F(Features, KindOneAddsSpecialGamesForFivesOnTheLastSpecialGame) {
  struct Case {
    uint16_t target;
    uint8_t phase, a, b, c;
    uint16_t added;
  };
  // The first two symbols decide the large awards: 5-5-5 adds 90 and 5-5-2 adds 50, while 2-5-5
  // adds 5 and the split pair 5-2-5 nothing. The last three rows repeat the best symbols with the
  // special phase on or a target other than 1, and expect nothing.
  const Case cases[] = {
      {1, 0, 5, 5, 5, 90}, {1, 0, 5, 5, 2, 50}, {1, 0, 2, 5, 5, 5}, {1, 0, 5, 2, 5, 0},
      {1, 1, 5, 5, 5, 0},  {2, 0, 5, 5, 5, 0},  {0, 0, 5, 5, 5, 0},
  };
  for (const Case& k : cases) {
    Reset();
    Extra.Kind = 1;
    Machine.SpecialGamesTarget = k.target;
    Machine.SpecialPhase = k.phase;
    // Starting from 3 shows that the award is added to games already waiting: 5-5-5 must give 93,
    // not 90.
    Machine.SpecialGamesToAdd = 3;
    Symbols(k.a, k.b, k.c);
    game.ApplySymbolFeature();
    EXPECT_EQ(Machine.SpecialGamesToAdd, 3 + k.added) << k.target << " " << int(k.a) << int(k.b) << int(k.c);
    EXPECT_EQ(Machine.FeatureTriggered, k.added > 0 ? 1 : 0);
  }
}

TEST_F(Features, KindThreeSymbolFeaturesSetModeEntryAndState) {
  struct Case {
    const char* what;
    uint16_t games, target;
    int32_t riskValue;
    uint8_t a, b, c, d, e;
    uint8_t mode, state;
    int8_t pos;
    int32_t value;
    uint8_t active;
  };
  // Reset assigns into the same Machine object, so the pointer stays valid. The table below copies
  // the ladder values that SetUp filled in, and each later Reset writes the same ones.
  const int32_t* L = Machine.RiskLadder;
  // Position 8 goes with L[6] when a 98 lies below disc 0 alone, but with L[7] in mode 4 and at
  // target 17, so the value cannot be derived from the position here. The two 270 rows differ in
  // the game count: at 3 games the ladder starts, at 10 nothing happens and the 270 stays.
  const Case cases[] = {
      {"chase light", 0, 0, 0, 97, 91, 97, 1, 1, 6, 101, 0, 0, 0},
      {"98 below disc 0", 0, 0, 0, 1, 91, 97, 98, 1, 2, 106, 8, L[6], 1},
      {"98 below disc 2", 0, 0, 0, 97, 91, 1, 1, 98, 3, 106, 18, L[16], 1},
      {"98 below both", 0, 0, 0, 1, 91, 1, 98, 98, 4, 106, 8, L[7], 1},
      {"target 17", 17, 17, 0, 1, 91, 1, 1, 1, 2, 106, 8, L[7], 1},
      {"joker in special games", 5, 5, 0, 97, 91, 1, 98, 1, 5, 106, 6, L[4], 0},
      {"270 in special games", 3, 3, 270, 1, 2, 1, 1, 1, 5, 106, 6, L[4], 0},
      {"270 at 10 special games", 10, 10, 270, 1, 2, 1, 1, 1, 0, 100, 0, 270, 0},
      {"plain joker", 0, 0, 0, 1, 91, 1, 1, 1, 0, 100, 0, 0, 0},
  };
  for (const Case& k : cases) {
    Reset();
    Extra.Kind = 3;
    Machine.GameState = 100;
    Machine.SpecialGames = k.games;
    Machine.SpecialGamesTarget = k.target;
    Machine.RiskValue = k.riskValue;
    Machine.Credit = Machine.CreditTarget = 1000;
    Symbols(k.a, k.b, k.c, k.d, k.e);
    game.ApplySymbolFeature();
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Extra.FeatureMode, k.mode);
    EXPECT_EQ(Machine.GameState, k.state);
    EXPECT_EQ(Machine.RiskPos, k.pos);
    EXPECT_EQ(Machine.RiskValue, k.value);
    EXPECT_EQ(Machine.FeatureActive, k.active);
    EXPECT_EQ(Machine.FeatureTriggered, k.state != 100 ? 1 : 0);
    // The button belongs to the ladder entry in state 106; the chase light in state 101 triggers
    // the feature but leaves it dark.
    EXPECT_EQ(Machine.ButtonLit[1], k.state == 106 ? 1 : 0);
    // Mode 4 runs the ladder twice, so it also needs a start for the second run; 15 is the lowest
    // step of the upper entry range.
    if (k.mode == 4) {
      EXPECT_EQ(Extra.StoredLadderIndex, 15);
    }
    // A joker feature during special games pays 3.00.
    const bool pays = k.games > 0 && k.mode != 0 && k.mode != 5;
    // Just the target 17 row pays: it has 17 games and mode 2, so 1000 becomes 1300. The mode 5
    // rows also have games running but must leave the credit alone.
    EXPECT_EQ(Machine.CreditTarget, pays ? 1300 : 1000);
  }
}

TEST_F(Features, KindThreeIsOffDuringTheSpecialPhaseAndTheSimulationKeepsTheCredit) {
  Extra.Kind = 3;
  Machine.SpecialPhase = 1;
  // The same symbols start the chase light outside the special phase, so the phase alone must be
  // what blocks them.
  Symbols(97, 91, 97);
  game.ApplySymbolFeature();
  EXPECT_EQ(Machine.FeatureTriggered, 0);

  Reset();
  Extra.Kind = 3;
  ProgramPhase = PhaseSimulation;
  // A target of 13 with a plain joker selects mode 2, as 17 does in the table above.
  Machine.SpecialGames = Machine.SpecialGamesTarget = 13;
  Machine.Credit = Machine.CreditTarget = 1000;
  Symbols(1, 91, 1);
  game.ApplySymbolFeature();
  EXPECT_EQ(Extra.FeatureMode, 2);
  EXPECT_EQ(Machine.CreditTarget, 1000);
  // The 3.00 is still won in the simulation, but it is booked here instead of on the credit
  // target.
  EXPECT_EQ(SimulationWon, 300);
}

TEST_F(Features, KindTwoCountersAndTheChaseLightOffer) {
  Extra.Kind = 2;
  Extra.Counters.assign(3, 0);
  for (int spin = 0; spin < 3; ++spin) {
    Symbols(98, 3, 98);
    game.CountFeatureSymbols();
  }
  // Three spins with 98s leave 2, so the counter stops there instead of growing with every spin.
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{2, 0, 0}));
  EXPECT_EQ(game.FeatureNextState(), 103);

  Symbols(97, 97, 97);
  game.CountFeatureSymbols();
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{2, 1, 1}));
  // The third counter is now set, which turns the next state from 103 into the offer 107 with its
  // wait of 9000 ms.
  EXPECT_EQ(game.FeatureNextState(), 107);
  EXPECT_EQ(Machine.StateTimer, kT + 9000);

  // A machine file with fewer counters than the feature uses.
  Extra.Counters.assign(1, 0);
  Symbols(98, 98, 98);
  game.CountFeatureSymbols();
  // The list must keep its single element: the missing counters are neither created nor written,
  // and without a third one no offer follows.
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{1}));
  EXPECT_EQ(game.FeatureNextState(), 103);
}

TEST_F(Features, KindThreeModeFiveFollowsWithASecondLadderAtFifteen) {
  Extra.Kind = 3;
  Extra.FeatureMode = 5;
  Machine.GameState = 140;
  Machine.RiskBlinkCount = 7;
  game.CountFeatureSymbols();
  // The mode is used up by starting the second ladder, so the follow-up happens once.
  EXPECT_EQ(Extra.FeatureMode, 0);
  EXPECT_EQ(Machine.GameState, 106);
  EXPECT_EQ(Machine.StateTimer, kT + 800);
  EXPECT_EQ(Machine.RiskPos, 15);
  // No step of the test ladder holds 130, so this value is not looked up from the position.
  EXPECT_EQ(Machine.RiskValue, 130);
  EXPECT_EQ(Machine.RiskBlinkCount, 0);
  EXPECT_EQ(Machine.ButtonLit[1], 1);
}

TEST_F(Features, KindTwoLadderClimbsOnStoredCountersAndCollectsAtTheTopOfAHalf) {
  struct Case {
    const char* what;
    uint16_t games;
    int8_t pos;
    uint8_t c0, c1;
    int8_t newPos;
    uint8_t state, blink;
    uint32_t timer;
    uint8_t c0After, c1After;
  };
  // Counter 0 pays for a climb in the lower half and counter 1 in the upper half. A negative
  // position is the dark phase and keeps its sign, so -5 becomes -6. Moving from 10 to 11 reaches
  // the top of the lower half, hence state 105 with a blink count of 255. With special games
  // running nothing climbs and no counter is spent.
  const Case cases[] = {
      {"lower half climbs", 0, 5, 1, 1, 6, 106, 0, 2500, 0, 1},
      {"dark phase climbs", 0, -5, 1, 0, -6, 106, 0, 2500, 0, 0},
      {"upper half climbs", 0, 14, 1, 1, 15, 106, 0, 2500, 1, 0},
      {"reaches the top", 0, 10, 1, 0, 11, 105, 255, 1000, 0, 0},
      {"no counter left", 0, 5, 0, 1, 5, 105, 0, 0, 0, 1},
      {"in special games", 4, 5, 1, 1, 5, 105, 0, 300, 1, 1},
  };
  for (const Case& k : cases) {
    Reset();
    Extra.Kind = 2;
    Extra.Counters = {k.c0, k.c1, 0};
    Machine.SpecialGames = k.games;
    Machine.RiskPos = k.pos;
    Machine.GameState = 106;
    game.AdvanceFeatureLadder(false);
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Machine.RiskPos, k.newPos);
    EXPECT_EQ(Machine.GameState, k.state);
    EXPECT_EQ(Machine.RiskBlinkCount, k.blink);
    // A timer of 0 in the table means the method must not touch it, so it still holds the 0 from
    // Reset.
    EXPECT_EQ(Machine.StateTimer, k.timer ? kT + k.timer : 0);
    EXPECT_EQ(Extra.Counters[0], k.c0After);
    EXPECT_EQ(Extra.Counters[1], k.c1After);
    // The value is rewritten on a climb, and the sign is dropped for the lookup: position -6 reads
    // step 4, worth 104.
    if (k.newPos != k.pos) {
      EXPECT_EQ(Machine.RiskValue, Machine.RiskLadder[std::abs(k.newPos) - 2]);
    }
  }
}

TEST_F(Features, KindThreeLadderEntryGoesToTheRandomEntryAndTheSimulationCollectsAtOnce) {
  struct Case {
    const char* what;
    uint8_t kind, lastWin, active, mode, phase;
    uint8_t state, modeAfter, blink;
    uint32_t timer;
  };
  // Wins are in units of ten cents: 2 selects mode 0 and 3 selects mode 1 for the random entry,
  // while an active feature keeps its own mode. Mode 6 stays on the ladder in spite of a matching
  // win. Unlike the table above, the timers here are absolute times.
  const Case cases[] = {
      {"20 cents", 3, 2, 0, 0, PhasePlay, 150, 0, 0, kT + 2400},
      {"30 cents", 3, 3, 0, 0, PhasePlay, 150, 1, 0, kT + 2400},
      {"feature active", 3, 0, 1, 4, PhasePlay, 150, 4, 0, kT + 2400},
      {"chase-light mode", 3, 2, 0, 6, PhasePlay, 105, 6, 0, kT},
      {"other win", 3, 5, 0, 0, PhasePlay, 105, 0, 0, kT},
      {"no feature kind", 0, 2, 0, 0, PhasePlay, 105, 0, 0, kT + 1000},
      {"simulation", 3, 2, 0, 0, PhaseSimulation, 150, 0, 255, kT},
      {"simulation, other kind", 1, 2, 0, 0, PhaseSimulation, 105, 0, 255, kT},
  };
  for (const Case& k : cases) {
    Reset();
    ProgramPhase = k.phase;
    Extra.Kind = k.kind;
    Extra.FeatureMode = k.mode;
    Machine.LastWin = k.lastWin;
    Machine.FeatureActive = k.active;
    Machine.RiskPos = 4;
    game.AdvanceFeatureLadder(false);
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Machine.GameState, k.state);
    EXPECT_EQ(Extra.FeatureMode, k.modeAfter);
    EXPECT_EQ(Machine.RiskBlinkCount, k.blink);
    EXPECT_EQ(Machine.StateTimer, k.timer);
    // Going to the random entry clears the position, because the step is drawn later; otherwise
    // the entered position 4 stays.
    EXPECT_EQ(Machine.RiskPos, k.state == 150 ? 0 : 4);
  }
}

TEST_F(Features, LadderEntryDrawsItsStepWithWeightsAndCollectsAtTheTopOfARange) {
  struct Case {
    uint8_t mode;
    int first;
  };
  // Each mode draws from five neighbouring steps: mode 0 from 1 to 5, mode 3 from 15 to 19. Modes
  // 2 to 4 can therefore hit a top and collect.
  const Case cases[] = {{0, 1}, {1, 11}, {2, 5}, {3, 15}, {4, 5}};
  // The weights add up to 38, so 38000 draws should give 20000, 10000, 5000, 2000 and 1000. The
  // tolerance is a tenth plus 30, for example 130 for the rarest step.
  const int weight[5] = {20, 10, 5, 2, 1};
  for (const Case& k : cases) {
    Reset();
    Extra.Kind = 3;
    Extra.FeatureMode = k.mode;
    std::map<int, int> seen, stored;
    const int draws = 38000;
    for (int n = 0; n < draws; ++n) {
      // A draw that lands on a top leaves 255 here, which would spoil the check of the next draw.
      Machine.RiskBlinkCount = 0;
      Machine.ExtraButtonArmed = 1;
      game.DrawLadderEntry();
      const int s = Machine.RiskPos - 2;
      ++seen[s];
      ASSERT_EQ(Machine.RiskValue, Machine.RiskLadder[s]);
      ASSERT_EQ(Machine.RiskBlinkCount, s == 9 || s == 19 ? 255 : 0) << "step " << s;
      if (k.mode == 4) {
        ASSERT_EQ(Machine.ExtraButtonArmed, 0);
        ++stored[Extra.StoredLadderIndex];
      }
    }
    // This has to come before the frequency loop, because seen[...] inserts missing keys. Together
    // with the checks below it rules out steps outside the range.
    ASSERT_EQ(seen.size(), 5u) << "mode " << int(k.mode);
    for (int c = 0; c < 5; ++c) {
      EXPECT_NEAR(seen[k.first + c], draws * weight[c] / 38, draws * weight[c] / 38 / 10 + 30)
          << "mode " << int(k.mode) << " class " << c + 1;
      if (k.mode == 4) {
        EXPECT_NEAR(stored[15 + c], draws * weight[c] / 38, draws * weight[c] / 38 / 10 + 30);
      }
    }
  }
  // The modes without a random entry leave the ladder alone.
  for (uint8_t mode : {5, 6}) {
    Extra.FeatureMode = mode;
    Machine.RiskPos = 3;
    game.DrawLadderEntry();
    EXPECT_EQ(Machine.RiskPos, 3);
  }
}

TEST_F(Features, ChaseLightJumpsToAnotherFieldAndPicksTheEndByWeight) {
  Machine.ChaseFieldCount = 2;
  Machine.ChasePos = 0;
  for (int n = 0; n < 50; ++n) {
    const uint8_t before = Machine.ChasePos;
    game.MoveChaseLight(false);
    // With two fields the other one is the sole choice, so the light must alternate.
    ASSERT_EQ(Machine.ChasePos, 1 - before);
  }
  Machine.ChaseFieldCount = 5;
  for (int n = 0; n < 500; ++n) {
    const uint8_t before = Machine.ChasePos;
    game.MoveChaseLight(false);
    ASSERT_NE(Machine.ChasePos, before);
    ASSERT_LT(Machine.ChasePos, 5);
  }

  // Running totals 30, 30, 90, 100: field 1 weighs nothing; field 0 also takes r = 0.
  const std::array<uint8_t, 4> totals{30, 30, 90, 100};
  // The pick takes the first field whose total is not below r, with r from 0 to 99: 0 to 30 gives
  // field 0, 31 to 90 field 2 and 91 to 99 field 3. Unlike a jump, it may land on the current
  // field, or field 2 could not reach 60 percent.
  Machine.ChaseFieldCount = 4;
  for (size_t g = 0; g < totals.size(); ++g) Machine.ChaseWeight[g] = totals[g];
  std::map<int, int> seen;
  const int picks = 100000;
  for (int n = 0; n < picks; ++n) {
    game.MoveChaseLight(true);
    ++seen[Machine.ChasePos];
  }
  EXPECT_EQ(seen.count(1), 0u);
  EXPECT_NEAR(seen[0], picks * 31 / 100, 1000);
  EXPECT_NEAR(seen[2], picks * 60 / 100, 1000);
  EXPECT_NEAR(seen[3], picks * 9 / 100, 1000);

  // Without fields there is nothing to draw from, so both kinds of move must leave the position at
  // 255.
  Machine.ChaseFieldCount = 0;
  Machine.ChasePos = 255;
  game.MoveChaseLight(true);
  game.MoveChaseLight(false);
  EXPECT_EQ(Machine.ChasePos, 255);
}

TEST_F(Features, CompletedLampGroupsAreCleared) {
  Machine.LampCount = 12;
  // Each entry is the last lamp of a group, and the next group starts one after it: lamps 0 to 3,
  // then 4 to 7. 99 marks an unused group.
  const uint8_t ends[4] = {3, 7, 99, 99};
  std::copy(ends, ends + 4, Machine.LampGroupEnd);
  // The first group is complete and goes dark; the second lacks lamp 4 and keeps its three lamps
  // until that one is lit too.
  for (int i : {0, 1, 2, 3, 5, 6, 7}) Machine.LampState[i] = 1;
  game.ClearCompletedLampGroups();
  const std::array<uint8_t, 12> after{0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(after.begin(), after.end(), Machine.LampState));
  Machine.LampState[4] = 1;
  game.ClearCompletedLampGroups();
  EXPECT_EQ(Machine.LampState[7], 0);

  // A group whose range is empty is left alone; so is one after an unused group.
  const uint8_t odd[4] = {5, 2, 99, 8};
  // Lamps 0 to 5 form a full group and are cleared. The next group would run from 6 to 2, and the
  // last would start after 99 and end at 8, so lamps 6 to 8 stay lit.
  std::copy(odd, odd + 4, Machine.LampGroupEnd);
  for (int i = 0; i < 9; ++i) Machine.LampState[i] = 1;
  game.ClearCompletedLampGroups();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Machine.LampState[i], i < 6 ? 0 : 1) << i;
}

TEST_F(Features, SpecialLampsFollowTheCountOrTheTarget) {
  // Entries: 0 plain, 1 award at 3, 2 ladder at 3, 3 award at 5, 4 unused with count 3.
  const int32_t entries[5] = {0, 300102, -300105, 500204, 0};
  const uint8_t counts[5] = {0, 3, 3, 5, 3};
  struct Case {
    bool useTarget;
    uint16_t games, target;
    std::array<uint8_t, 5> before, after;
  };
  // A lamp is lit when its count equals the chosen number, whatever its entry holds, so entry 4
  // lights at 3 as well. Zero matches nothing, not even the count 0 of entry 0. The lamps set
  // beforehand are partly wrong on purpose, so both switching on and switching off are checked.
  const Case cases[] = {
      {true, 5, 3, {1, 0, 1, 1, 0}, {0, 1, 1, 0, 1}},
      {false, 3, 5, {1, 0, 0, 1, 0}, {0, 1, 1, 0, 1}},
      {false, 5, 3, {0, 1, 1, 0, 1}, {0, 0, 0, 1, 0}},
      {true, 5, 0, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
      {false, 0, 5, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    Reset();
    std::copy(entries, entries + 5, Machine.SpecialEntries);
    std::copy(counts, counts + 5, Machine.SpecialEntryCounts);
    std::copy(k.before.begin(), k.before.end(), Machine.SpecialLamps);
    Machine.SpecialGames = k.games;
    Machine.SpecialGamesTarget = k.target;
    game.UpdateSpecialGameLamps(k.useTarget);
    std::array<uint8_t, 5> got{};
    std::copy(Machine.SpecialLamps, Machine.SpecialLamps + 5, got.begin());
    EXPECT_EQ(got, k.after) << k.useTarget << " " << k.games << " " << k.target;
  }
}

}  // namespace
