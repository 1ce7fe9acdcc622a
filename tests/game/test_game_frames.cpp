// The frames of the game phases on the recording device: what each transition state lets
// run, the background and the darkened window, the previous-poll flags, the competition
// lines, the likelihood rounds and set-up clicks, and the simulation's texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/kx_engine.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Effects.h"
#include "shell/u_Variables.h"
#include "support/play_rig.h"

using kktest::PlayRig;
using Events = std::vector<std::string>;

namespace {

// Turns the degrees of the disc steps into the radians that Machine.ReelAngle holds.
constexpr float kPi = 3.14159265358979f;

bool Has(const Events& e, const std::string& what) { return std::find(e.begin(), e.end(), what) != e.end(); }

// The events after the last draw of a machine part.
Events AfterMachine(const Events& e) {
  // The search runs backwards, and base() of the match points just past that last "D:" event.
  // Without a match it is rend(), whose base() is begin(), so the whole list comes back.
  auto last = std::find_if(e.rbegin(), e.rend(), [](const std::string& s) { return s.rfind("D:", 0) == 0; });
  return Events(last.base(), e.end());
}

// The events before the first draw of a machine part.
Events BeforeMachine(const Events& e) {
  // Without a "D:" event this is the whole list too, so a check on this part says something about
  // order only when DrewMachine holds as well.
  return Events(e.begin(), std::find_if(e.begin(), e.end(), [](const std::string& s) { return s.rfind("D:", 0) == 0; }));
}

bool DrewMachine(const Events& e) {
  return std::any_of(e.begin(), e.end(), [](const std::string& s) { return s.rfind("D:", 0) == 0; });
}

// Play() runs one whole frame and returns just that frame's events. ReelMachine() and
// MoneyMachine() set only the fields that tell the two kinds apart, so a test can switch between
// them midway.
class GameFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine->FrameDelta = 0.01f;
    ProgramPhase = PhasePlay;
    CurrentScreen = 50;
    rig.game.ApplyCameraSettings();
  }
  Events Play() {
    // Events of earlier frames would otherwise count for this one and upset the before and after
    // split.
    rig.scene.Clear();
    rig.game.FramePlay();
    return rig.scene.Events();
  }
  void ReelMachine() {
    Machine.IsReelMachine = 1;
    Machine.ReelCount = 3;
  }
  void MoneyMachine() {
    Machine.IsReelMachine = 0;
    Machine.DiscCount = 3;
    Machine.CostPerGame = 20;
  }
  PlayRig rig;
};

TEST_F(GameFrames, PlayDrawsThePictureBehindTheMachineUnlessThereIsAWall) {
  ReelMachine();
  Events e = Play();
  // An assertion, since the two checks below would search the same full list if no machine part
  // had been drawn.
  ASSERT_TRUE(DrewMachine(e));
  EXPECT_TRUE(Has(BeforeMachine(e), "T0:SHOWN"));
  EXPECT_FALSE(Has(AfterMachine(e), "T0:SHOWN"));

  MoneyMachine();
  Machine.HasWallMesh = 1;
  e = Play();
  EXPECT_TRUE(DrewMachine(e));
  EXPECT_FALSE(Has(BeforeMachine(e), "T0:SHOWN"));  // the wall itself shows the picture
}

TEST_F(GameFrames, DuringTheOverlayFadeOnlyTheMachineIsDrawn) {
  ReelMachine();
  TransitionState = 4;
  rig.Hold(SDL_SCANCODE_ESCAPE);
  rig.Hold(SDL_SCANCODE_F2);
  rig.Poll();
  Mouse.LeftClicked = 1;
  const Events e = Play();
  EXPECT_TRUE(DrewMachine(e));
  EXPECT_TRUE(Has(BeforeMachine(e), "T0:SHOWN"));
  EXPECT_TRUE(Has(AfterMachine(e), "T0:SHOWN"));  // the fading picture over it
  EXPECT_EQ(ProgramPhase, PhasePlay);  // no key handled
  // F2 is held and polled, so a 0 here shows that the frame did not even update the previous-poll
  // flags.
  EXPECT_EQ(FKeyWasDown, 0);
  EXPECT_EQ(Mouse.LeftClicked, 1);  // clicks wait for the end of the fade
}

TEST_F(GameFrames, DuringAPictureTransitionNeitherMachineNorInputRuns) {
  ReelMachine();
  TransitionState = 3;
  TransitionRange = 0;
  rig.Hold(SDL_SCANCODE_ESCAPE);
  const Events e = Play();
  EXPECT_FALSE(DrewMachine(e));
  EXPECT_TRUE(Has(e, "T0:SHOWN"));
  // Escape is held and would switch to PhaseMenu in a normal play frame, so the unchanged phase
  // shows that input was skipped.
  EXPECT_EQ(ProgramPhase, PhasePlay);
}

TEST_F(GameFrames, DigitDisplayWithoutCreditShowsTheHelpPanelOverADarkenedWindow) {
  ReelMachine();
  Machine.HasDigitDisplay = 1;
  Machine.BetPerGame = 50;
  // 20 is less than the bet of 50, so no game can be paid and the help panel takes over the lines.
  Machine.Credit = 20;
  Events e = Play();
  EXPECT_EQ(Lines[1].Text, "F1 - F5: INSERT MONEY");
  EXPECT_EQ(Lines[7].Text, "THROW MONEY IN TO CONTINUE...");
  EXPECT_TRUE(Has(AfterMachine(e), "T0:BACK"));

  // Enough credit: the band over the top, the lines stay as they are.
  Lines[1].Text = "BET";
  // A credit equal to the bet is already enough. The marker text "BET" would be overwritten if the
  // panel were still written.
  Machine.Credit = 50;
  e = Play();
  EXPECT_EQ(Lines[1].Text, "BET");
  EXPECT_TRUE(Has(AfterMachine(e), "T0:BACK"));

  // Without the digit display neither is drawn.
  Machine.HasDigitDisplay = 0;
  e = Play();
  EXPECT_FALSE(Has(AfterMachine(e), "T0:BACK"));

  // A running game with too little credit left is not interrupted.
  Machine.Credit = 0;
  Machine.GameState = 30;  // reels running: the step leaves the lines alone
  // Puts the end of the state far ahead of the current tick, so it cannot run out during this
  // frame.
  Machine.StateTimer = FrameTick + 100000;
  Play();
  EXPECT_EQ(Lines[1].Text, "BET");
}

TEST_F(GameFrames, PreviousPollFlagsComeFromTheFrameBefore) {
  ReelMachine();
  rig.Hold(SDL_SCANCODE_F3);
  rig.Hold(SDL_SCANCODE_RETURN);
  rig.HoldButton(SDL_BUTTON_RIGHT);
  Play();
  // The keys are already down in this frame, but the flags tell of the frame before. A press
  // therefore reads 0 then 1, and the release below reads 1 then 0.
  EXPECT_EQ(FKeyWasDown + EnterWasDown + MouseWasDown, 0);
  Play();
  EXPECT_EQ(FKeyWasDown, 1);
  EXPECT_EQ(EnterWasDown, 1);
  EXPECT_EQ(MouseWasDown, 1);
  rig.Release(SDL_SCANCODE_F3);
  Play();
  EXPECT_EQ(FKeyWasDown, 1);
  Play();
  EXPECT_EQ(FKeyWasDown, 0);
}

TEST_F(GameFrames, PlayClearsTheClickLatchesAndEscapeLeaves) {
  ReelMachine();
  Mouse.LeftClicked = Mouse.RightClicked = 1;
  Play();
  EXPECT_EQ(Mouse.LeftClicked + Mouse.RightClicked, 0);
  rig.Hold(SDL_SCANCODE_ESCAPE);
  const Events e = Play();
  EXPECT_EQ(ProgramPhase, PhaseMenu);
  EXPECT_TRUE(DrewMachine(e));  // the frame that leaves still draws the game
}

TEST_F(GameFrames, CompetitionEndsAtTheFirstIdleFrameWithoutCreditThenShowsThePoints) {
  // The sound device is optional: without it the texts and flags are still checked and only the
  // sound checks are left out.
  const bool sounds = rig.WithSounds();
  MoneyMachine();
  CompetitionMode = CompetitionRunning = 1;
  CompetitionGame = 12;
  CompetitionPoints = 40;
  HiscorePoints = 30;
  Machine.GameState = 10;
  // 10 is below the 20 a game costs, so the idle frame finds no further game to pay for and ends
  // the competition.
  Machine.Credit = Machine.CreditTarget = 10;
  rig.game.RequestPayout(false);  // nothing held: no payout
  ASSERT_EQ(Machine.GameOver, 0);
  Play();
  EXPECT_EQ(Lines[1].Text, " GAME NO: 12" + std::string(24, ' '));
  EXPECT_EQ(Lines[2].Text, " POINTS: 40" + std::string(24, ' '));
  EXPECT_EQ(CompetitionRunning, 0);
  EXPECT_EQ(CompetitionCredit, 10);
  EXPECT_EQ(Machine.GameOver, 1);

  Machine.GameState = 10;
  Play();
  EXPECT_EQ(Lines[1].Text, " POINTS: 40" + std::string(24, ' '));
  EXPECT_EQ(Lines[2].Text, " HISCORE POINTS: 30" + std::string(24, ' '));
  EXPECT_EQ(Lines[3].Text, " CONGRATULATIONS! NEW HISCORE!!                      ");
  // 40 points against a hiscore of 30.
  EXPECT_EQ(NewCompetitionHiscore, 1);
  if (sounds) {
    EXPECT_TRUE(rig.Played(1));
    rig.Silence();
    // Same points and same state again, but NewCompetitionHiscore is already 1, so the sound must
    // not start a second time.
    Machine.GameState = 10;
    Play();
    EXPECT_FALSE(rig.Played(1));  // once
  }

  // German, no new hiscore.
  Language = 1;
  // A tie with the hiscore of 30 is not a new one; the points must be greater.
  CompetitionPoints = 30;
  Machine.GameState = 10;
  Play();
  EXPECT_EQ(Lines[2].Text, " REKORD-PUNKTE: 30" + std::string(24, ' '));
  EXPECT_EQ(Lines[3].Text, " KEIN NEUER REKORD...                              ");
  EXPECT_EQ(NewCompetitionHiscore, 0);
}

TEST_F(GameFrames, CompetitionLastGameLineWhileTheLastGameRuns) {
  MoneyMachine();
  CompetitionMode = 1;
  CompetitionGame = 7;
  // The mode is on but CompetitionRunning is not set, unlike in the test above: a game still under
  // way then is the last one.
  Machine.GameState = 60;
  Machine.Credit = 40;
  Play();
  EXPECT_EQ(Lines[1].Text, " GAME NO: 7 (LAST GAME).....       ");
}

// Builds on the money machine with disc 1 differing from the others, so that a mix-up of counts or
// steps shows in the results.
class Likelihoods : public GameFrames {
 protected:
  void SetUp() override {
    GameFrames::SetUp();
    MoneyMachine();
    ProgramPhase = PhaseLikelihood;
    CurrentScreen = 52;
    for (int i = 0; i < 5; ++i) Machine.ReelSymbolCount[i] = 20;
    Machine.ReelSymbolCount[1] = 12;
    // Count times step is a full turn: 20 * 18 = 360 here and 12 * 30 = 360 for disc 1.
    Machine.ReelStepAngle[0] = 18;
    Machine.ReelStepAngle[1] = 30;
    for (int l = 3; l <= 12; ++l) Lines[l].Text = "ROUND " + std::to_string(l - 2) + ":             ";
    Likelihood.Running = 1;
  }
  void Frame() {
    rig.scene.Clear();
    rig.game.FrameLikelihood();
  }
};

TEST_F(Likelihoods, RoundsCountTheSpinsUpToTheTargetsCodeAndFinishAfterTen) {
  // A fixed seed makes the spins the same in each run.
  plat::RandSeed = 99;
  Machine.StopPos[0] = 3;
  Machine.StopPos[1] = 4;
  Machine.StopPos[2] = 5;
  Likelihood.TargetCode = 0;  // no win: nearly every spin matches
  // The cap of 20 frames keeps the test from hanging if the rounds never finish.
  for (int f = 0; f < 20 && Likelihood.Round < 10; ++f) Frame();
  ASSERT_EQ(Likelihood.Round, 10);
  int64_t sum = 0;
  for (int r = 0; r < 10; ++r) {
    const int n = Likelihood.SpinsPerRound[r];
    EXPECT_GE(n, 1);
    sum += n;
    EXPECT_EQ(Lines[r + 3].Text, "ROUND " + std::to_string(r + 1) + ":1:" + std::to_string(n) + std::string(13, ' '));
  }
  // The average is a whole-number division that drops the rest: a sum of 13 would show 1:1.
  EXPECT_EQ(Lines[13].Text, "RESULT ALL IN ONE: 1:" + std::to_string(sum / 10) + std::string(14, ' '));
  EXPECT_EQ(Lines[2].Text, "CALCULATIONS FINISHED      ");
  EXPECT_EQ(Machine.StopPos[0], 3);  // the shown discs stay
  EXPECT_EQ(Machine.StopPos[1], 4);
  EXPECT_EQ(Machine.StopPos[2], 5);

  const TLikelihoodState before = Likelihood;
  // A marker that any further write to the line would replace; a frame after the tenth round must
  // change nothing.
  Lines[2].Text = "X";
  Frame();
  EXPECT_EQ(Lines[2].Text, "X");
  for (int r = 0; r < 10; ++r) EXPECT_EQ(Likelihood.SpinsPerRound[r], before.SpinsPerRound[r]);
}

TEST_F(Likelihoods, AnUnmetTargetCountsAHundredSpinsPerFrame) {
  Likelihood.TargetCode = 250;
  Frame();
  Frame();
  EXPECT_EQ(Likelihood.Round, 0);
  // Two frames of 100 spins without a match add up in the same round, which stays open.
  EXPECT_EQ(Likelihood.SpinsPerRound[0], 200);
}

TEST_F(Likelihoods, SetUpClicksStepTheHoveredDiscWithWrap) {
  CurrentScreen = 51;
  Machine.HoverFlags[25] = 1;
  Mouse.LeftClicked = 1;
  Frame();
  // A left click steps back, from 0 round to 19, the last of 20 positions.
  EXPECT_EQ(Machine.StopPos[0], 19);
  EXPECT_NEAR(Machine.ReelAngle[0], 19 * 18 * kPi / 180, 1e-5);
  EXPECT_EQ(Mouse.LeftClicked, 0);

  Machine.HoverFlags[25] = 0;
  Machine.HoverFlags[26] = 1;  // disc 1 has its own count and step
  Machine.StopPos[1] = 11;
  Mouse.RightClicked = 1;
  rig.game.LikelihoodSetupClicks();
  // A right click steps forward: 11 + 1 = 12 reaches the count of disc 1 and wraps to 0.
  EXPECT_EQ(Machine.StopPos[1], 0);
  EXPECT_EQ(Machine.ReelAngle[1], 0);
  Machine.StopPos[1] = 5;
  // The right click is still latched, because LikelihoodSetupClicks does not clear it; the full
  // frame above does.
  rig.game.LikelihoodSetupClicks();
  EXPECT_EQ(Machine.StopPos[1], 6);
  EXPECT_NEAR(Machine.ReelAngle[1], 6 * 30 * kPi / 180, 1e-5);

  // A disc without symbols is left alone.
  Machine.HoverFlags[26] = 0;
  Machine.HoverFlags[28] = 1;
  // Disc 3 takes its count from entry 0, as entry 3 still holds 20 here. A count of 0 leaves
  // nothing to wrap around.
  Machine.ReelSymbolCount[0] = 0;
  Machine.StopPos[3] = 0;
  Mouse.LeftClicked = 1;
  rig.game.LikelihoodSetupClicks();
  EXPECT_EQ(Machine.StopPos[3], 0);
}

TEST(SimulationMoney, SignUnitsAndTwoCentDigits) {
  const struct {
    int64_t cents;
    // -5 is the case to watch: -5 / 100 is 0 in whole numbers and loses the sign, so the sign has
    // to come from the full amount. 7 and -1205 need the leading zero in the cents.
    const char* text;
  } cases[] = {{0, "0.00"}, {7, "0.07"}, {-5, "-0.05"}, {-1205, "-12.05"}, {100000, "1000.00"}, {95, "0.95"}};
  for (const auto& c : cases) EXPECT_EQ(play::SimulationMoneyText(c.cents), c.text) << c.cents;
}

TEST_F(GameFrames, SimulationWritesGamesAndMoneyAndLeavesWithEscape) {
  const bool sounds = rig.WithSounds();
  MachineSoundLast = 22;
  MoneyMachine();
  ProgramPhase = PhaseSimulation;
  CurrentScreen = 55;
  SimulationGames = 1000;  // finished: the machine stands still
  SimulationWon = -5;
  // Any step of the machine could change this state, so finding 42 again after the frame shows
  // that none ran.
  Machine.GameState = 42;
  rig.game.FrameSimulation();
  EXPECT_EQ(Lines[3].Text, "GAME NO: 1000     ");
  EXPECT_EQ(Lines[4].Text, "WON MONEY: -0.05" + std::string(13, ' '));
  EXPECT_EQ(Machine.GameState, 42);

  // Starts a sound so that leaving with Escape can be seen to stop it.
  if (sounds) MusicEngine->PlaySound(0x4080, 12);
  rig.Hold(SDL_SCANCODE_ESCAPE);
  rig.game.FrameSimulation();
  EXPECT_EQ(ProgramPhase, PhaseMenu);
  if (sounds) {
    EXPECT_FALSE(rig.Played(12));
  }
}

}  // namespace
