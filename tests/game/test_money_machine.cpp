// The money machine's game step on the demo disc machines, frame by frame on a fixed
// clock and seed: the start and stop of the discs with the re-spin offer and forced
// stops, the states from the evaluation to the end of the game, the simulation.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "datagen/machines/machine_source.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/audio_fixtures.h"
#include "support/machine_globals.h"

namespace {

namespace m = dg::machine;
constexpr uint32_t kT = 100000;

void ResetGlobals() {
  kktest::ClearPlayState();
  SimulationWon = 0;
  SimulationGames = 0;
  CompetitionGame = CompetitionPoints = 0;
}

class MoneyMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    MainGame = &game;
  }
  void TearDown() override {
    Machine.ForcedResults = nullptr;
    ResetGlobals();
    MainGame = nullptr;
    ProgramPhase = 0;
  }

  // Reads a demo machine and sets the state a session start leaves.
  void Load(const std::string& name, uint8_t phase = PhasePlay, uint32_t seed = 1234) {
    ResetGlobals();
    plat::StringList lines;
    for (const auto& s : m::Emit(m::Load(std::string(KK_SOURCE_DIR) + "/data/machines/" + name + ".machine")).lines)
      lines.Add(s);
    std::string title;
    ASSERT_TRUE(text.ReadMachineLines(lines, "Machines\\" + name + ".txt", title)) << MachineFileError;
    Machine.ForcedResults = &forced;
    forced.Clear();
    ProgramPhase = phase;
    FrameTick = kT;
    plat::RandSeed = seed;
    Machine.GameState = 0;
    Machine.StateTimer = FrameTick + 1000;
    Machine.ForcedLine = 4;
    Machine.ChasePos = 255;
    Machine.ExtraButtonArmed = 1;
  }

  // One frame: the game step, then the displays shown at their targets at once (the
  // credit only in play: the simulation must leave it alone) and the click latches
  // cleared.
  void Frame(uint32_t ms = 10) {
    FrameTick += ms;
    game.UpdateSpecialGameMachine();
    Mouse.LeftClicked = Mouse.RightClicked = 0;
    if (!settle) return;
    Machine.SpecialGames = Machine.SpecialGamesTarget;
    if (ProgramPhase != PhaseSimulation) Machine.Credit = Machine.CreditTarget;
  }

  // Frames until the state is Until (or MaxFrames pass): the states passed, each with the
  // time it lasted.
  std::vector<std::pair<int, uint32_t>> PathTo(uint8_t Until, int MaxFrames = 20000) {
    std::vector<std::pair<int, uint32_t>> path;
    uint32_t since = FrameTick;
    int state = Machine.GameState;
    for (int n = 0; n < MaxFrames && state != Until; ++n) {
      Frame();
      if (Machine.GameState != state) {
        path.push_back({state, FrameTick - since});
        since = FrameTick;
        state = Machine.GameState;
      }
    }
    return path;
  }
  static std::vector<int> States(const std::vector<std::pair<int, uint32_t>>& path) {
    std::vector<int> s;
    for (const auto& p : path) s.push_back(p.first);
    return s;
  }

  // Plays one game from state 10 to the next state 10; false when it does not end.
  bool PlayGame(int MaxFrames = 100000) {
    for (int n = 0; n < MaxFrames; ++n) {
      Frame();
      if (Machine.GameState == 10) return true;
    }
    return false;
  }

  TMainGame game;
  TMenuText text;
  plat::StringList forced;
  bool settle = true;
};

TEST_F(MoneyMachine, DiscsStartAndStopInTheOrderAndTimesOfTheMachine) {
  struct Case {
    const char* name;
    bool autoStop;
    std::vector<int> path;
    int first, second;  // the discs started by state 10 and by state 20
  };
  const Case cases[] = {
      {"M4DISC3", false, {0, 10, 20, 21, 30, 40, 50, 60, 70, 80, 90}, 0, 2},
      {"M4DISC3", true, {0, 10, 20, 21, 30, 40, 50, 60, 70, 74, 76, 80, 90}, 0, 2},
      {"M6CYL5", true, {0, 10, 20, 21, 30, 40, 50, 74, 76, 60, 70, 80, 90}, 0, 1},
      {"M5CYL3", true, {0, 10, 20, 21, 30, 55, 60, 70, 80, 90}, 2, 1},
      {"M7DISC1", false, {0, 10, 30, 55, 60, 70, 80, 90}, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + (k.autoStop ? " auto stop" : ""));
    Load(k.name);
    Machine.Credit = Machine.CreditTarget = 500;
    Machine.AutoStopOn = k.autoStop;
    std::vector<std::pair<int, uint32_t>> path;
    uint32_t since = FrameTick;
    for (int n = 0; n < 5000 && Machine.GameState != 100; ++n) {
      const int state = Machine.GameState;
      Frame();
      if (Machine.GameState == state) continue;
      path.push_back({state, FrameTick - since});
      since = FrameTick;
      if (state == 10 && k.first >= 0) {
        for (int d = 0; d < 3; ++d) EXPECT_EQ(Machine.ReelRunning[d], d == k.first ? 1 : 0) << "disc " << d;
      }
      if (state == 20) {
        EXPECT_EQ(Machine.ReelRunning[k.second], 1);
      }
      if (state == 30) {
        EXPECT_EQ(Machine.CreditTarget, 500 - Machine.CostPerGame);
      }
    }
    EXPECT_EQ(States(path), k.path);
    EXPECT_EQ(Machine.GameState, 100);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(Machine.ReelRunning[d], 0);
    if (std::string(k.name) == "M4DISC3" && k.autoStop) {
      const std::map<int, uint32_t> want{{0, 1010}, {10, 510},  {20, 610}, {21, 610}, {30, 210}, {40, 1610}, {50, 2010},
                                         {60, 510}, {70, 2010}, {74, 510}, {76, 1510}, {80, 510}, {90, 2010}};
      for (const auto& [state, ms] : path) EXPECT_EQ(ms, want.at(state)) << "state " << state;
    }
  }
}

TEST_F(MoneyMachine, IdleWaitsForCreditThatCoversTheGameAndHasFinishedCounting) {
  Load("M4DISC3");
  settle = false;
  PathTo(10);
  for (int n = 0; n < 100; ++n) {
    Machine.GameOver = Machine.CapReached = 1;
    Frame();
    ASSERT_EQ(Machine.GameState, 10);
    ASSERT_EQ(Machine.GameOver, 0);
    ASSERT_EQ(Machine.CapReached, 0);
  }
  Machine.Credit = 10;  // below the cost of 20
  Frame();
  EXPECT_EQ(Machine.GameState, 10);
  Machine.Credit = 100;
  Machine.CreditTarget = 300;  // a coin still being counted up
  for (int n = 0; n < 50; ++n) Frame();
  EXPECT_EQ(Machine.GameState, 10);
  Machine.Credit = 300;
  Frame();
  EXPECT_EQ(Machine.GameState, 20);
  EXPECT_EQ(Machine.CoinsAccepted, 0);  // wait option 0
}

TEST_F(MoneyMachine, TheSimulationPlaysWithoutCreditAndSkipsThePlayersWaits) {
  Load("M4DISC3", PhaseSimulation);
  const auto path = PathTo(100);
  EXPECT_EQ(States(path), (std::vector<int>{0, 10, 30, 40, 50, 60, 70, 80, 90}));
  // The pause keeps its second, the discs run their 200 ms, the rest pass at once.
  const std::vector<uint32_t> ms{1010, 10, 210, 10, 10, 10, 10, 10, 10};
  for (size_t i = 0; i < path.size() && i < ms.size(); ++i) EXPECT_EQ(path[i].second, ms[i]) << path[i].first;
  EXPECT_EQ(SimulationWon, -Machine.CostPerGame);
  EXPECT_EQ(Machine.Credit, 0);
  EXPECT_EQ(Machine.CreditTarget, 0);
}

TEST_F(MoneyMachine, ForcedGamesStopAtTheirLinesThenAtRandom) {
  Load("M4DISC3");
  for (const char* l : {"500", "0", "", "", "010203", "040506"}) forced.Add(l);
  Machine.ForcedActive = 1;
  Machine.Credit = Machine.CreditTarget = 500;
  const uint8_t want[2][3] = {{1, 2, 3}, {4, 5, 6}};
  PathTo(10);
  for (int g = 0; g < 2; ++g) {
    PathTo(100);
    EXPECT_EQ(Machine.StopPos[0], want[g][0]) << "game " << g;
    EXPECT_EQ(Machine.StopPos[1], want[g][1]) << "game " << g;
    EXPECT_EQ(Machine.StopPos[2], want[g][2]) << "game " << g;
    EXPECT_EQ(Machine.ForcedLine, 5 + g);
    EXPECT_NEAR(Machine.ReelAngle[1], want[g][1] * Machine.ReelStepAngle[1] * 3.14159265f / 180, 1e-4);
    ASSERT_TRUE(PlayGame());
  }
  std::set<std::vector<int>> later;
  for (int g = 0; g < 6; ++g) {
    PathTo(100);
    later.insert({Machine.StopPos[0], Machine.StopPos[1], Machine.StopPos[2]});
    EXPECT_EQ(Machine.ForcedLine, 6);
    ASSERT_TRUE(PlayGame());
  }
  EXPECT_GT(later.size(), 3u);
}

// A malformed line or one beyond the disc serves its one game (the bad field stops its disc
// at random) and the next game takes the next line.
TEST_F(MoneyMachine, BadForcedLinesAreUsedOnceLikeGoodOnes) {
  Load("M4DISC3");
  for (const char* l : {"500", "0", "", "", "05xx07", "069908", "010203"}) forced.Add(l);
  Machine.ForcedActive = 1;
  Machine.Credit = Machine.CreditTarget = 500;
  const uint8_t want[3][2] = {{5, 7}, {6, 8}, {1, 3}};
  PathTo(10);
  for (int g = 0; g < 3; ++g) {
    PathTo(100);
    EXPECT_EQ(Machine.StopPos[0], want[g][0]) << "game " << g;
    EXPECT_EQ(Machine.StopPos[2], want[g][1]) << "game " << g;
    EXPECT_EQ(Machine.ForcedLine, 5 + g);
    if (g == 2) {
      EXPECT_EQ(Machine.StopPos[1], 2) << "the good line after the bad ones";
    }
    ASSERT_TRUE(PlayGame());
  }
}

TEST_F(MoneyMachine, ForcedListRulesForTheReSpunDiscACompetitionAndBadLines) {
  struct Case {
    const char* what;
    const char* line;
    bool autoStop;
    uint8_t competition;
    int disc0, disc1, disc2;  // -1: random
  };
  const Case cases[] = {
      {"re-spun disc 0", "070809", true, 0, -1, 8, 9},
      {"competition", "070809", false, 1, 7, 8, -1},
      {"not digits", "0x08 9", false, 0, -1, 8, -1},
      {"beyond the strip", "991511", false, 0, -1, -1, 11},
      {"short line", "07", false, 0, 7, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Random stops are told apart from forced ones over several games.
    std::set<int> seen[3];
    for (int g = 0; g < 8; ++g) {
      Load("M4DISC3", PhasePlay, 99 + g);
      for (const char* l : {"500", "0", "", "", k.line}) forced.Add(l);
      Machine.ForcedActive = 1;
      Machine.Credit = Machine.CreditTarget = 500;
      Machine.AutoStopOn = k.autoStop;
      CompetitionMode = k.competition;
      PathTo(100);
      for (int d = 0; d < 3; ++d) seen[d].insert(Machine.StopPos[d]);
      EXPECT_EQ(Machine.ForcedLine, 5) << "the line is used once, whatever it holds";
    }
    const int want[3] = {k.disc0, k.disc1, k.disc2};
    for (int d = 0; d < 3; ++d) {
      if (want[d] >= 0) {
        EXPECT_EQ(seen[d], std::set<int>{want[d]}) << "disc " << d;
      } else {
        EXPECT_GT(seen[d].size(), 1u) << "disc " << d;
      }
    }
  }
}

TEST_F(MoneyMachine, APressDuringTheOfferReSpinsDiscZero) {
  Load("M4DISC3");
  Machine.Credit = Machine.CreditTarget = 500;
  PathTo(50);
  ASSERT_EQ(Machine.ButtonLit[0], 1);
  for (int n = 0; n < 20; ++n) Frame();
  EXPECT_EQ(Machine.GameState, 50);
  Machine.HoverFlags[0] = 1;  // the lit play button of disc 0 is clicked
  Mouse.LeftClicked = 1;
  Frame();
  Machine.HoverFlags[0] = 0;
  EXPECT_EQ(Machine.GameState, 60);
  EXPECT_EQ(Machine.ReelRunning[0], 1);
  EXPECT_EQ(Machine.ButtonLit[0], 0);
  EXPECT_EQ(States(PathTo(100)), (std::vector<int>{60, 70, 74, 76, 80, 90}));
}

TEST_F(MoneyMachine, NoAutomaticReSpinWhenDiscZeroShowsA97) {
  Load("M4DISC3");
  for (const char* l : {"500", "0", "", "", "030000"}) forced.Add(l);
  Machine.ForcedActive = 1;
  Machine.ReelStrip[0][3] = 9704;
  Machine.Credit = Machine.CreditTarget = 500;
  Machine.AutoStopOn = 1;
  const auto path = PathTo(100);
  EXPECT_EQ(States(path), (std::vector<int>{0, 10, 20, 21, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(Machine.StopPos[0], 3);
}


// The end states are entered directly: Enter sets the state with its timer run out.
void Enter(uint8_t state) {
  Machine.GameState = state;
  Machine.StateTimer = FrameTick - 1;
}

TEST_F(MoneyMachine, ChaseLightRunsOverTheFieldsAndEndsOnTheLadderOrInSpecialGames) {
  struct Case {
    uint8_t prize;
    uint8_t state;
    int8_t pos;
    uint8_t blink;
    uint16_t target;
  };
  // M5CYL3: 20 ladder lamps, steps 10..19 carry 2, 3, 4, 5, 6, 8, 10, 12, 15 and 20 games.
  const Case cases[] = {{3, 106, 13, 0, 4}, {7, 125, 0, 0, 11}, {20, 106, 21, 255, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.prize));
    Load("M5CYL3");
    Machine.SpecialGames = Machine.SpecialGamesTarget = 4;
    for (int g = 0; g < Machine.ChaseFieldCount; ++g) Machine.ChasePrize[g] = k.prize;
    Enter(101);
    Frame();
    ASSERT_EQ(Machine.GameState, 102);
    const uint32_t end = Machine.StateTimer;
    EXPECT_EQ(end, FrameTick + Machine.ChaseSteps * Machine.ChaseStepTime);
    int moves = 0;
    uint8_t last = Machine.ChasePos;
    while (Machine.GameState == 102) {
      Frame();
      if (Machine.GameState == 102 && Machine.ChasePos != last) {
        ++moves;
        ASSERT_LT(Machine.ChasePos, Machine.ChaseFieldCount);
      }
      last = Machine.ChasePos;
    }
    // One jump per step time, never onto the same field.
    EXPECT_NEAR(moves, Machine.ChaseSteps, 2);
    ASSERT_EQ(Machine.GameState, 103);
    EXPECT_LT(Machine.ChasePos, Machine.ChaseFieldCount);
    PathTo(k.state == 106 ? 106 : 125, 1000);
    EXPECT_EQ(Machine.GameState, k.state);
    EXPECT_EQ(Machine.RiskPos, k.pos);
    EXPECT_EQ(Machine.RiskBlinkCount, k.blink);
    EXPECT_EQ(Machine.SpecialGamesTarget, k.target);
    EXPECT_EQ(Machine.ChasePos, 255);
    if (k.state == 106) {
      EXPECT_EQ(Machine.RiskValue, Machine.RiskLadder[k.pos - 2]);
    }
  }
}

TEST_F(MoneyMachine, ArmedKindTwoOffersAnotherChaseLightRun) {
  Load("M5CYL3");
  Extra.Counters = {0, 0, 1};
  Enter(101);
  PathTo(107, 1000);
  ASSERT_EQ(Machine.GameState, 107);  // the run ends in the offer
  const uint32_t until = Machine.StateTimer;
  EXPECT_EQ(until, FrameTick + 9000);
  Frame();
  EXPECT_EQ(Extra.Counters[2], 0);
  EXPECT_EQ(Machine.ButtonLit[1], 0);
  while (FrameTick < until - 7990) Frame();
  EXPECT_EQ(Machine.ButtonLit[1], 1);  // the collect button lights after the first second
  Machine.HoverFlags[7] = 1;
  Mouse.LeftClicked = 1;
  Frame();
  EXPECT_EQ(Machine.GameState, 101);
  Machine.HoverFlags[7] = 0;
  PathTo(103, 1000);
  EXPECT_EQ(Machine.GameState, 103);  // no second offer: the counter was used
}

TEST_F(MoneyMachine, RiskLadderBlinksCollectsByItselfAndAtTheTopOfAHalf) {
  // M4DISC3: 16 lamps (tops at positions 9 and 17), 18 blinks to collect, 300 ms blinks.
  Load("M4DISC3");
  Machine.Credit = Machine.CreditTarget = 1000;
  Machine.RiskPos = 4;
  Machine.RiskValue = Machine.RiskLadder[2];
  Enter(105);
  int flips = 0;
  const uint32_t start = FrameTick;
  while (Machine.GameState == 105 && FrameTick - start < 20000) {
    const int8_t before = Machine.RiskPos;
    Frame();
    if (Machine.GameState == 105 && Machine.RiskPos == -before) ++flips;
  }
  EXPECT_EQ(flips, Machine.RiskBlinksToCollect - 1);
  EXPECT_NEAR(FrameTick - start, (Machine.RiskBlinksToCollect - 1) * Machine.RiskBlinkInterval, 10 * Machine.RiskBlinksToCollect);
  EXPECT_EQ(Machine.GameState, 125);
  EXPECT_EQ(Machine.RiskPos, 3);
  EXPECT_EQ(Machine.CreditTarget, 1000 + Machine.RiskLadder[2]);

  // A step of special games books games and no money.
  Load("M4DISC3");
  Machine.Credit = Machine.CreditTarget = 1000;
  Machine.SpecialGames = Machine.SpecialGamesTarget = 1;
  Machine.RiskPos = 10;  // step 8: 20.00 = 20 games
  Machine.RiskValue = Machine.RiskLadder[8];
  Machine.RiskBlinkCount = 255;
  Enter(105);
  Frame();
  EXPECT_EQ(Machine.GameState, 125);
  EXPECT_EQ(Machine.SpecialGamesTarget, 1 + Machine.RiskLadder[8] / 1000);
  EXPECT_EQ(Machine.CreditTarget, 1000);
}

TEST_F(MoneyMachine, RiskDecisionWinsAStepOrLosesEverything) {
  bool won = false, lost = false, topped = false;
  for (uint32_t seed = 1; seed < 60 && !(won && lost && topped); ++seed) {
    Load("M4DISC3", PhasePlay, seed);
    Machine.Credit = Machine.CreditTarget = 1000;
    Machine.AutoRiskOn = 1;
    const bool atTop = seed % 2 == 0;
    Machine.RiskPos = atTop ? 8 : 4;  // position 8: one step below the top of the lower half
    Machine.RiskValue = Machine.RiskLadder[Machine.RiskPos - 2];
    Enter(105);
    const int8_t from = Machine.RiskPos;
    for (int n = 0; n < 2000 && Machine.RiskBlinkCount != Machine.RiskBlinksToCollect / 3; ++n) Frame();
    Frame();
    if (Machine.GameState == 125 && Machine.RiskValue == 0) {
      lost = true;
      EXPECT_EQ(Machine.RiskPos, -from);
      PathTo(130, 1000);
      EXPECT_EQ(Machine.Credit, 1000);
      EXPECT_EQ(Machine.SpecialGamesTarget, 0);
    } else if (atTop) {
      topped = true;
      EXPECT_EQ(Machine.GameState, 125) << "the top collects at once";
      EXPECT_EQ(Machine.CreditTarget, 1000 + Machine.RiskLadder[7]);
    } else {
      won = true;
      EXPECT_EQ(Machine.GameState, 105);
      EXPECT_EQ(Machine.RiskPos, from + 1);
      EXPECT_EQ(Machine.RiskValue, Machine.RiskLadder[from - 1]);
      EXPECT_EQ(Machine.RiskBlinkCount, 0);
      EXPECT_EQ(Machine.StateTimer, FrameTick + Machine.RiskStepWait * 100u);
    }
  }
  EXPECT_TRUE(won && lost && topped);
}

TEST_F(MoneyMachine, TheSpecialGameMaximumEndsTheLadderAtOnce) {
  struct Case {
    uint16_t games;
    uint8_t nextStep;
    uint8_t state;
    int8_t pos;
  };
  // M4DISC3 holds at most 100 special games; step 10 carries 5, step 11 carries 8.
  const Case cases[] = {{90, 0, 105, -12}, {96, 0, 125, 11}, {90, 1, 105, -12}, {93, 1, 125, 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.games) + (k.nextStep ? " next step" : ""));
    Load("M4DISC3");
    Machine.SpecialGames = Machine.SpecialGamesTarget = k.games;
    Machine.LimitCheckNextStep = k.nextStep;
    Machine.RiskPos = 12;
    Machine.RiskValue = Machine.RiskLadder[10];
    Enter(105);
    Frame();
    EXPECT_EQ(Machine.GameState, k.state);
    EXPECT_EQ(Machine.RiskPos, k.pos);
    if (k.state == 125) {
      EXPECT_EQ(Machine.SpecialGamesTarget, k.games + 5);
    }
  }
}

TEST_F(MoneyMachine, ExtraButtonTakesTheLadderDownForItsSpecialGames) {
  Load("M4DISC3");  // extra button mode 1 on hover entry 7, for 2..40 games
  Machine.SpecialGames = Machine.SpecialGamesTarget = 0;
  Machine.RiskPos = 12;  // step 10: 50.00 = 5 games; step 9 is 3 games
  Machine.RiskValue = Machine.RiskLadder[10];
  Enter(105);
  Machine.HoverFlags[7] = 1;
  Mouse.LeftClicked = 1;
  Frame();
  EXPECT_EQ(Machine.GameState, 104);
  EXPECT_EQ(Machine.RiskPos, 11);
  EXPECT_EQ(Machine.RiskValue, Machine.RiskLadder[9]);
  EXPECT_EQ(Machine.SpecialGamesTarget, (Machine.RiskLadder[10] - Machine.RiskLadder[9]) / 1000);
  EXPECT_EQ(Machine.ExtraButtonArmed, 0);
  const auto path = PathTo(105, 1000);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].second, 2510u);
  // Once used, the button is off for the round.
  Mouse.LeftClicked = 1;
  Frame();
  EXPECT_EQ(Machine.GameState, 105);

  // At the lowest positions there is no step below: the button is refused.
  Load("M4DISC3");
  Machine.RiskPos = 2;
  Machine.RiskValue = 2000;
  Machine.SpecialValueMin = 0;
  Enter(105);
  Machine.HoverFlags[7] = 1;
  Mouse.LeftClicked = 1;
  Frame();
  EXPECT_EQ(Machine.GameState, 105);
  EXPECT_EQ(Machine.ExtraButtonArmed, 1);
}

TEST_F(MoneyMachine, SpecialGameCountDownRules) {
  struct Case {
    const char* what;
    uint16_t games;
    uint8_t rule1, rule2, won;
    uint32_t disc1Symbol;
    uint8_t kind, counter0, phase;
    uint16_t after;
    uint8_t specialPhase = 0;
  };
  const Case cases[] = {
      {"more than one", 5, 1, 1, 0, 0, 0, 0, PhasePlay, 4},
      {"last, no rule", 1, 0, 0, 0, 0, 0, 0, PhasePlay, 0},
      {"last, rule 1, lost", 1, 1, 0, 0, 0, 0, 0, PhasePlay, 1},
      {"last, rule 1, won", 1, 1, 0, 1, 0, 0, 0, PhasePlay, 0},
      {"last, rule 2, won on 97", 1, 0, 1, 1, 97, 0, 0, PhasePlay, 0},
      {"last, rule 2, won on 96", 1, 0, 1, 1, 96, 0, 0, PhasePlay, 1},
      {"kind 3 keeps the last", 1, 0, 0, 0, 0, 3, 0, PhasePlay, 1},
      {"kind 3 after a ladder win", 1, 0, 0, 0, 0, 3, 1, PhasePlay, 0},
      // No ladder is won in the special phase: the rule decides, and the phase can end.
      {"kind 3 in the special phase, rule 1, won", 1, 1, 0, 1, 0, 3, 0, PhasePlay, 0, 1},
      {"kind 3 in the special phase, rule 1, lost", 1, 1, 0, 0, 0, 3, 0, PhasePlay, 1, 1},
      {"none left", 0, 0, 0, 0, 0, 0, 0, PhasePlay, 0},
      {"simulation", 5, 0, 0, 0, 0, 0, 0, PhaseSimulation, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Load("M4DISC3", k.phase);
    settle = false;
    Machine.SpecialGames = Machine.SpecialGamesTarget = k.games;
    Machine.SpecialGameRule1 = k.rule1;
    Machine.SpecialGameRule2 = k.rule2;
    Machine.SpinWon = k.won;
    Machine.ReelStrip[1][Machine.StopPos[1]] = k.disc1Symbol;
    Extra.Kind = k.kind;
    Extra.Counters = {k.counter0};
    Machine.SpecialPhase = k.specialPhase;
    Enter(120);
    Frame();
    EXPECT_EQ(Machine.GameState, 130);
    EXPECT_EQ(Machine.SpecialGamesTarget, k.after);
    EXPECT_EQ(Machine.SpecialGames, k.phase == PhaseSimulation ? k.after : k.games);
  }
}

// A plain win that pays a ladder excess (in the special-game phase the win does not go on
// the ladder) is booked once: the evaluation of state 100 pays the excess, state 110 the
// rest, also when it evaluates the same stops again. In play and in the simulation alike.
TEST_F(MoneyMachine, APlainWinWithALadderExcessIsBookedOnce) {
  for (uint8_t phase : {PhasePlay, PhaseSimulation}) {
    SCOPED_TRACE(int(phase));
    Load("M6CYL5", phase);
    Machine.Credit = Machine.CreditTarget = 1000;
    Machine.SpecialPhase = 1;
    Machine.SpecialGames = Machine.SpecialGamesTarget = 70;
    Machine.SpecialGameWin = 5;  // 0.50: the 0.40 step and an excess of 0.10
    // Stops that win (every win in special games is SpecialGameWin).
    bool found = false;
    for (int a = 0; a < Machine.ReelSymbolCount[0] && !found; ++a)
      for (int b = 0; b < Machine.ReelSymbolCount[1] && !found; ++b) {
        Machine.StopPos[0] = Machine.StopPos[2] = static_cast<uint8_t>(a);
        Machine.StopPos[1] = static_cast<uint8_t>(b);
        const TMachineState saved = Machine;
        const int32_t won = SimulationWon;
        found = game.EvaluateSpin(false) > 0 && Machine.SymB != 91;  // no joker feature
        Machine = saved;
        SimulationWon = won;
      }
    ASSERT_TRUE(found);
    Machine.GameState = 100;
    Machine.StateTimer = FrameTick - 1;
    PathTo(130, 2000);
    ASSERT_EQ(Machine.GameState, 130);
    const int32_t win = 10 * Machine.SpecialGameWin;
    if (phase == PhaseSimulation) {
      EXPECT_EQ(SimulationWon, win);
      EXPECT_EQ(Machine.Credit, 1000);
    } else {
      EXPECT_EQ(Machine.Credit, 1000 + win);
    }
  }
}

TEST_F(MoneyMachine, SpecialGamesWonAreAddedUpToTheMaximum) {
  Load("M4DISC3");
  Machine.SpecialGames = Machine.SpecialGamesTarget = 90;
  Machine.SpecialGamesToAdd = 20;
  Machine.SpecialPhaseThreshold = 50;
  Enter(130);
  Frame();
  EXPECT_EQ(Machine.GameState, 140);
  EXPECT_EQ(Machine.SpecialGamesTarget, Machine.SpecialGamesMax);
  EXPECT_EQ(Machine.SpecialPhase, 1);
}

TEST_F(MoneyMachine, CreditLimitPaysOutTheCashOutAmountAndEndsTheGame) {
  struct Case {
    const char* name;
    int32_t credit, target;
  };
  // M4DISC3: limit 40.00, cash-out amount 5.00; M6CYL5: limit 60.00, 20.00 taken off.
  const Case cases[] = {{"M4DISC3", 4200, 500}, {"M6CYL5", 6100, 4100}, {"M4DISC3", 3990, 3990}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.credit));
    Load(k.name);
    settle = false;
    CompetitionMode = 1;
    CompetitionGame = 12;
    Machine.Credit = Machine.CreditTarget = k.credit;
    Enter(255);
    Frame();
    const bool limit = k.target != k.credit;
    EXPECT_EQ(Machine.CreditTarget, k.target);
    EXPECT_EQ(Machine.GameOver, limit ? 1 : 0);
    EXPECT_EQ(Machine.CapReached, limit ? 1 : 0);
    EXPECT_EQ(Machine.GameState, limit ? 255 : 10);
    EXPECT_EQ(CompetitionPoints, limit ? Machine.CreditLimit * 100 - 12 : 0);
    if (!limit) continue;
    for (int n = 0; n < 10; ++n) Frame();
    EXPECT_EQ(Machine.GameState, 255);  // waits for the display
    Machine.Credit = Machine.CreditTarget;
    Frame();
    EXPECT_EQ(Machine.GameState, 10);
    EXPECT_EQ(CompetitionPoints, Machine.CreditLimit * 100 - 12);
  }
}

TEST_F(MoneyMachine, KindThreeModeFourBanksTwoLadderRunsAndBooksThemTogether) {
  Load("M6CYL5");
  Machine.Credit = Machine.CreditTarget = 1000;
  Machine.SpecialGames = Machine.SpecialGamesTarget = 2;
  Extra.FeatureMode = 4;
  Extra.StoredLadderIndex = 17;  // the second run starts at step 17: 20.000 = 20 games
  Machine.RiskPos = 8;           // the first run stands on step 6: 6.00
  Machine.RiskValue = Machine.RiskLadder[6];
  Machine.RiskBlinkCount = 255;
  Enter(105);
  Frame();  // the first run collects its money, then starts the second run
  EXPECT_EQ(Machine.CreditTarget, 1000 + Machine.RiskLadder[6]);
  Frame();
  EXPECT_EQ(Machine.GameState, 105);
  EXPECT_EQ(Machine.RiskPos, 19);
  EXPECT_EQ(Machine.RiskValue, Machine.RiskLadder[17]);
  EXPECT_EQ(Extra.StoredLadderIndex, 6);  // the step below the collected one
  Machine.RiskBlinkCount = 255;
  Frame();
  Frame();
  EXPECT_EQ(Machine.GameState, 128);
  EXPECT_EQ(Extra.BookingPhase, 1);
  EXPECT_EQ(Extra.BankedSpecialGames, Machine.RiskLadder[17] / 1000);
  PathTo(125, 1000);
  EXPECT_EQ(Machine.GameState, 125);
  EXPECT_EQ(Machine.SpecialGamesTarget, 2 + Machine.RiskLadder[17] / 1000);
  EXPECT_EQ(Extra.BankedSpecialGames, 0);
}

TEST_F(MoneyMachine, AThousandSimulatedGamesOfEachMachineRepeatAndLeaveTheCreditAlone) {
  for (const char* name : {"M4DISC3", "M5CYL3", "M6CYL5", "M7DISC1"}) {
    SCOPED_TRACE(name);
    int32_t won[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      Load(name, PhaseSimulation, 20261221);
      Machine.Credit = Machine.CreditTarget = 1230;
      Machine.SpecialGames = Machine.SpecialGamesTarget = 3;
      for (int n = 0; n < 2000000 && SimulationGames < 1000; ++n) {
        Frame(20);
        ASSERT_EQ(Machine.Credit, 1230);
        ASSERT_EQ(Machine.CreditTarget, 1230);
      }
      EXPECT_EQ(SimulationGames, 1000);
      won[run] = SimulationWon;
    }
    EXPECT_EQ(won[0], won[1]);
    EXPECT_NE(won[0], 0);
  }
}


// A thousand played games of each machine, nobody at the buttons: the cost is taken once
// per game when the discs run, money comes in only after the discs have stopped, goes
// out only as a payout at the credit limit, and the books balance to the cent.
TEST_F(MoneyMachine, TheBooksOfAThousandPlayedGamesBalance) {
  for (const char* name : {"M4DISC3", "M5CYL3", "M6CYL5", "M7DISC1"}) {
    SCOPED_TRACE(name);
    Load(name, PhasePlay, 777);
    const int32_t start = 2000;
    Machine.Credit = Machine.CreditTarget = start;
    int64_t coins = 0, bets = 0, wins = 0, paidOut = 0;
    int games = 0, frames = 0;
    while (games < 1000 && frames < 3000000) {
      if (Machine.GameState == 10 && Machine.Credit < Machine.CostPerGame) {
        Machine.CreditTarget += 1000;
        coins += 1000;
      }
      const uint8_t state = Machine.GameState;
      const int32_t before = Machine.CreditTarget;
      Frame(20);
      ++frames;
      const int32_t change = Machine.CreditTarget - before;
      ASSERT_GE(Machine.CreditTarget, 0);
      if (change < 0 && state == 30) {
        ASSERT_EQ(change, -Machine.CostPerGame);
        bets -= change;
        ++games;
      } else if (change < 0) {
        // At the credit limit, and as the payout at the end of the next round.
        const bool payout = (state == 120 || state == 125) && Machine.GameOver == 1;
        ASSERT_TRUE(state == 255 || payout) << "money only leaves at the credit limit, state " << int(state);
        ASSERT_TRUE(Machine.CapReached);
        paidOut -= change;
      } else if (change > 0) {
        ASSERT_GE(state, 100) << "money only comes in after the discs have stopped";
        wins += change;
      }
    }
    ASSERT_EQ(games, 1000);
    EXPECT_EQ(Machine.Credit + paidOut, start + coins - bets + wins);
    EXPECT_EQ(bets, 1000 * Machine.CostPerGame);
  }
}


// The machine's running sounds loop while a game is played, the disc sound ends with the
// last stop, the machine switches off when the credit no longer covers a game; the
// simulation plays none of them.
TEST_F(MoneyMachine, RunningSoundsInPlayAndNoneInTheSimulation) {
  if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device";
  TKXMusicEngine engine;
  ASSERT_EQ(engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), plat::S_OK);
  const kktest::Bytes wav = kktest::SineWave(0.05);
  for (int slot = 1; slot <= 30; ++slot)
    ASSERT_EQ(engine.LoadSoundFromStream(wav, static_cast<int>(wav.size()), false, slot), plat::S_OK);
  for (uint8_t phase : {PhasePlay, PhaseSimulation}) {
    SCOPED_TRACE(int(phase));
    Load("M7DISC1", phase);
    MusicEngine = &engine;
    SoundsOn = 1;
    Machine.Credit = Machine.CreditTarget = Machine.CostPerGame;  // one game's worth
    for (const char* l : {"0", "0", "", "", "000500"}) forced.Add(l);  // the middle disc on a 6: no win
    Machine.ForcedActive = 1;
    bool machineRan = false, discsRan = false, discsAfterStop = false;
    for (int n = 0; n < 3000 && !(phase == PhasePlay && Machine.GameState == 10 && machineRan); ++n) {
      Frame();
      machineRan = machineRan || engine.IsSoundPlaying(12);
      if (Machine.GameState >= 30 && Machine.GameState < 100) discsRan = discsRan || engine.IsSoundPlaying(9);
      if (Machine.GameState >= 100) discsAfterStop = discsAfterStop || engine.IsSoundPlaying(9);
    }
    EXPECT_EQ(machineRan, phase == PhasePlay);
    EXPECT_EQ(discsRan, phase == PhasePlay);
    EXPECT_FALSE(discsAfterStop);
    if (phase == PhasePlay) {
      EXPECT_LT(Machine.Credit, Machine.CostPerGame);
      EXPECT_FALSE(engine.IsSoundPlaying(12)) << "the machine switches off";
    }
    engine.StopSound(0);
    MusicEngine = nullptr;
    SoundsOn = 0;
  }
}

}  // namespace
