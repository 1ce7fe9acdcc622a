// Lamps, buttons and controls on the recording device: the atlas cell of every lamp and
// button in the states that light it and at the blink phases of given frame ticks, the
// hover entries of the picked controls, the hold clicks of the play buttons, the nudge
// controls, the lamp field, gold and risk-row lamps, and the risk ladder with its
// countdown and chaser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "game/u_MainGame.h"
#include "shell/u_Variables.h"
#include "support/machine_trace.h"

using kktest::MachineScene;

namespace {

// The atlas coordinates of this file are mostly counted in steps of 1/512, so 100 * P is
// 0.1953125.
constexpr float P = 1.0f / 512;

// Turns a cell into text, so that whole vectors of draws compare with == and a failure prints
// readable numbers. Four decimals absorb float noise yet keep near columns apart: 100 * P becomes
// 0.1953, while 0.1958594 becomes 0.1959. The order is width, height, then the origin's column and
// row.
std::string Cell(float su, float sv, float ou, float ov) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f,%.4f", su, sv, ou, ov);
  return buf;
}
std::string Cell(const MachineScene::Draw& d) { return Cell(d.cell[0], d.cell[1], d.cell[2], d.cell[3]); }

// Fixture that runs one draw method of the game at a time and reads back what reached the
// recorder. The methods take their input from globals such as Machine, Nudge and FrameTick, so a
// test sets those, aims the ray, draws, and then checks cells or hover entries. A value set for
// one step stays in force for the next steps of the same test.
class Lamps : public ::testing::Test {
 protected:
  void SetUp() override {
    input.Ready = 1;
    // The engine now points at a member of this fixture, which is why TearDown has to take the
    // pointer away before the fixture is destroyed.
    Engine->InputEngine = &input;
    // Both latches describe the previous poll. With them at 0, a button that is down now counts as
    // a new click.
    MouseWasDown = FKeyWasDown = 0;
    Aim(0, 0, false);
  }
  // These globals outlive the fixture. A tick left over would shift the blink phase of a later
  // test, and a latch left at 1 would swallow its first click.
  void TearDown() override {
    Engine->InputEngine = nullptr;
    FrameTick = 0;
    MouseWasDown = 0;
  }
  // The pick ray straight into the machine through (x, y); the left button down or not.
  void Aim(float x, float y, bool down = false) {
    // The ray starts in front of the machine and runs parallel to the z axis, so it passes through
    // the same x and y at every depth and a test can aim with a control's own coordinates.
    Engine->PickRay = {{x, y, -400}, {0, 0, 1}};
    // The high bit of the byte marks a pressed button, as in DirectInput mouse states.
    input.MouseState.rgbButtons[0] = down ? 0x80 : 0;
  }
  // Far outside the places used here, the outermost of which is at x = 130.
  void AimAway() { Aim(900, 900); }
  // The cells of the draws of a model in the last run.
  std::vector<std::string> Cells(const std::string& model) {
    // Draw order and repeats are kept, so the vectors wanted by the tests list the controls in the
    // order they are drawn. An empty vector means the model was not drawn.
    std::vector<std::string> out;
    for (const auto& d : scene.Draws(model)) out.push_back(Cell(d));
    return out;
  }
  // Clears the recorder first, so the result holds the draws of this one call. The method is
  // passed as a member pointer and has to be callable without arguments.
  template <class F>
  std::vector<std::string> Run(F draw, const std::string& model) {
    scene.Clear();
    (game.*draw)();
    return Cells(model);
  }

  MachineScene scene;
  TMainGame game;
  TKXInputEngine input{nullptr};
};

// Reel machine with four play buttons at x = -30, -10, 10, 30 (y 0) and a risk button.
void ReelButtons(int count) {
  Machine.IsReelMachine = 1;
  Machine.ButtonCount = static_cast<uint8_t>(count);
  // Nine places are filled whatever the count: 0 to 4 at y = -50 and 5 to 8 at y = -80, with x =
  // -30 + 20 * i, so place 6 is at (90, -80). The tests below find the risk buttons at 5 and 6,
  // the start or extra button at 7 and the bet button at 8. The count covers the play buttons
  // alone.
  for (int i = 0; i < 9; ++i) {
    Machine.ButtonX[i] = -30.0f + 20 * i;
    Machine.ButtonY[i] = i < 5 ? -50.0f : -80.0f;
  }
  Machine.ButtonZ = -20;
  // Equal levels mean that no bet change is pending, which would otherwise darken the holds.
  Machine.BetLevel = Machine.PrevBetLevel = 1;
}

// Lit and unlit differ in the column alone, 100 against 1.
const std::string kHoldLit = Cell(0.1875f, 0.1875f, 100 * P, 415 * P);
const std::string kHoldUnlit = Cell(0.1875f, 0.1875f, 1 * P, 415 * P);

}  // namespace

TEST_F(Lamps, PlayButtonsOfReelMachinesShowTheirHoldsAndBlinkWhileHoldsAreOffered) {
  ReelButtons(4);
  // The hold of play button i is kept at entry 19 + i of the same array whose entry i tells
  // whether the mouse is over that button.
  uint8_t* hold = Machine.HoverFlags + 19;
  const std::string L = kHoldLit, U = kHoldUnlit;
  struct Case {
    const char* what;
    uint8_t rule, offered, gameState, keep;
    uint8_t betChanged;
    uint8_t holds[4];
    uint32_t tick;
    std::vector<std::string> want;
  } const cases[] = {
      // Without the all-clear rule held buttons are lit steadily and the others never blink.
      {"no rule, even", 0, 1, 5, 0, 0, {1, 0, 1, 0}, 0, {L, U, L, U}},
      {"no rule, odd", 0, 1, 5, 0, 0, {1, 0, 1, 0}, 200, {L, U, L, U}},
      // With it the unheld buttons blink in the even 200 ms phases...
      {"rule, even", 1, 1, 5, 0, 0, {1, 0, 0, 0}, 400, {L, L, L, L}},
      {"rule, odd", 1, 1, 5, 0, 0, {1, 0, 0, 0}, 399, {L, U, U, U}},
      {"rule, not offered", 1, 0, 5, 0, 0, {1, 0, 0, 0}, 0, {L, U, U, U}},
      {"rule, state 30", 1, 1, 30, 0, 0, {1, 0, 0, 0}, 0, {L, U, U, U}},
      // ... except the last one unheld.
      {"rule, one left", 1, 1, 5, 0, 0, {1, 1, 0, 1}, 0, {L, L, U, L}},
      // A changed bet darkens the holds unless they are kept; state 105 lights everything.
      {"bet changed", 0, 1, 5, 0, 1, {1, 0, 1, 0}, 0, {U, U, U, U}},
      {"bet changed, kept", 0, 1, 5, 1, 1, {1, 0, 1, 0}, 0, {L, U, L, U}},
      {"state 105", 0, 0, 105, 0, 1, {0, 0, 0, 0}, 200, {L, L, L, L}},
  };
  // Each case writes every field it depends on, holds included, because under the all-clear rule a
  // draw can change the holds. The phase is the tick divided by 200: 399 gives 1, which is odd and
  // dark, and 400 gives 2, which is even and lit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine.HoldsAllClearRule = c.rule;
    Machine.HoldOffered = c.offered;
    Machine.GameState = c.gameState;
    Machine.HoldKeepOnBetChange = c.keep;
    // The bet level stays at 1, so a previous level of 2 reads as a changed bet.
    Machine.PrevBetLevel = c.betChanged ? 2 : 1;
    for (int i = 0; i < 4; ++i) hold[i] = c.holds[i];
    FrameTick = c.tick;
    EXPECT_EQ(Run(&TMainGame::DrawButtons, "TASTER"), c.want);
  }
  // A place at the origin is neither drawn nor picked, and its entry keeps its value.
  Machine.ButtonX[1] = 0.005f;
  Machine.ButtonY[1] = -0.005f;
  Machine.HoverFlags[1] = 1;
  EXPECT_EQ(Run(&TMainGame::DrawButtons, "TASTER").size(), 3u);
  EXPECT_EQ(Machine.HoverFlags[1], 1);
}

// A toggle needs the button down in this poll and up in the one before. The test sets MouseWasDown
// by hand in place of the poll, so two draws with the latch at 0 count as two separate clicks.
TEST_F(Lamps, AClickOnAPlayButtonTogglesItsHoldOnce) {
  ReelButtons(4);
  uint8_t* h = Machine.HoverFlags;
  Machine.HoldOffered = 1;
  Machine.GameState = 5;
  Aim(-10, -50, true);
  game.DrawButtons();
  // Place 1 is at x = -30 + 20 = -10. The click therefore sets hover entry 1 and hold entry 19 + 1
  // = 20.
  EXPECT_EQ(h[1], 1);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h[20], 1);
  // The button is still down in the next frame: the previous poll saw it, no toggle.
  MouseWasDown = 1;
  game.DrawButtons();
  EXPECT_EQ(h[20], 1);
  MouseWasDown = 0;
  game.DrawButtons();
  EXPECT_EQ(h[20], 0);
  // No toggle without the offer, from state 10 on, or with the button up.
  for (auto [offered, state, down] : {std::tuple{0, 5, true}, {1, 10, true}, {1, 5, false}}) {
    Machine.HoldOffered = static_cast<uint8_t>(offered);
    Machine.GameState = static_cast<uint8_t>(state);
    Aim(-10, -50, down);
    game.DrawButtons();
    EXPECT_EQ(h[20], 0);
    // The hover entry follows the ray alone; a refused click still leaves the button marked as
    // hovered.
    EXPECT_EQ(h[1], 1);
  }
  // Moving away clears the hover entry.
  AimAway();
  game.DrawButtons();
  EXPECT_EQ(h[1], 0);

  // All-clear rule: three of four held; clicking the fourth holds it, and the same draw
  // clears all four.
  Machine.HoldsAllClearRule = 1;
  Machine.HoldOffered = 1;
  Machine.GameState = 5;
  // Entries 19 to 21 are the first three holds and 22 the fourth, whose button is at x = -30 + 60
  // = 30. The latch is still 0 from above, so the draw takes the pressed button as a new click.
  h[19] = h[20] = h[21] = 1;
  h[22] = 0;
  Aim(30, -50, true);
  game.DrawButtons();
  EXPECT_EQ(h[3], 1);
  for (int i = 19; i <= 22; ++i) EXPECT_EQ(h[i], 0) << i;
}

// Risk, start and bet buttons share the model RISIKO, so the test switches the ladder off before
// it looks at the start and bet buttons. Otherwise the risk button's draws would mix with theirs.
TEST_F(Lamps, RiskStartAndBetButtonsOfReelMachines) {
  ReelButtons(1);
  Machine.HasRiskLadder = 1;
  const std::string lit = Cell(0.1875f, 0.1875f, 298 * P, 415 * P), unlit = Cell(0.1875f, 0.1875f, 199 * P, 415 * P);
  struct Case {
    uint8_t two, inverted;
    int8_t pos;
    std::vector<std::string> want;
  } const cases[] = {
      {0, 0, 0, {unlit}},         {0, 0, -3, {lit}},         {0, 1, -3, {unlit}},       {0, 1, 2, {lit}},
      {1, 0, -11, {unlit, lit}},  {1, 0, -10, {lit, unlit}}, {1, 0, 4, {unlit, unlit}},
  };
  // With two buttons, 20 lamps split the ladder at 10: position -10 lights the first button and
  // -11 the second. A positive position lights neither. A single button lights on a negative
  // position, or on a positive one when inverted.
  Machine.LadderLampCount = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.two) + " " + std::to_string(c.inverted) + " " + std::to_string(c.pos));
    Machine.TwoRiskButtons = c.two;
    Machine.RiskButtonsInverted = c.inverted;
    Machine.RiskPos = c.pos;
    EXPECT_EQ(Run(&TMainGame::DrawButtons, "RISIKO"), c.want);
  }
  // Second risk button under the mouse.
  Aim(Machine.ButtonX[6], Machine.ButtonY[6]);
  // The last case left TwoRiskButtons at 1, so place 6 carries a button that can be hovered.
  game.DrawButtons();
  EXPECT_EQ(Machine.HoverFlags[5], 0);
  EXPECT_EQ(Machine.HoverFlags[6], 1);

  // Start and bet buttons light in state 5 with credit for a game, resp. any credit.
  Machine.HasRiskLadder = 0;
  Machine.HasStartButton = 1;
  Machine.HasDigitDisplay = 1;
  // A game costs 100, so a credit of 99 leaves the start button dark while the bet button, content
  // with any credit, stays lit.
  Machine.BetPerGame = 100;
  struct Money {
    uint8_t state;
    int32_t credit;
    float start, bet;
  } const money[] = {{5, 100, 0.1958594f, 0.1958594f}, {5, 99, 0.0025f, 0.1958594f}, {5, 0, 0.0025f, 0.0025f},
                     {6, 500, 0.0025f, 0.0025f}};
  for (const Money& c : money) {
    Machine.GameState = c.state;
    Machine.Credit = c.credit;
    // The start button is drawn first. The two buttons share their lit and unlit columns and
    // differ in the row.
    EXPECT_EQ(Run(&TMainGame::DrawButtons, "RISIKO"),
              (std::vector<std::string>{Cell(0.1864063f, 0.1864063f, c.start, 0.06304688f),
                                        Cell(0.1864063f, 0.1864063f, c.bet, 0.2564063f)}))
        << int(c.state) << " " << c.credit;
  }
  Aim(Machine.ButtonX[8], Machine.ButtonY[8]);
  game.DrawButtons();
  // The bet button reports to a field of its own and not to hover entry 8, which DrawNudgeControls
  // uses for its end button.
  EXPECT_EQ(Machine.PlayCoinHovered, 1);
  EXPECT_EQ(Machine.HoverFlags[7], 0);
  Aim(Machine.ButtonX[7], Machine.ButtonY[7]);
  game.DrawButtons();
  EXPECT_EQ(Machine.PlayCoinHovered, 0);
  EXPECT_EQ(Machine.HoverFlags[7], 1);
}

// Which lamp a button shows depends on how many there are. A single button lights for any of the
// three flags, with two the second answers for flags 1 and 2, and with three each has its own, the
// third reusing the second's cells. A count of 4 draws none.
TEST_F(Lamps, PlayButtonsOfMoneyMachinesByButtonCount) {
  ReelButtons(0);
  // ReelButtons serves here just to lay out the places; the family is switched afterwards.
  Machine.IsReelMachine = 0;
  const std::string firstLit = Cell(118 * P, 78 * P, P, 81 * P), firstUnlit = Cell(118 * P, 78 * P, P, P);
  const std::string secondLit = Cell(118 * P, 78 * P, P, 241 * P), secondUnlit = Cell(118 * P, 78 * P, P, 161 * P);
  // Replaces the unlit cell of the first button while auto stop is on. A lit first button keeps
  // its lit cell, and a lone button ignores auto stop.
  const std::string autoStop = Cell(0.166875f, 0.1629688f, 0.65875f, 0.643125f);
  struct Case {
    uint8_t count;
    uint8_t lit[3];
    uint8_t autoStop;
    std::vector<std::string> want;
  } const cases[] = {
      {1, {0, 0, 1}, 0, {firstLit}},
      {1, {0, 0, 0}, 1, {firstUnlit}},
      {2, {0, 0, 1}, 0, {firstUnlit, secondLit}},
      {2, {0, 0, 0}, 1, {autoStop, secondUnlit}},
      {2, {1, 0, 0}, 1, {firstLit, secondUnlit}},
      {3, {0, 1, 0}, 1, {autoStop, secondLit, secondUnlit}},
      {3, {0, 0, 1}, 0, {firstUnlit, secondUnlit, secondLit}},
      {4, {1, 1, 1}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.count));
    Machine.ButtonCount = c.count;
    for (int i = 0; i < 3; ++i) Machine.ButtonLit[i] = c.lit[i];
    Machine.AutoStopOn = c.autoStop;
    EXPECT_EQ(Run(&TMainGame::DrawButtonsClassic, "TASTER"), c.want);
  }
  // Hover entries: one button stands for the lit ones; with two the second stands for 1 and 2.
  uint8_t* h = Machine.HoverFlags;
  Machine.ButtonCount = 1;
  Machine.ButtonLit[0] = 0, Machine.ButtonLit[1] = 1, Machine.ButtonLit[2] = 1;
  Aim(Machine.ButtonX[0], Machine.ButtonY[0]);
  game.DrawButtonsClassic();
  // With one button the hover is copied to the entries whose flag is lit. Flags {0, 1, 1} give
  // hover entries {0, 1, 1}.
  EXPECT_EQ((std::vector<int>{h[0], h[1], h[2]}), (std::vector<int>{0, 1, 1}));
  Machine.ButtonCount = 2;
  Aim(Machine.ButtonX[1], Machine.ButtonY[1]);
  game.DrawButtonsClassic();
  EXPECT_EQ((std::vector<int>{h[0], h[1], h[2]}), (std::vector<int>{0, 1, 1}));
  Machine.ButtonCount = 3;
  // The ray still points at place 1. With a third button present that place stands for itself
  // alone, so entry 2 falls back to 0.
  game.DrawButtonsClassic();
  EXPECT_EQ((std::vector<int>{h[0], h[1], h[2]}), (std::vector<int>{0, 1, 0}));
}

TEST_F(Lamps, RiskAndExtraButtonsOfMoneyMachines) {
  ReelButtons(0);
  Machine.IsReelMachine = 0;
  Machine.HasRiskLadder = 1;
  Machine.LadderLampCount = 20;
  const std::string lit = Cell(0.1875f, 0.1875f, 100 * P, 415 * P), unlit = Cell(0.1875f, 0.1875f, P, 415 * P),
                    autoRisk = Cell(0.1875f, 0.1875f, 0.77539f, 415 * P);
  // Here a single button that is not inverted lights on a positive position, the opposite of the
  // reel machines. Two buttons light in state 105 by the distance from 0: -4 is in the first ten
  // lamps, 12 in the second. Auto risk replaces the unlit cell and leaves a lit one alone.
  struct Case {
    uint8_t two, inverted, autoRisk, state;
    int8_t pos;
    std::vector<std::string> want;
  } const cases[] = {
      {0, 0, 0, 5, 3, {lit}},       {0, 1, 0, 5, 3, {unlit}},     {0, 1, 1, 5, 3, {autoRisk}},
      {0, 1, 1, 5, -3, {lit}},      {1, 0, 0, 105, -4, {lit, unlit}}, {1, 0, 1, 105, 12, {autoRisk, lit}},
      {1, 0, 1, 104, 12, {autoRisk, autoRisk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.two) + " " + std::to_string(c.pos) + " state " + std::to_string(c.state));
    Machine.TwoRiskButtons = c.two;
    Machine.RiskButtonsInverted = c.inverted;
    Machine.AutoRiskOn = c.autoRisk;
    Machine.GameState = c.state;
    Machine.RiskPos = c.pos;
    EXPECT_EQ(Run(&TMainGame::DrawButtonsClassic, "RISIKO"), c.want);
  }
  // The extra button also uses RISIKO, so the risk buttons have to go before its draws can be
  // checked alone.
  Machine.HasRiskLadder = 0;
  Machine.HasExtraButton = 1;
  // The bounds count whole thousands of the risk value: 4999 gives 4 and is inside, while 5000
  // gives 5 and 1999 gives 1, both outside.
  Machine.SpecialValueMin = 2;
  Machine.SpecialValueMax = 4;
  const std::string armed = Cell(0.166875f, 0.1629688f, 0.830625f, 0.643125f),
                    on = Cell(0.1875f, 0.1875f, 298 * P, 415 * P), off = Cell(0.1875f, 0.1875f, 199 * P, 415 * P);
  // In mode 1 the armed cell needs the flag and a value within the bounds. Mode 0 goes by the
  // state instead: 102 lights the button unless the alternative hotspot is set, and 107 lights it
  // with that hotspot set.
  struct Extra {
    uint8_t armedFlag, mode, state, hotspotAlt;
    int32_t value;
    std::string want;
  } const extras[] = {
      {1, 1, 105, 0, 4999, armed}, {1, 1, 105, 0, 5000, off}, {1, 1, 105, 0, 1999, off}, {0, 1, 105, 0, 3000, off},
      {1, 2, 105, 0, 3000, off},   {0, 0, 102, 0, 0, on},     {0, 0, 102, 1, 0, off},    {0, 0, 107, 1, 0, on},
  };
  for (const Extra& c : extras) {
    SCOPED_TRACE(std::to_string(c.state) + " value " + std::to_string(c.value));
    Machine.ExtraButtonArmed = c.armedFlag;
    Machine.ExtraButtonMode = c.mode;
    Machine.GameState = c.state;
    Machine.StopHotspotAlt = c.hotspotAlt;
    Machine.RiskValue = c.value;
    EXPECT_EQ(Run(&TMainGame::DrawButtonsClassic, "RISIKO"), std::vector<std::string>{c.want});
  }
  Aim(Machine.ButtonX[7], Machine.ButtonY[7]);
  game.DrawButtonsClassic();
  EXPECT_EQ(Machine.HoverFlags[7], 1);
}

TEST_F(Lamps, NudgeControlsShowTheNudgesLeftAndBlinkWhileNudging) {
  Machine.IsReelMachine = 1;
  Machine.ReelCount = 3;
  TNudgeState& n = Nudge;
  n.MaxNudges = 3;
  // Place 0 belongs to the end button, as the hover check further down shows.
  for (int k = 0; k < 16; ++k) n.ButtonPosX[k] = -40.0f + 10 * k, n.ButtonPosY[k] = -60;
  n.NudgeUpPosX[0] = 20, n.NudgeUpPosY[0] = 30;
  n.NudgeDownPosX[0] = 20, n.NudgeDownPosY[0] = 10;
  n.NudgeUpPosX[2] = 0.05f;  // too near the middle: none
  // Reel 2 thus has a down arrow but no up arrow, which is why one SMALL0 and two SMALL1 draws are
  // expected below.
  n.NudgeDownPosX[2] = 60, n.NudgeDownPosY[2] = 10;
  const std::string lampLit = Cell(0.08289062f, 0.08289062f, 0.8950781f, 0.09039062f),
                    lampUnlit = Cell(0.08289062f, 0.08289062f, 0.8950781f, 0.0025f);
  // The lamps light from the first one up to NudgesLeft; in state 44 Counter takes its place, so 3
  // lamps are lit with 2 nudges left. End button and arrows blink together in the even 200 ms
  // phases, provided that Nudging is set and the count is not 0.
  struct Case {
    uint8_t left, counter, nudging, state;
    uint32_t tick;
    bool blink;
    std::vector<std::string> lamps;
  } const cases[] = {
      {2, 0, 1, 40, 0, true, {lampLit, lampLit, lampUnlit}},
      {2, 0, 1, 40, 200, false, {lampLit, lampLit, lampUnlit}},
      {2, 0, 0, 40, 0, false, {lampLit, lampLit, lampUnlit}},
      {0, 0, 1, 40, 0, false, {lampUnlit, lampUnlit, lampUnlit}},
      {2, 3, 1, 44, 0, true, {lampLit, lampLit, lampLit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " state " + std::to_string(c.state) + " tick " + std::to_string(c.tick));
    n.NudgesLeft = c.left;
    n.Counter = c.counter;
    n.Nudging = c.nudging;
    Machine.GameState = c.state;
    FrameTick = c.tick;
    scene.Clear();
    game.DrawNudgeControls();
    EXPECT_EQ(Cells("ENDNUDGE"), std::vector<std::string>{Cell(0.1875f, 0.1875f, 230 * P, (c.blink ? 100 : 1) * P)});
    EXPECT_EQ(Cells("SMALL2"), c.lamps);
    const std::string arrow = Cell(0.1864063f, 0.1864063f, 0.4497656f, c.blink ? 0.8110938f : 0.6196875f);
    EXPECT_EQ(Cells("SMALL0"), std::vector<std::string>{arrow});
    EXPECT_EQ(Cells("SMALL1"), (std::vector<std::string>{arrow, arrow}));
  }
  // Hover entries of the arrows and the end button; AutoEndOnWin leaves the end button out.
  uint8_t* h = Machine.HoverFlags;
  Aim(60, 10);
  game.DrawNudgeControls();
  // Entry 16 is the down arrow of reel 2, which stands at (60, 10).
  EXPECT_EQ(h[16], 1);
  EXPECT_EQ(h[14], 0);
  EXPECT_EQ(h[9], 0);
  Aim(n.ButtonPosX[0], n.ButtonPosY[0]);
  game.DrawNudgeControls();
  EXPECT_EQ(h[8], 1);
  EXPECT_EQ(h[16], 0);
  n.AutoEndOnWin = 1;
  h[8] = 1;
  EXPECT_TRUE(Run(&TMainGame::DrawNudgeControls, "ENDNUDGE").empty());
  EXPECT_EQ(h[8], 1);
}

TEST_F(Lamps, JackpotLampBlinksForTheJackpotBeforeTheHiscore) {
  // Both signals blink in phases of 150 ms: tick 300 gives 2, even and lit, and 450 gives 3, odd
  // and dark. With both set, the jackpot's row wins. The hiscore also needs a balance that reaches
  // it, so 499 against 500 stays dark.
  struct Case {
    uint8_t hit, newHiscore;
    int32_t balance;
    uint32_t tick;
    float ov;
  } const cases[] = {
      {1, 1, 500, 0, 0.3775f},  {1, 1, 500, 150, 0.2446875f}, {0, 1, 500, 300, 0.3110938f},
      {0, 1, 499, 0, 0.2446875f}, {0, 0, 500, 0, 0.2446875f},   {0, 1, 500, 450, 0.2446875f},
  };
  MoneyHiscore = 500;
  for (const Case& c : cases) {
    Machine.JackpotHit = c.hit;
    NewMoneyHiscore = c.newHiscore;
    Machine.Balance = c.balance;
    FrameTick = c.tick;
    EXPECT_EQ(Run(&TMainGame::DrawJackpotLamp, "JACKPOT"),
              std::vector<std::string>{Cell(0.08289062f, 0.06140625f, 0.8950781f, c.ov)})
        << int(c.hit) << int(c.newHiscore) << " " << c.balance << " " << c.tick;
  }
  // The hiscore globals are put back to 0 by hand, as TearDown does not touch them.
  NewMoneyHiscore = 0;
  MoneyHiscore = 0;
}

TEST_F(Lamps, CoinSlotLampShowsWhetherCoinsAreTaken) {
  // The three groups are the x, y and z values of two lamps. The second lamp's z of 0.5 keeps it
  // from being drawn; the end of the test moves it to -1.5, and it appears.
  Machine.CoinLampPos = {{10, -10}, {-30, -30}, {-20, 0.5f}};
  struct Case {
    uint8_t over, accepted;
    float ou;
  } const cases[] = {{1, 1, 988}, {0, 0, 946}, {0, 1, 925}};
  for (const Case& c : cases) {
    Machine.GameOver = c.over;
    Machine.CoinsAccepted = c.accepted;
    scene.Clear();
    game.DrawCoinSlotLamp();
    const auto draws = scene.Draws("MUNZAEIN");
    ASSERT_EQ(draws.size(), 1u);
    // This texture is divided into 1024 steps, so P does not apply. A finished game picks its
    // column even while coins are accepted.
    EXPECT_EQ(Cell(draws[0]), Cell(19.0f / 1024, 19.0f / 1024, c.ou / 1024, 1.0f / 1024));
    EXPECT_TRUE(draws[0].alpha);
  }
  // While coins are taken a click on the slot inserts 200 cents, but not in a competition
  // nor while an F key was down.
  Machine.IsReelMachine = 0;
  Machine.CreditLimit = 100;
  // The draw method also handles the click, so hover and click are set directly here. The last
  // case above left the game running with coins accepted, which the insertion needs.
  Machine.CoinSlotHovered = 1;
  Mouse.LeftClicked = 1;
  struct Coin {
    uint8_t competition, fKey;
    int32_t target;
  } const coins[] = {{0, 0, 700}, {1, 0, 500}, {0, 1, 500}};
  for (const Coin& c : coins) {
    // Credit and target are set afresh each time, since an accepted coin raises the target from
    // 500 to 700.
    Machine.Credit = Machine.CreditTarget = 500;
    CompetitionMode = c.competition;
    FKeyWasDown = c.fKey;
    game.DrawCoinSlotLamp();
    EXPECT_EQ(Machine.CreditTarget, c.target) << int(c.competition) << int(c.fKey);
  }
  Mouse.LeftClicked = 0;
  CompetitionMode = FKeyWasDown = 0;
  Machine.CoinLampPos.Z[1] = -1.5f;
  // The comma operator works from left to right: clear, draw, then collect. The click was reset
  // above, so this draw inserts no further coin.
  const auto both = (scene.Clear(), game.DrawCoinSlotLamp(), scene.Draws("MUNZAEIN"));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_FLOAT_EQ(both[1].world._41, -10);
  EXPECT_FLOAT_EQ(both[1].world._43, -1.5f);
}

// Both layouts have seven columns, so lamp 9 is in column 9 % 7 = 2 and row 9 / 7 = 1. Up to 21
// lamps a column is 54 wide, from 22 on it is 27; the row step stays 54.
TEST_F(Lamps, LampFieldTakesNarrowCellsAboveTwentyOneLamps) {
  Machine.IsReelMachine = 0;
  // Each lamp's x is its own index, so a recorded position names the lamp, and the mesh number
  // runs through 0, 1, 2 to pick SMALL0 to SMALL2.
  for (int i = 0; i < 40; ++i) Machine.LampFieldX[i] = float(i), Machine.LampFieldMesh[i] = uint8_t(i % 3);
  Machine.SpecialLamps[9] = 1;
  Machine.LightsAlphaVariant = 1;
  for (int count : {21, 22}) {
    SCOPED_TRACE(count);
    Machine.LampFieldCount = static_cast<uint16_t>(count);
    scene.Clear();
    game.DrawLampField();
    const auto draws = scene.Draws();
    ASSERT_EQ(draws.size(), size_t(count));
    // Lamp 9: column 2, row 1, lit; lamp 8: column 1, row 1, unlit.
    if (count == 22) {
      EXPECT_EQ(Cell(draws[9]), Cell(27 * P, 52 * P, (122 + 54) * P, (165 + 54) * P));
      EXPECT_EQ(Cell(draws[8]), Cell(27 * P, 52 * P, (122 + 27) * P, (2 + 54) * P));
    } else {
      EXPECT_EQ(Cell(draws[9]), Cell(54 * P, 54 * P, (122 + 108) * P, (164 + 54) * P));
      EXPECT_EQ(Cell(draws[8]), Cell(54 * P, 54 * P, (122 + 54) * P, (1 + 54) * P));
    }
    EXPECT_EQ(draws[9].model, "SMALL0");
    EXPECT_EQ(draws[10].model, "SMALL1");
    EXPECT_EQ(draws[11].model, "SMALL2");
    EXPECT_FLOAT_EQ(draws[11].world._41, 11);
    EXPECT_TRUE(draws[0].alpha);
  }
}

// Lamp 9 is checked in both states: lit it takes row 1 and unlit row 57, both in column 361. Lamps
// 10 and 11 appear once the count reaches 12.
TEST_F(Lamps, GoldLampsFollowTheLampCountAndTheirCells) {
  Machine.HasSpecialGames = 1;
  Machine.LampCount = 10;
  Machine.LampState[3] = Machine.LampState[9] = 1;
  for (int k = 0; k < 12; ++k) Machine.GoldLampX[k] = float(k);
  scene.Clear();
  game.DrawGoldLamps();
  const auto draws = scene.Draws("COIN");
  ASSERT_EQ(draws.size(), 10u);
  EXPECT_EQ(Cell(draws[3]), Cell(54 * P, 54 * P, 305 * P, 169 * P));
  EXPECT_EQ(Cell(draws[4]), Cell(54 * P, 54 * P, 417 * P, 225 * P));
  EXPECT_EQ(Cell(draws[9]), Cell(54 * P, 54 * P, 361 * P, P));
  Machine.LampState[9] = 0;
  Machine.LampCount = 12;
  Machine.LampState[11] = 1;
  scene.Clear();
  game.DrawGoldLamps();
  const auto all = scene.Draws("COIN");
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(Cell(all[9]), Cell(54 * P, 54 * P, 361 * P, 57 * P));
  EXPECT_EQ(Cell(all[10]), Cell(54 * P, 54 * P, 361 * P, 169 * P));
  EXPECT_EQ(Cell(all[11]), Cell(54 * P, 54 * P, 361 * P, 225 * P));
  // Lamp 0 is there whatever the count; no special games, no lamps.
  Machine.LampCount = 0;
  EXPECT_EQ(Run(&TMainGame::DrawGoldLamps, "COIN").size(), 1u);
  Machine.HasSpecialGames = 0;
  EXPECT_TRUE(Run(&TMainGame::DrawGoldLamps, "COIN").empty());
}

TEST_F(Lamps, RiskRowLampsLightTheChaseAndAllInQuietStates) {
  // Lamps 0 to 2 use the first pair of columns and lamps 3 and 4 the second, where the rows start
  // over. Lamp 4 is therefore in row 4 - 3 = 1, at 0.01 + 0.05 = 0.06, and as the chase position
  // it takes the lit column 0.03.
  Machine.ChaseFieldCount = 5;
  Machine.RiskRowSplit = 3;
  const float B[7] = {0.1f, 0.2f, 0.01f, 0.02f, 0.05f, 0.03f, 0.04f};
  for (int i = 0; i < 7; ++i) Machine.RiskRowAtlas[i] = B[i];
  Machine.ChasePos = 4;
  Machine.GameState = 102;
  Machine.AllRiskRowLampsLit = 1;
  EXPECT_EQ(Run(&TMainGame::DrawRiskRowLamps, "PLAYCOIN"),
            (std::vector<std::string>{Cell(0.1f, 0.2f, 0.02f, 0.01f), Cell(0.1f, 0.2f, 0.02f, 0.06f),
                                      Cell(0.1f, 0.2f, 0.02f, 0.11f), Cell(0.1f, 0.2f, 0.04f, 0.01f),
                                      Cell(0.1f, 0.2f, 0.03f, 0.06f)}));
  // The flag AllRiskRowLampsLit was already set in state 102 and changed nothing there; state 105
  // lets it light the whole row.
  Machine.GameState = 105;
  const auto lit = Run(&TMainGame::DrawRiskRowLamps, "PLAYCOIN");
  EXPECT_EQ(lit[0], Cell(0.1f, 0.2f, 0.01f, 0.01f));
  EXPECT_EQ(lit[3], Cell(0.1f, 0.2f, 0.03f, 0.01f));
}

namespace {

// A ladder of 20 lamps at x = 0..19 on the recording device; the cell columns tell each
// lamp's state.
class Ladder : public Lamps {
 protected:
  void SetUp() override {
    // The base sets up the input and has to be called explicitly, because this override hides it.
    // Before the :: a name is looked up as a type or namespace, so the method Lamps() below does
    // not get in the way.
    Lamps::SetUp();
    Machine.IsReelMachine = 0;
    Machine.LadderLampCount = 20;
    // Columns: first half lit 0.1, unlit 0.2, trail 4 x 0.01; second half lit 0.01,
    // unlit 0.3, trail 5 x 0.01.
    const float A[7] = {0.5f, 0.5f, 0.1f, 0.2f, 0.001f, 0.01f, 0.3f};
    for (int i = 0; i < 7; ++i) Machine.RiskLampAtlas[i] = A[i];
    for (int i = 0; i < 24; ++i) {
      // The values run from 10 to 100 and then repeat, so lamps i and i + 10 have equal rungs:
      // lamps 4 and 14 both stand for 50.
      Machine.RiskLadder[i] = 10 * (i % 10 + 1);
      Machine.LadderLampX[i] = float(i);
    }
  }
  // One letter per lamp by its place: L lit, . unlit, t trail, - not drawn.
  std::string Lamps() {
    // Draws the ladder and turns it into a string of 20 letters, read from each draw's column and
    // placed by its x. A column that matches no known state, or a row that does not fit the lamp,
    // gives a question mark.
    scene.Clear();
    game.DrawRiskLadder();
    std::string s(20, '-');
    for (const auto& d : scene.Draws("ZRISIKO")) {
      const float c = d.cell[2];
      auto is = [c](float v) { return std::fabs(c - v) < 1e-5f; };
      const char letter = is(0.1f) || is(0.01f) ? 'L' : is(0.04f) || is(0.05f) ? 't' : is(0.2f) || is(0.3f) ? '.' : '?';
      const int at = int(std::lround(d.world._41));
      // The second half uses its own columns and rows.
      const float rowOrigin = 0.1f + 0.001f * float(at < 10 ? at : at - 10);
      // Lamp 13 has to use row 3, at 0.103. A draw outside the ladder is clamped to the nearest
      // end, so it spoils the string instead of being lost.
      if (at >= 0 && at < 20 && std::fabs(d.cell[3] - rowOrigin) < 1e-5f) s[size_t(at)] = letter;
      else s[size_t(std::clamp(at, 0, 19))] = '?';
    }
    return s;
  }
};

}  // namespace

// The position rung is the distance from 0 less 2: -5 lights lamp 3 and -16 lamp 14. The blinking
// rung is one higher, lamp 3 for position 4. A value of 55 with the option set gives a trail over
// the rungs 20 to 50, lamps 1 to 4 or 11 to 14 depending on the half the position is in.
TEST_F(Ladder, LampsLightByRiskPositionStateAndWin) {
  struct Case {
    const char* what;
    uint8_t state;
    int8_t pos;
    int32_t value;
    uint8_t blinks, option;
    int32_t ladder0;
    const char* want;
  } const cases[] = {
      {"nothing", 5, 0, 0, 0, 0, 10, "...................."},
      {"blinking rung and position rung", 105, 4, 50, 1, 0, 10, "..LL................"},
      {"no blinks left", 105, 4, 50, 0, 0, 10, "..L................."},
      {"position rung", 104, -5, 0, 0, 0, 10, "...L................"},
      {"state 106 spares the first lamp", 106, -2, 0, 0, 0, 10, "...................."},
      {"state 106 lights the others", 106, -3, 0, 0, 0, 10, ".L.................."},
      {"zero rung, first half", 125, -4, 0, 0, 0, 0, "L..................."},
      {"zero rung, second half", 125, -11, 0, 0, 0, 0, "..........L........."},
      {"state 151", 151, -7, 0, 0, 0, 10, ".....L.............."},
      {"trail, first half", 105, 4, 55, 0, 1, 10, ".tttt..............."},
      {"trail, second half", 105, -16, 55, 0, 1, 10, "...........tttt....."},
      {"trail needs the option", 105, -16, 55, 0, 0, 10, "..............L....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine.GameState = c.state;
    Machine.RiskPos = c.pos;
    Machine.RiskValue = c.value;
    Machine.RiskBlinkCount = c.blinks;
    Machine.RiskLadderOption = c.option;
    Machine.RiskLadder[0] = c.ladder0;
    EXPECT_EQ(Lamps(), c.want);
  }
  // The ladder lamps of the kind-3 feature: the stored rung, and the booking rung of the
  // second half in state 128.
  Extra.Kind = 3;
  Extra.FeatureMode = 4;
  Extra.StoredLadderIndex = 6;
  Machine.GameState = 128;
  // Position -15 stands for lamp 13, which joins the stored rung 6 once the booking phase is set.
  Machine.RiskPos = -15;
  Machine.RiskLadder[0] = 10;
  EXPECT_EQ(Lamps(), "......L.............");
  Extra.BookingPhase = 1;
  EXPECT_EQ(Lamps(), "......L......L......");
  Extra.FeatureMode = 3;
  EXPECT_EQ(Lamps(), "....................");
}

TEST_F(Ladder, TheWonRungIsTheHighestOfItsValue) {
  Machine.GameState = 110;
  Machine.LastWin = 5;
  // SetUp gave 50 to lamps 4 and 14. They are moved to 60, so that 50 is found at lamps 3 and 13
  // alone and the higher one must win. A LastWin of 5 matches the rungs of 50.
  Machine.RiskLadder[3] = 50;
  Machine.RiskLadder[13] = 50;
  Machine.RiskLadder[4] = 60;
  Machine.RiskLadder[14] = 60;
  EXPECT_EQ(Lamps(), ".............L......");
  // Any open risk value puts the won rung out.
  Machine.RiskValue = 1;
  EXPECT_EQ(Lamps(), "....................");
}

// The time left is scaled to 40 steps and rounded, halves to the even number. With 65 of 80 left,
// 32.5 becomes 32, so 8 steps are gone and lamps 0 to 8 are lit; rounding up to 33 would stop at
// lamp 7. With 67 left, 34 leaves 6 steps gone and lamps 0 to 6.
TEST_F(Ladder, CountdownBandClimbsBothLaddersAsTheTimeRunsOut) {
  Machine.GameState = 251;
  Machine.EndWaits[1] = 80;
  // Large enough that a deadline 500 before the clock is still a positive number.
  FrameTick = 100000;
  struct Case {
    int64_t left;
    const char* want;
  } const cases[] = {
      {80, "L.........L........."},  // just begun: the bottom rung
      {40, ".....LLLLL.....LLLLL"},
      {65, "LLLLLLLLL.LLLLLLLLL."},  // 32.5 rounds to the even 32
      {67, "LLLLLLL...LLLLLLL..."},  // 33.5 rounds to 34
      {0, "...................."},   // time is up: the band has climbed out
      {-500, "...................."}, // a deadline already behind the clock
  };
  for (const Case& c : cases) {
    Machine.StateTimer = static_cast<uint32_t>(FrameTick + c.left);
    EXPECT_EQ(Lamps(), c.want) << c.left;
  }
  // With no waiting time there is nothing to take a share of, and the ladder stays dark although
  // the timer has 50 left.
  Machine.EndWaits[1] = 0;
  Machine.StateTimer = FrameTick + 50;
  EXPECT_EQ(Lamps(), "....................");
}

// The head moves one lamp every 100 ms and starts over after five: tick 399 is step 3, lamp 11 + 3
// = 14, and tick 500 is back at lamp 11. The lamps between start and head form the trail. The mode
// sets the start: 11 for mode 1, 5 for mode 4 and 1 for mode 0.
TEST_F(Ladder, ChaserRunsFromItsStartAndWraps) {
  Machine.GameState = 150;
  Extra.FeatureMode = 1;
  const std::pair<uint32_t, const char*> one[] = {{0, "...........L........"},
                                                  {399, "...........tttL....."},
                                                  {499, "...........ttttL...."},
                                                  {500, "...........L........"}};
  for (auto [tick, want] : one) {
    FrameTick = tick;
    EXPECT_EQ(Lamps(), want) << tick;
  }
  // Mode 4 runs on both ladders at once, lamp i + 10 judged by i.
  Extra.FeatureMode = 4;
  FrameTick = 100;
  EXPECT_EQ(Lamps(), ".....tL........tL...");
  Extra.FeatureMode = 0;
  FrameTick = 200;
  EXPECT_EQ(Lamps(), ".ttL................");
}
