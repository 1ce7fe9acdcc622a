// The credit and counter displays: the step sequences of the rollers, the digit display,
// the classic counter and the special-game drum and rollers on a fixed clock, with their
// sounds, and the faces they draw.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/u_MainGame.h"
#include "shell/u_Variables.h"
#include "support/machine_trace.h"
#include "support/sound_log.h"

namespace {

struct Step {
  int32_t value;
  uint32_t at;  // ms after the start
  std::set<int> sounds;
};

class Displays : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Machine = TMachineState{};
    Extra = TExtra{};
    SoundsOn = 0;
    MusicEngine = nullptr;
    FrameTick = 50000;
  }

  // Runs a display routine in frames of 5 ms until the shown value stops changing (or
  // MaxMs pass) and gives its steps: the value after each change, when, and the sounds.
  template <class Draw, class Shown>
  std::vector<Step> Run(Draw draw, Shown shown, uint32_t MaxMs = 20000) {
    std::vector<Step> steps;
    const uint32_t start = FrameTick;
    int32_t last = shown();
    uint32_t quiet = 0;
    while (FrameTick - start < MaxMs && quiet < 1000) {
      draw();
      const std::set<int> played = log.Take();
      if (shown() != last || !played.empty()) {
        steps.push_back({shown(), FrameTick - start, played});
        last = shown();
        quiet = 0;
      } else {
        quiet += 5;
      }
      FrameTick += 5;
    }
    return steps;
  }
  std::vector<Step> RunCredit(void (TMainGame::*draw)()) {
    return Run([&] { (game.*draw)(); }, [] { return Machine.Credit; });
  }
  static std::vector<int32_t> Values(const std::vector<Step>& s) {
    std::vector<int32_t> v;
    for (const Step& x : s) v.push_back(x.value);
    return v;
  }
  static std::vector<uint32_t> Gaps(const std::vector<Step>& s) {
    std::vector<uint32_t> g;
    for (size_t i = 1; i < s.size(); ++i) g.push_back(s[i].at - s[i - 1].at);
    return g;
  }

  TMainGame game;
  kktest::SoundLog log;
};

// The digit display counts up by the largest power of ten that fits, silently, every 80 ms;
// paying out it counts down every 150 ms with a payout tick and a tray coin per step.
TEST_F(Displays, DigitDisplaySequences) {
  const bool sounds = log.Open();
  Machine.Credit = 0;
  Machine.CreditTarget = 12345;
  std::vector<Step> s = RunCredit(&TMainGame::DrawCreditDisplay);
  EXPECT_EQ(Values(s), (std::vector<int32_t>{10000, 11000, 12000, 12100, 12200, 12300, 12310, 12320, 12330, 12340,
                                             12345}));
  EXPECT_EQ(Gaps(s), std::vector<uint32_t>(10, 80));
  for (const Step& x : s) EXPECT_TRUE(x.sounds.empty());

  Machine.GameOver = 1;
  Machine.CreditTarget = 0;
  s = RunCredit(&TMainGame::DrawCreditDisplay);
  EXPECT_EQ(Values(s), (std::vector<int32_t>{2345, 1345, 345, 245, 145, 45, 35, 25, 15, 5, 0}));
  EXPECT_EQ(Gaps(s), std::vector<uint32_t>(10, 150));
  EXPECT_EQ(Machine.TrayCount, 11);
  if (sounds) {
    for (const Step& x : s) EXPECT_EQ(x.sounds, std::set<int>{10});
  }

  // A difference of exactly 100.00 counts down in ten steps and up in one.
  Machine.GameOver = 0;
  Machine.Credit = 10000;
  Machine.CreditTarget = 0;
  EXPECT_EQ(RunCredit(&TMainGame::DrawCreditDisplay).size(), 10u);
  Machine.CreditTarget = 10000;
  EXPECT_EQ(RunCredit(&TMainGame::DrawCreditDisplay).size(), 1u);
}

// The credit rollers: 0.90 to 1.10 turns the tenths 9 -> 0 with the units 0 -> 1, then
// 0 -> 1, in steps of 270 ms with a count tick each; the shown credit is written back in
// 10-cent multiples, and cents the rollers cannot show are taken at once.
TEST_F(Displays, CreditRollerSequences) {
  const bool sounds = log.Open();
  struct Case {
    int32_t from, to;
    std::vector<int32_t> values;
  } const cases[] = {
      {90, 110, {100, 110}},
      {110, 90, {100, 90}},
      {1234, 1230, {1230}},
      {1230, 1235, {1235}},
      {990, 1010, {1000, 1010}},
      {2000, 1990, {1990}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Machine.Credit = c.from;
    Machine.CreditTarget = c.to;
    Machine.CreditStepDue = 0;
    std::vector<Step> s = RunCredit(&TMainGame::DrawCreditRollers);
    // A step's tick comes when it starts, the value when its 105 ms roll has ended.
    std::vector<int32_t> shown;
    for (const Step& x : s)
      if (shown.empty() || shown.back() != x.value) shown.push_back(x.value);
    if (!shown.empty() && shown.front() == c.from) shown.erase(shown.begin());
    EXPECT_EQ(shown, c.values);
    EXPECT_EQ(Machine.Credit, c.to);
    if (sounds && c.values.size() == 2) {
      ASSERT_EQ(s.size(), 4u);
      EXPECT_EQ(s[0].sounds, std::set<int>{11});
      EXPECT_EQ(s[1].at - s[0].at, 105u);
      EXPECT_EQ(s[2].at - s[0].at, 270u);
    }
  }
}

// The classic counter paying out 40.00: 5.00 steps down to 15.00 (at exactly 15.00 above the
// target the step is already 1.00), then 1.00 steps, 20 steps of 240 ms with both ticks; 1.20
// pays 0.20 first, then the cent tens fall; a cost of 0.20 from 10.00 wraps the cent tens.
TEST_F(Displays, ClassicCounterSequences) {
  const bool sounds = log.Open();
  struct Case {
    int32_t from, to;
    uint8_t gameOver, delayDown, delayUp;
    std::vector<int32_t> values;
    uint32_t gap;
  } const cases[] = {
      {4000, 0, 1, 30, 30, {3500, 3000, 2500, 2000, 1500, 1400, 1300, 1200, 1100, 1000, 900, 800, 700, 600, 500, 400,
                            300, 200, 100, 0}, 240},
      {120, 0, 1, 30, 30, {20, 10, 0}, 240},
      {1000, 980, 0, 30, 30, {990, 980}, 30},
      {995, 1015, 0, 30, 40, {1005, 1015}, 40},
      {500, 1500, 0, 30, 0, {1500}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Machine.Credit = c.from;
    Machine.CreditTarget = c.to;
    Machine.CreditStepDue = 0;
    Machine.GameOver = c.gameOver;
    Machine.CounterDelayDown = c.delayDown;
    Machine.CounterDelayUp = c.delayUp;
    const std::vector<Step> s = RunCredit(&TMainGame::DrawCreditCounters);
    EXPECT_EQ(Values(s), c.values);
    if (c.gap) {
      EXPECT_EQ(Gaps(s), std::vector<uint32_t>(c.values.size() - 1, c.gap));
    }
    const std::set<int> ticks = c.gameOver ? std::set<int>{10, 11} : std::set<int>{11};
    if (sounds) {
      for (const Step& x : s) EXPECT_EQ(x.sounds, ticks);
    }
  }
  // A negative target counts to 0.
  Machine.GameOver = 0;
  Machine.Credit = 30;
  Machine.CreditTarget = -50;
  RunCredit(&TMainGame::DrawCreditCounters);
  EXPECT_EQ(Machine.Credit, 0);
  EXPECT_EQ(Machine.CreditTarget, 0);
}

// The special games: the drum steps every 190 ms, the rollers every 270 ms across the tens
// (their tens roller has eleven faces), the classic counter every 50 ms.
TEST_F(Displays, SpecialGameCounters) {
  struct Case {
    void (TMainGame::*draw)();
    uint16_t from, to;
    uint32_t gap;
    size_t steps;
  } const cases[] = {
      {&TMainGame::DrawSpecialGameDrum, 0, 5, 190, 5},
      {&TMainGame::DrawSpecialGameRollers, 98, 101, 270, 3},
      {&TMainGame::DrawSpecialGameRollers, 101, 99, 270, 2},
      {&TMainGame::DrawCreditCounters, 3, 7, 50, 4},
      {&TMainGame::DrawCreditCounters, 7, 3, 50, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Machine.SpecialGames = c.from;
    Machine.SpecialGamesTarget = c.to;
    Machine.SpecialStepDue = 0;
    const std::vector<Step> s = Run([&] { (game.*c.draw)(); }, [] { return int32_t{Machine.SpecialGames}; });
    EXPECT_EQ(Values(s).size(), c.steps);
    EXPECT_EQ(Machine.SpecialGames, c.to);
    EXPECT_EQ(Gaps(s), std::vector<uint32_t>(c.steps - 1, c.gap));
  }
}

// The faces drawn: the digit windows take their digits from the shown credit, a value with
// no face (a hundreds digit above 9) shows the nearest one, and the special-game tens roller
// shows its face 10 at 100 games.
TEST_F(Displays, FacesDrawn) {
  kktest::MachineScene scene;
  auto cellOf = [](int d) { return static_cast<float>(d) * 0.0625f + 5.0f / 512; };
  Machine.Credit = Machine.CreditTarget = 123456;  // 1234.56: hundreds digit 12
  for (int i = 0; i < 5; ++i) Machine.DigitX[i] = static_cast<float>(10 * i);
  scene.Clear();
  game.DrawCreditDisplay();
  const auto draws = scene.Draws();
  ASSERT_EQ(draws.size(), 5u);
  const int digits[5] = {6, 5, 4, 3, 9};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].model, i < 2 ? "ELPF" : "ElDM");
    EXPECT_NEAR(draws[i].cell[2], cellOf(digits[i]), 1e-6);
    EXPECT_NEAR(draws[i].world._41, 10.0f * i, 1e-4);
  }

  Machine.SpecialGames = Machine.SpecialGamesTarget = 100;
  scene.Clear();
  game.DrawSpecialGameRollers();
  const auto rollers = scene.Draws("WALZE");
  ASSERT_EQ(rollers.size(), 2u);
  const float units = -72 * 3.14159265f / 180;  // units 0
  const float tens = (10 * 360.0f / 11 + 10.0f / 3 - 74) * 3.14159265f / 180;
  EXPECT_NEAR(std::atan2(rollers[0].world._23, rollers[0].world._22), units, 1e-4);
  EXPECT_NEAR(std::atan2(rollers[1].world._23, rollers[1].world._22), tens - 2 * 3.14159265f, 1e-4);
  EXPECT_NEAR(rollers[1].cell[0], 502.0f / 512, 1e-6);
}

}  // namespace
