// The reel machine's game step on the demo reel machines, frame by frame on a fixed clock
// and seed: holds and the hold offer, the risk ladder, the nudges, the booking with its cap,
// the coins in the tray, the jackpot pot, the cash-out, and a thousand games per machine
// whose books balance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "game/u_MainGame.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/demo_machine.h"
#include "support/machine_globals.h"
#include "support/sound_log.h"


namespace {

using Overrides = kktest::SourceKeys;
constexpr int kSpace = 57, kF12 = 88;

// The next value Random(n) gives, leaving the generator as it was.
int32_t PeekRandom(int32_t n) {
  const uint32_t saved = plat::RandSeed;
  const int32_t r = plat::Random(n);
  plat::RandSeed = saved;
  return r;
}

// A seed whose first Random(n) satisfies the predicate.
template <class Pred>
uint32_t SeedFor(int32_t n, Pred pred) {
  for (uint32_t s = 1;; ++s) {
    plat::RandSeed = s;
    if (pred(PeekRandom(n))) return s;
  }
}

class ReelMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    kktest::ClearPlayState();
    input.Ready = 1;
    engine.InputEngine = &input;
    Engine = &engine;
    MainGame = &game;
    ProgramPhase = PhasePlay;
  }
  void TearDown() override {
    engine.InputEngine = nullptr;
    Engine = nullptr;
    MainGame = nullptr;
    kktest::ClearPlayState();
    ProgramPhase = 0;
  }

  // Reads a demo reel machine and sets what the asset loader and the start of play leave:
  // the digit display as the generator ships it, the lowest offered bet level, state 0.
  void Load(const std::string& name, const Overrides& keys = {}, uint32_t seed = 1234) {
    kktest::ClearPlayState();
    kktest::DemoMachine flags;
    ASSERT_TRUE(kktest::ReadDemoMachine(name, keys, flags)) << MachineFileError;
    Machine.HasDigitDisplay = flags.digitDisplay ? 1 : 0;
    Machine.HasJackpotMesh = flags.jackpotMesh ? 1 : 0;
    int level = 1;
    while (level < 8 && !Machine.BetLevels[level]) ++level;
    SetBetLevel(level);
    Machine.PrevBetLevel = Machine.BetLevel;
    FrameTick = 100000;
    plat::RandSeed = seed;
    Machine.GameState = 0;
    Machine.StateTimer = FrameTick + 1000;
  }
  void SetBetLevel(int level) {
    static const int digit[9] = {0, 10, 25, 50, 100, 200, 300, 400, 500};
    static const int coin[9] = {0, 5, 10, 25, 50, 100, 500, 1000, 2000};
    Machine.BetLevel = static_cast<uint8_t>(level);
    Machine.BetPerGame = Machine.HasDigitDisplay ? digit[level] : coin[level];
  }

  // One frame: the game step, the bounces the drawing runs, the credit shown at its target
  // (when settle is set) and this frame's latches and presses recorded and cleared.
  void Frame(uint32_t ms = 20) {
    FrameTick += ms;
    engine.FrameDelta = static_cast<float>(ms) / 1000.0f;
    game.UpdateReelMachine();
    for (uint8_t r = 0; r < 5; ++r)
      if (ReelBounce[r].SwingsLeft > 0) game.ReelBounceOffset(r);
    if (settle) Machine.Credit = Machine.CreditTarget;
    Mouse.LeftClicked = Mouse.RightClicked = 0;
    played = soundLog.Take();
  }
  // Frames until the state is Until; false when it does not come within MaxFrames.
  bool RunTo(uint8_t Until, int MaxFrames = 5000) {
    for (int n = 0; n < MaxFrames; ++n) {
      if (Machine.GameState == Until) return true;
      Frame();
    }
    return Machine.GameState == Until;
  }
  void Key(int code, bool down) { input.KeyState[code] = down ? 0x80 : 0; }
  void Button(int b, bool down) { input.MouseState.rgbButtons[b] = down ? 0x80 : 0; }

  bool OpenSounds() { return soundLog.Open(); }

  // Shows symbols a, b, c on reels 0..2 (strip value x 100 on strips 0 and 2).
  void Show(int a, int b, int c) {
    auto find = [](int strip, int value, bool upper) {
      for (int p = 0; p < Machine.ReelSymbolCount[strip]; ++p) {
        const uint32_t v = Machine.ReelStrip[strip][p];
        if (static_cast<int>(upper ? v / 100 : v) == value) return p;
      }
      ADD_FAILURE() << "no symbol " << value << " on strip " << strip;
      return 0;
    };
    Machine.StopPos[0] = static_cast<uint8_t>(find(0, a, true));
    Machine.StopPos[1] = static_cast<uint8_t>(find(1, b, false));
    Machine.StopPos[2] = static_cast<uint8_t>(find(2, c, true));
  }
  // Enters state s with its timer run out.
  void Enter(uint8_t s) {
    Machine.GameState = s;
    Machine.StateTimer = FrameTick - 1;
  }

  TKXEngine engine;
  TKXInputEngine input{nullptr};
  kktest::SoundLog soundLog;
  TMainGame game;
  bool settle = true;
  std::set<int> played;
};

// SPACE starts a game: the bet is taken, the lever swings, the reels start one per interval
// with the start sound and stop one per 400 ms at new positions.
TEST_F(ReelMachine, AGameRunsThroughItsStates) {
  Load("M1REEL3");
  Machine.Credit = Machine.CreditTarget = 1000;
  ASSERT_TRUE(RunTo(5));
  Key(kSpace, true);
  Frame();
  Key(kSpace, false);
  EXPECT_EQ(Machine.GameState, 6);
  EXPECT_EQ(Machine.JackpotPot, Machine.BetPerGame / 5);
  Frame();
  EXPECT_EQ(Machine.GameState, 10);
  EXPECT_EQ(Machine.CreditTarget, 1000 - Machine.BetPerGame);
  EXPECT_EQ(Machine.TotalBet, Machine.BetPerGame);
  ASSERT_TRUE(RunTo(20, 100));
  ASSERT_TRUE(RunTo(30, 500));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Machine.ReelRunning[k], 1);
  std::vector<uint32_t> stops;
  while (Machine.GameState == 30) {
    const int running = Machine.ReelRunning[0] + Machine.ReelRunning[1] + Machine.ReelRunning[2];
    Frame();
    if (Machine.ReelRunning[0] + Machine.ReelRunning[1] + Machine.ReelRunning[2] < running) stops.push_back(FrameTick);
  }
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_NEAR(static_cast<double>(stops[1] - stops[0]), 400, 20);
  EXPECT_NEAR(static_cast<double>(stops[2] - stops[1]), 400, 20);
  EXPECT_EQ(Machine.GameState, 40);
  for (int k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(Machine.ReelAngle[k], static_cast<float>(Machine.StopPos[k] * Machine.ReelStepAngle[k] *
                                                             3.14159265358979 / 180));
}

// Held reels neither start nor stop; with holds offered they get no bounce. All reels held:
// state 30 comes with a 200 ms timer and passes to 40 without a stop sound.
TEST_F(ReelMachine, HeldReels) {
  const bool sounds = OpenSounds();
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "all held" : "reel 1 held");
    Load("M1REEL3");
    if (sounds) OpenSounds();
    Machine.Credit = Machine.CreditTarget = 1000;
    Machine.StopPos[0] = 3, Machine.StopPos[1] = 7, Machine.StopPos[2] = 11;
    Machine.HoldOffered = 1;
    Enter(20);
    Machine.HoverFlags[19 + 1] = 1;
    if (all) Machine.HoverFlags[19] = Machine.HoverFlags[21] = 1;
    ASSERT_TRUE(RunTo(30));
    const uint32_t entered = FrameTick;
    EXPECT_EQ(Machine.StateTimer, entered + (all ? 200 : 2000));
    EXPECT_EQ(Machine.ReelRunning[1], 0);
    EXPECT_EQ(ReelBounce[1].SwingsLeft, 0);
    if (!all) {
      EXPECT_GT(ReelBounce[0].SwingsLeft + ReelBounce[2].SwingsLeft, 0);
    }
    bool stopSound = false;
    while (Machine.GameState == 30) {
      Frame();
      stopSound = stopSound || played.count(8);
    }
    EXPECT_EQ(Machine.StopPos[1], 7);
    if (all) {
      EXPECT_LE(FrameTick - entered, 220u);
      EXPECT_FALSE(stopSound);
      EXPECT_EQ(Machine.StopPos[0], 3);
    } else if (sounds) {
      EXPECT_TRUE(stopSound);
    }
  }
}

// The hold offer for the next game, decided at the evaluation, and a bet change.
TEST_F(ReelMachine, HoldOfferRules) {
  struct Case {
    uint8_t rule, offered, held, after;
  } const cases[] = {
      {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 1, 1, 0},  // off: every second game
      {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 0},  // on: after every game without a hold
  };
  Load("M1REEL3", {{"win_plan", "0"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.rule) << int(c.offered) << int(c.held));
    Machine.HoldOfferRule = c.rule;
    Machine.HoldOffered = c.offered;
    Machine.HoverFlags[20] = c.held;
    Enter(40);
    Frame();
    EXPECT_EQ(Machine.HoldOffered, c.after);
    EXPECT_EQ(Machine.HoverFlags[20], 0);
  }
  // A bet change withdraws the offer and the holds unless the machine keeps them.
  for (const uint8_t keep : {0, 1}) {
    Machine.HoldKeepOnBetChange = keep;
    Machine.HoldOffered = 1;
    Machine.HoverFlags[19] = 1;
    Machine.PrevBetLevel = 1;
    Machine.BetLevel = 2;
    Enter(6);
    Frame();
    EXPECT_EQ(Machine.HoldOffered, keep);
    EXPECT_EQ(Machine.HoverFlags[19], keep);
    EXPECT_EQ(Machine.PrevBetLevel, 2);
  }
}

// With ladder steps 1, 2, 4, 8: a win of 3 is booked at once with sound 19, a win of 4
// starts the ladder at position 4 (step index 2); a top rung collects at once.
TEST_F(ReelMachine, RiskLadderStart) {
  const bool sounds = OpenSounds();
  struct Case {
    int win;
    uint8_t state;
    int pos, blinks;
  } const cases[] = {{3, 48, 0, 0}, {4, 103, 4, 0}, {8, 48, 5, 255}, {128, 48, 9, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    Load("M1REEL3", {{"risk_ladder", "1, 2, 4, 8, 16, 32, 64, 128"}});
    if (sounds) OpenSounds();
    Machine.CurrentWin = c.win;
    Enter(42);
    Frame();
    EXPECT_EQ(Machine.GameState, c.state);
    EXPECT_EQ(Machine.RiskPos, c.pos);
    EXPECT_EQ(Machine.RiskBlinkCount, c.blinks);
    EXPECT_EQ(Machine.RiskValue, c.pos ? c.win : 0);
    if (sounds) {
      EXPECT_EQ(played.count(19), c.pos == 0 ? 1u : 0u);
    }
  }
}

// On the ladder: a won step climbs one rung, a lost one sets the win to 0 with sound 20 and
// withdraws the hold offer; the blinks running out collect the step's value.
TEST_F(ReelMachine, RiskLadderPressesAndCollect) {
  const bool sounds = OpenSounds();
  Load("M1REEL3", {{"risk_ladder", "1, 2, 4, 8, 16, 32, 64, 128"}});
  if (sounds) OpenSounds();
  auto onLadder = [&](int win) {
    Machine.CurrentWin = win;
    Machine.HoldOffered = 1;
    Enter(42);
    Frame();
    ASSERT_TRUE(RunTo(105));
    while (Machine.RiskBlinkCount == 0) Frame();  // a press counts after the first blink
  };

  onLadder(2);
  plat::RandSeed = SeedFor(100, [](int32_t r) { return r < 50; });
  Key(kSpace, true);
  Frame();
  Key(kSpace, false);
  {
    ASSERT_EQ(Machine.GameState, 105);
    EXPECT_EQ(Machine.RiskValue, 4);
    EXPECT_EQ(std::abs(Machine.RiskPos), 4);
    if (sounds) {
      EXPECT_TRUE(played.count(23));
    }
    plat::RandSeed = SeedFor(100, [](int32_t r) { return r >= 50; });
    while (Machine.RiskBlinkCount == 0) Frame();
    Key(kSpace, true);
    Frame();
    Key(kSpace, false);
    EXPECT_EQ(Machine.GameState, 47);
    EXPECT_EQ(Machine.CurrentWin, 0);
    EXPECT_EQ(Machine.RiskValue, 0);
    EXPECT_LT(Machine.RiskPos, 0);
    EXPECT_EQ(Machine.HoldOffered, 0);
    if (sounds) {
      EXPECT_TRUE(played.count(20));
    }
  }

  // Nobody presses: after RiskBlinksToCollect blinks the value is collected.
  onLadder(4);
  const uint32_t start = FrameTick;
  ASSERT_TRUE(RunTo(47, 10000));
  const int blinks = Machine.RiskBlinksToCollect - 1;  // each blink waits for the first frame past its interval
  EXPECT_GE(FrameTick - start, blinks * Machine.RiskBlinkInterval);
  EXPECT_LE(FrameTick - start, blinks * (Machine.RiskBlinkInterval + 20u));
  EXPECT_EQ(Machine.CurrentWin, 4);
  EXPECT_EQ(Machine.RiskPos, 3);  // the step index + 1 the ladder lamps show
  if (sounds) {
    EXPECT_TRUE(played.count(19));
  }
  // A click on a play button collects at once.
  onLadder(4);
  Machine.HoverFlags[2] = 1;
  Mouse.LeftClicked = 1;
  Frame();
  EXPECT_EQ(Machine.GameState, 47);
  EXPECT_EQ(Machine.CurrentWin, 4);
}

// Nudge weights 0, 5, 3 (running sums 0, 5, 8): Random(9) gives no nudge for r = 0..4, one
// for r = 5..7 and two only for r = 8; the count display then counts up to them.
TEST_F(ReelMachine, NudgeGrantByWeights) {
  Load("M2REEL4", {{"max_nudges", "2"},
                   {"nudge_buttons", "64 -55 -30, -62 0 -23, -62 10 -23"},
                   {"nudge_weights", "0, 5, 3"}});
  ASSERT_EQ(Nudge.Weights[2], 8);
  for (int32_t r = 0; r <= 8; ++r) {
    SCOPED_TRACE(r);
    plat::RandSeed = SeedFor(9, [r](int32_t v) { return v == r; });
    Nudge.NudgesLeft = 0;
    Enter(43);
    Frame();
    ASSERT_EQ(Machine.GameState, 44);
    EXPECT_EQ(Nudge.NudgesLeft, r < 5 ? 0 : r < 8 ? 1 : 2);
    ASSERT_TRUE(RunTo(Nudge.NudgesLeft ? 45 : 48));
    EXPECT_EQ(Nudge.Counter, Nudge.NudgesLeft ? Nudge.NudgesLeft : 3);
  }
  // The grant waits for the reels to come to rest.
  ReelBounce[1].SwingsLeft = 2;
  Enter(43);
  game.UpdateReelMachine();
  EXPECT_EQ(Machine.GameState, 43);
}

// A reel with 20 symbols finishes a nudge after more than 18 degrees, 0.16 s at 120 degrees
// per second in frames of 20 ms; presses take nudges only while some are left.
TEST_F(ReelMachine, NudgeMotionAndPresses) {
  const bool sounds = OpenSounds();
  Load("M1REEL3");
  if (sounds) OpenSounds();
  ASSERT_EQ(Machine.ReelSymbolCount[0], 20);
  Machine.StopPos[0] = 19;
  Nudge.NudgesLeft = 1;
  Enter(45);
  Machine.HoverFlags[9] = 1;  // nudge reel 0 up
  Machine.HoverFlags[14 + 1] = 1;  // nudge reel 1 down: no nudge left for it
  Button(0, true);
  Frame();
  Button(0, false);
  Machine.HoverFlags[9] = Machine.HoverFlags[15] = 0;
  EXPECT_EQ(Nudge.Direction[0], 1);
  EXPECT_EQ(Nudge.Target[0], 0);  // wraps
  EXPECT_EQ(Nudge.Direction[1], 0);
  EXPECT_EQ(Nudge.NudgesLeft, 0);
  for (int f = 0; f < 7; ++f) Frame();
  EXPECT_EQ(Nudge.Direction[0], 1);
  EXPECT_NEAR(Nudge.AngleOffset[0], 16.8, 1e-3);
  Frame();
  EXPECT_EQ(Nudge.Direction[0], 0);
  EXPECT_EQ(Machine.StopPos[0], 0);
  EXPECT_EQ(Machine.GameState, 46);
  if (sounds) {
    EXPECT_TRUE(played.count(11));
  }
  ASSERT_TRUE(RunTo(48));
}

// Without the digit display a win of 60 counts 10 x bet as won at once and drops 50 coins
// into the tray at 150 ms intervals.
TEST_F(ReelMachine, CoinsIntoTheTray) {
  Load("M2REEL4");
  ASSERT_EQ(Machine.HasDigitDisplay, 0);
  Machine.CurrentWin = 60;
  Enter(48);
  Frame();
  EXPECT_EQ(Machine.TotalWon, 10 * Machine.BetPerGame);
  EXPECT_EQ(Machine.CurrentWin, 50);
  EXPECT_EQ(Machine.GameState, 50);
  std::vector<uint32_t> drops;
  while (Machine.GameState == 50) {
    const uint16_t before = Machine.TrayCount;
    Frame(10);
    if (Machine.TrayCount > before) drops.push_back(FrameTick);
  }
  ASSERT_EQ(drops.size(), 50u);
  for (size_t i = 1; i < drops.size(); ++i) EXPECT_NEAR(static_cast<double>(drops[i] - drops[i - 1]), 150, 10);
  EXPECT_EQ(Machine.TotalWon, 60 * Machine.BetPerGame);
  EXPECT_EQ(Machine.GameState, 60);
  ASSERT_TRUE(RunTo(70));
  EXPECT_EQ(Machine.TrayAlpha, 0);
}

// A credit target above the cap sets the credit at once (at most 999.99), ends the game,
// and the payout leaves the cash-out amount on the machine.
TEST_F(ReelMachine, CreditCapAndCashOut) {
  struct Case {
    int32_t credit;
    int win, level;
    int32_t shown;
  } const cases[] = {{89000, 20, 8, 99000}, {98000, 100, 8, 99999}, {80000, 9, 8, 80000 + 4500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.credit);
    Load("M1REEL3");
    SetBetLevel(c.level);
    Machine.Credit = Machine.CreditTarget = c.credit;
    Machine.CurrentWin = c.win;
    Enter(48);
    Frame();
    EXPECT_EQ(Machine.Credit, c.shown);
    const bool capped = c.credit + c.win * Machine.BetPerGame > Machine.CreditCap * 100;
    EXPECT_EQ(Machine.CapReached, capped);
    EXPECT_EQ(Machine.GameState, capped ? 100 : 52);
    if (!capped) continue;
    ASSERT_TRUE(RunTo(70, 20000));
    EXPECT_EQ(Machine.Credit, Machine.CashOutAmount * 100);
    EXPECT_EQ(Machine.GameOver, 0);
    EXPECT_EQ(Machine.CapReached, 0);
  }
}

// The jackpot pot is paid only at the highest offered bet level; at a lower level the jackpot
// pays its random amount times the bet and the pot stays. After the game a paid pot starts
// again at JackpotStart.
TEST_F(ReelMachine, JackpotPot) {
  for (const int level : {8, 3}) {
    SCOPED_TRACE(level);
    Load("M1REEL3");
    SetBetLevel(level);
    Machine.Credit = Machine.CreditTarget = 1000;
    Machine.JackpotPot = 2400;
    Show(7, 7, 7);
    Enter(40);
    Frame();
    ASSERT_EQ(Machine.JackpotHit, 1);
    EXPECT_EQ(Machine.GameState, 48);
    const int win = Machine.CurrentWin;
    ASSERT_TRUE(RunTo(52));
    if (level == 8) {
      EXPECT_EQ(Machine.Credit, 1000 + 2400);
      EXPECT_EQ(Machine.JackpotPot, 0);
    } else {
      EXPECT_EQ(Machine.Credit, 1000 + win * Machine.BetPerGame);
      EXPECT_EQ(Machine.JackpotPot, 2400);
    }
    ASSERT_TRUE(RunTo(0));
    EXPECT_EQ(Machine.JackpotHit, 0);
    EXPECT_EQ(Machine.JackpotPot, level == 8 ? Machine.JackpotStart : 2400);
  }
  // The bet feeds the pot by a fifth, up to its maximum; a pot above it (saved before the
  // maximum was lowered) is brought down to it.
  for (const int32_t pot : {Machine.JackpotMax - 5, Machine.JackpotMax + 700}) {
    Machine.JackpotPot = pot;
    Machine.Credit = Machine.CreditTarget = 1000;
    Enter(5);
    Key(kSpace, true);
    Frame();
    Key(kSpace, false);
    EXPECT_EQ(Machine.JackpotPot, Machine.JackpotMax) << pot;
  }
}

// F12 in the frame SPACE starts the game: the game is played and booked, and the cash-out
// follows; the digit display does not start a game the credit does not cover.
TEST_F(ReelMachine, PayoutWithStartAndCreditRule) {
  Load("M1REEL3");
  Machine.Credit = Machine.CreditTarget = Machine.BetPerGame - 1;
  Enter(5);
  Key(kSpace, true);
  Frame();
  EXPECT_EQ(Machine.GameState, 5);
  Machine.Credit = Machine.CreditTarget = 500;
  Key(kF12, true);
  Frame();
  Key(kSpace, false);
  Key(kF12, false);
  EXPECT_EQ(Machine.GameState, 6);
  ASSERT_TRUE(RunTo(48));
  ASSERT_TRUE(RunTo(100));
  ASSERT_TRUE(RunTo(70, 20000));
  EXPECT_EQ(Machine.Credit, 0);
  EXPECT_EQ(Machine.TotalBet, Machine.BetPerGame);
}

// A thousand games of each demo reel machine with SPACE held (nudges taken on reel 0 as
// they come): the books balance to the cent, credit + paid out = coins in - bets + wins,
// with the bets and wins the status panel counts. The Part lets two amounts differ, and the
// test pins them: a capped credit above 999.99 loses the rest, and without the digit
// display the part of a win above 50 coins is counted as won but not paid into the tray.
TEST_F(ReelMachine, TheBooksOfAThousandGamesBalance) {
  struct Case {
    const char* name;
    bool highest;
  } const cases[] = {{"M1REEL3", true}, {"M1REEL3", false}, {"M2REEL4", false}, {"M3REEL5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.name, {}, 4242);
    if (c.highest) SetBetLevel(8);
    Machine.PrevBetLevel = Machine.BetLevel;
    int64_t coins = 0, paidOut = 0, clipped = 0, trayPaid = 0, countedOnly = 0;
    int games = 0, frames = 0, nudges = 0, jackpots = 0, ladders = 0;
    Key(kSpace, true);
    while (games < 1000 && frames < 5000000) {
      const uint8_t state = Machine.GameState;
      if (state == 5 && Machine.HasDigitDisplay && Machine.Credit < Machine.BetPerGame) {
        Machine.CreditTarget += 10000;
        coins += 10000;
      }
      if (!Machine.HasDigitDisplay && state == 6) coins += Machine.BetPerGame;  // a coin per game
      // Nudges on reel 0, one fresh press every other frame.
      const bool press = state == 45 && (frames % 2 == 0);
      Button(0, press);
      Machine.HoverFlags[9] = press ? 1 : 0;
      MouseWasDown = 0;
      const int32_t credit = Machine.CreditTarget, won = Machine.TotalWon;
      const uint16_t tray = Machine.TrayCount;
      Frame();
      ++frames;
      if (state == 6) ++games;
      if (state == 44 && Machine.GameState == 45) ++nudges;
      if (state == 42 && Machine.GameState == 103) ++ladders;
      if (state == 48 && Machine.JackpotHit) ++jackpots;
      if (state == 48 && Machine.HasDigitDisplay) clipped += (Machine.TotalWon - won) - (Machine.CreditTarget - credit);
      if (state == 48 && !Machine.HasDigitDisplay) countedOnly += Machine.TotalWon - won;
      if (state == 100 && Machine.CreditTarget < credit) paidOut += credit - Machine.CreditTarget;
      if (Machine.TrayCount > tray) trayPaid += Machine.BetPerGame;
    }
    Key(kSpace, false);
    ASSERT_EQ(games, 1000) << "state " << int(Machine.GameState);
    const TMachineState& M = Machine;
    if (M.HasDigitDisplay) {
      EXPECT_EQ(M.Credit + paidOut + clipped, coins - M.TotalBet + M.TotalWon);
      EXPECT_GE(clipped, 0);
    } else {
      EXPECT_EQ(M.Credit, 0);
      EXPECT_EQ(coins, M.TotalBet);
      EXPECT_EQ(trayPaid + countedOnly, M.TotalWon);
    }
    EXPECT_EQ(M.Balance, M.TotalWon - M.TotalBet);
    EXPECT_EQ(M.TotalBet, 1000LL * M.BetPerGame);
    // The machines played their features.
    EXPECT_EQ(nudges > 0, Nudge.MaxNudges > 0);
    EXPECT_EQ(ladders > 0, M.HasRiskLadder != 0);
    RecordProperty(std::string(c.name) + "_jackpots", jackpots);
  }
}

}  // namespace
