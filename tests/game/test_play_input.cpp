// Player input at the machine and the start of play: stop requests with the reaction delay
// and by picked buttons, the toggles, both coin forms and their refusals, the bet levels
// and the bet line, the cash-out requests, and the start and reset of a game.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "game/u_MainGame.h"
#include "platform/random.h"
#include "shell/u_Variables.h"
#include "support/play_rig.h"

using kktest::PlayRig;

namespace {

constexpr float kPi = 3.14159265358979f;

// gtest builds a new fixture object for each test, so rig is constructed before SetUp dereferences
// Engine. The tests set the global Machine and Mouse state directly and then call one method of
// rig.game. Keys and buttons held through rig take effect only at the next Poll.
class PlayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frames of 10 ms; the delay test turns its frame count back into seconds with the same 0.01.
    Engine->FrameDelta = 0.01f;
    // The limit counts whole units while Credit counts cents, so the coin tests below use 999 as
    // just below it and 1000 as at it.
    Machine.CreditLimit = 10;  // 1000 cents
  }
  // One frame of a state machine that asks for a stop: the poll, the request, the latches.
  bool StopFrame() {
    rig.Poll();
    const bool fired = rig.game.StopRequested();
    // Clearing the click latches after the request makes a click last one frame. A held key is no
    // latch and stays down until Release.
    Mouse.LeftClicked = Mouse.RightClicked = 0;
    return fired;
  }
  PlayRig rig;
};

TEST_F(PlayInput, DelayedStopFiresOnceWithinTheMachinesBoundsAndIgnoresPressesMeanwhile) {
  Machine.GameState = 100;
  Machine.StopDelayMin = 200;
  Machine.StopDelayMax = 600;
  // A fixed seed makes the drawn delay the same on every run.
  plat::RandSeed = 777;
  rig.Hold(SDL_SCANCODE_SPACE);
  EXPECT_FALSE(StopFrame());
  // The first frame with the key down draws the delay and does not fire. The bounds are in
  // milliseconds and the delay in seconds, so 200 to 600 becomes 0.2 up to, but not including,
  // 0.6.
  const float delay = Machine.StopDelay;
  ASSERT_GE(delay, 0.2f);
  ASSERT_LT(delay, 0.6f);
  rig.Release(SDL_SCANCODE_SPACE);
  int fired = 0, firedAt = -1;
  // 80 frames are 0.8 s. Had the press at frame 5 started a wait of its own, it would end by about
  // 0.65 s and be counted as a second stop.
  for (int frame = 1; frame <= 80; ++frame) {
    if (frame == 5) rig.Hold(SDL_SCANCODE_SPACE);  // a second press during the wait
    if (frame == 7) rig.Release(SDL_SCANCODE_SPACE);
    if (StopFrame()) {
      ++fired;
      firedAt = frame;
    }
  }
  EXPECT_EQ(fired, 1);
  // The stop can only come on a whole frame, so it may be up to one frame off: a delay of 0.333 s
  // ends at frame 34, or 0.34 s. The extra 0.0001 absorbs float rounding.
  EXPECT_NEAR(firedAt * 0.01f, delay, 0.0101f);
}

TEST_F(PlayInput, StopWithoutDelayFiresAtOnce) {
  Machine.GameState = 5;  // reel machines: both bounds 0
  rig.Hold(SDL_SCANCODE_SPACE);
  EXPECT_TRUE(StopFrame());
  rig.Release(SDL_SCANCODE_SPACE);
  EXPECT_FALSE(StopFrame());
}

TEST_F(PlayInput, ClickedStopsByStateAndPickedButton) {
  // Each row picks one hover index. State 102 stops on 7 while alt is 0 and on 2 while alt is 1,
  // and also on button 1 when lit. State 150 takes 1 unlit but not a lit 0, state 100 takes 0 only
  // when lit, and state 105 takes 5 and 6 but not a lit 0.
  const struct {
    uint8_t state, alt;
    int hover;
    bool lit;
    bool fires;
  } cases[] = {
      {102, 0, 7, false, true},  {102, 1, 7, false, false}, {102, 1, 2, false, true},
      {102, 0, 1, true, true},   {150, 0, 1, false, true},  {150, 0, 0, true, false},
      {100, 0, 0, true, true},   {100, 0, 0, false, false}, {105, 0, 5, false, true},
      {105, 0, 6, false, true},  {105, 0, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " hover " << c.hover);
    Machine.GameState = c.state;
    Machine.StopHotspotAlt = c.alt;
    // A delay left from the row before would carry its pending stop into this one.
    Machine.StopDelay = 0;
    for (uint8_t& h : Machine.HoverFlags) h = 0;
    for (uint8_t& b : Machine.ButtonLit) b = 0;
    Machine.HoverFlags[c.hover] = 1;
    if (c.lit && c.hover < 3) Machine.ButtonLit[c.hover] = 1;
    Mouse.LeftClicked = 1;
    EXPECT_EQ(StopFrame(), c.fires);
  }
}

TEST_F(PlayInput, RiskStateFiresAtOnceWithoutTheButtonSound) {
  if (!rig.WithSounds()) GTEST_SKIP() << "no audio device";
  // With these bounds another state would wait at least 0.2 s, so a stop in the first frame shows
  // that state 105 bypasses the delay.
  Machine.StopDelayMin = 200;
  Machine.StopDelayMax = 600;
  Machine.GameState = 105;
  Machine.HoverFlags[5] = 1;
  Mouse.RightClicked = 1;
  EXPECT_TRUE(StopFrame());
  EXPECT_FALSE(rig.Played(15));
  EXPECT_FALSE(Machine.StopDelay > 0);

  // The counterpart: an undelayed stop in state 5 does play sound 15, so its absence above comes
  // from the state and not from the log.
  Machine.GameState = 5;
  Machine.StopDelayMin = Machine.StopDelayMax = 0;
  rig.Hold(SDL_SCANCODE_SPACE);
  EXPECT_TRUE(StopFrame());
  EXPECT_TRUE(rig.Played(15));
}

TEST_F(PlayInput, TogglesNeedTheOfferThePickedButtonAndAClick) {
  Machine.HoverFlags[0] = 1;
  Machine.HoverFlags[6] = 1;
  // The latch stays set until it is cleared by hand below. Both toggles act on the same click and
  // neither consumes it, so the second ToggleAutoStop switches off again.
  Mouse.LeftClicked = 1;
  rig.game.ToggleAutoStop();
  rig.game.ToggleAutoRisk();
  EXPECT_EQ(Machine.AutoStopOn, 0);  // not offered
  EXPECT_EQ(Machine.AutoRiskOn, 0);
  Machine.OffersAutoStop = Machine.OffersAutoRisk = 1;
  rig.game.ToggleAutoStop();
  rig.game.ToggleAutoRisk();
  EXPECT_EQ(Machine.AutoStopOn, 1);
  EXPECT_EQ(Machine.AutoRiskOn, 1);
  rig.game.ToggleAutoStop();
  EXPECT_EQ(Machine.AutoStopOn, 0);
  Mouse.LeftClicked = 0;
  rig.game.ToggleAutoRisk();
  EXPECT_EQ(Machine.AutoRiskOn, 1);
}

TEST_F(PlayInput, FixedCoinsByTheHighestKeyOrTheSlotClick) {
  // Targets are in cents. With F3 and F5 held together F5 decides, giving 500, but a click on the
  // slot outranks both and gives 200.
  const struct {
    std::vector<SDL_Scancode> keys;
    bool slotClick;
    int32_t target;
  } cases[] = {
      {{SDL_SCANCODE_F1}, false, 10},
      {{SDL_SCANCODE_F2}, false, 50},
      {{SDL_SCANCODE_F4}, false, 200},
      {{SDL_SCANCODE_F3, SDL_SCANCODE_F5}, false, 500},
      {{SDL_SCANCODE_F3, SDL_SCANCODE_F5}, true, 200},
      {{}, true, 200},
      {{}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, slot " << c.slotClick);
    // Credit and target must be equal, since a display still counting refuses the coin.
    Machine.Credit = Machine.CreditTarget = 0;
    Machine.CoinSlotHovered = c.slotClick;
    Mouse.LeftClicked = c.slotClick;
    for (SDL_Scancode k : c.keys) rig.Hold(k);
    rig.Poll();
    rig.game.InsertCoinFixed();
    EXPECT_EQ(Machine.CreditTarget, c.target);
    for (SDL_Scancode k : c.keys) rig.Release(k);
  }
}

TEST_F(PlayInput, CoinsAreRefusedWhileCountingPendingPaidOutOrAtTheLimit) {
  const struct {
    const char* what;
    int32_t credit, target;
    uint32_t stepDue;
    uint8_t gameOver;
  } cases[] = {
      {"display counting", 100, 200, 0, 0},
      {"credit step pending", 100, 100, 5001, 0},
      {"game over", 100, 100, 0, 1},
      {"at the limit", 1000, 1000, 0, 0},
      {"above the limit", 1200, 1200, 0, 0},
  };
  rig.Hold(SDL_SCANCODE_F1);
  rig.Poll();
  Machine.BetPerGame = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both coin forms must refuse under the same conditions. F1 stays held throughout, so each
    // call has a coin to refuse.
    for (bool byBet : {false, true}) {
      Machine.Credit = c.credit;
      Machine.CreditTarget = c.target;
      Machine.CreditStepDue = c.stepDue;
      Machine.GameOver = c.gameOver;
      // An accepted coin by bet sets this to 1, so a value still at 0 shows that no coin was
      // started.
      Machine.PlayCoinFrame = 0;
      if (byBet) rig.game.InsertCoinByBet();
      else rig.game.InsertCoinFixed();
      EXPECT_EQ(Machine.CreditTarget, c.target);
      EXPECT_EQ(Machine.PlayCoinFrame, 0);
    }
  }
  // Just below the limit, with the step due now, a coin goes in.
  Machine.Credit = Machine.CreditTarget = 999;
  // A step due exactly at FrameTick no longer counts as pending; only a later one blocks the coin.
  Machine.CreditStepDue = FrameTick;
  Machine.GameOver = 0;
  rig.game.InsertCoinFixed();
  // The limit is compared with the credit before the coin: 999 is below 1000, so the 10 cents go
  // in and the target passes the limit.
  EXPECT_EQ(Machine.CreditTarget, 1009);
}

TEST_F(PlayInput, CoinByBetIsAMultipleOfTheBetAndShowsTheStatusOnceCovered) {
  Machine.BetPerGame = 50;
  rig.Hold(SDL_SCANCODE_F2);
  rig.Poll();
  rig.game.InsertCoinByBet();
  // F2 inserts two bets, 2 x 50. The credit rises from 0 to cover the bet of 50, which is what
  // brings up the status.
  EXPECT_EQ(Machine.CreditTarget, 100);
  EXPECT_EQ(Machine.PlayCoinFrame, 1);
  EXPECT_EQ(Lines[4].Text, "BALANCE: $0.00");  // the status panel took the lines

  // The slot click wins over the keys and inserts four bets.
  Lines = {};
  Machine.Credit = Machine.CreditTarget = 200;
  Machine.CoinSlotHovered = 1;
  Mouse.LeftClicked = 1;
  rig.game.InsertCoinByBet();
  EXPECT_EQ(Machine.CreditTarget, 400);
  EXPECT_TRUE(Lines[4].Text.empty());  // the bet was covered before
}

TEST_F(PlayInput, BetStepsThroughTheOfferedLevelsAndWraps) {
  // With only 2, 4 and 7 offered, a step up from 7 wraps to 2, a step down from 2 wraps to 7, and
  // the next one down gives 4.
  for (int l : {2, 4, 7}) Machine.BetLevels[l] = 1;
  Machine.BetLevel = 7;
  rig.Hold(SDL_SCANCODE_RETURN);
  rig.Poll();
  rig.game.SelectBet(false);
  EXPECT_EQ(Machine.BetLevel, 2);
  EXPECT_EQ(Machine.BetPerGame, 10);  // without the digit display
  EXPECT_EQ(EnterWasDown, 1);
  rig.game.SelectBet(false);  // ENTER still down: no second step
  EXPECT_EQ(Machine.BetLevel, 2);
  rig.Release(SDL_SCANCODE_RETURN);

  // A right press on the play coin steps down, wrapping to the highest.
  Machine.PlayCoinHovered = 1;
  rig.HoldButton(SDL_BUTTON_RIGHT);
  rig.Poll();
  rig.game.SelectBet(false);
  EXPECT_EQ(Machine.BetLevel, 7);
  EXPECT_EQ(Machine.BetPerGame, 1000);
  EXPECT_EQ(MouseWasDown, 1);
  // SelectBet set MouseWasDown itself, which blocks a repeat while the button is held. Clearing it
  // makes the held button count as a new press.
  MouseWasDown = 0;
  rig.game.SelectBet(false);
  EXPECT_EQ(Machine.BetLevel, 4);
  rig.ReleaseButton(SDL_BUTTON_RIGHT);

  // Force steps up; with the digit display the other table applies.
  rig.Poll();
  Machine.HasDigitDisplay = 1;
  rig.game.SelectBet(true);
  EXPECT_EQ(Machine.BetLevel, 7);
  EXPECT_EQ(Machine.BetPerGame, 400);
}

TEST_F(PlayInput, EnterHeldOverSeveralFramesChangesTheBetOnce) {
  // All eight levels are offered, so a repeated step would show at once as level 3 or higher.
  for (int l = 1; l <= 8; ++l) Machine.BetLevels[l] = 1;
  Machine.BetLevel = 1;
  rig.Hold(SDL_SCANCODE_RETURN);
  for (int frame = 0; frame < 4; ++frame) {
    // This must be read before Poll. In frame 0 it gives up and the poll then gives down, which is
    // the one edge that steps the bet. Read after the poll, it would already be down and no step
    // would come.
    EnterWasDown = Engine->InputEngine->KeyDown(28);  // the previous poll, as the frame sets it
    rig.Poll();
    rig.game.SelectBet(false);
  }
  EXPECT_EQ(Machine.BetLevel, 2);
}

TEST_F(PlayInput, TheBetLineLightsUnderTheMouse) {
  // At this scale x = 195 is still on the line and 197 is not. Vertically the line covers 719 to
  // 758, both included.
  ScaleX = 1.5f;
  const struct {
    int x, y;
    uint8_t hovered;
  } cases[] = {{0, 720}, {195, 740}, {197, 740}, {10, 718}, {10, 719}, {10, 758}, {10, 759}};
  const uint8_t want[] = {1, 1, 0, 0, 1, 1, 0};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    Mouse.X = cases[i].x;
    Mouse.Y = cases[i].y;
    Lines[1].FixedColour = 0xAAAAFF;
    rig.game.SelectBet(false);
    EXPECT_EQ(Machine.BetLineHovered, want[i]);
    EXPECT_EQ(Lines[1].FixedColour, want[i] ? 0xBBBBFF : 0xAAAAFF);
  }
  Lines[1].FixedColour = 0x123456;  // another colour is left alone
  // The mouse is still at 10, 759, off the line; only the highlight colour is turned back there.
  rig.game.SelectBet(false);
  EXPECT_EQ(Lines[1].FixedColour, 0x123456);
}

TEST_F(PlayInput, PayoutByF12OrTheCashOutTray) {
  rig.game.CheckPayoutKey();
  // Without a key or click the call must leave GameOver alone.
  EXPECT_EQ(Machine.GameOver, 0);
  Machine.CashOutHovered = 1;
  Mouse.LeftClicked = 1;
  rig.game.CheckPayoutKey();
  EXPECT_EQ(Machine.GameOver, 1);
  Machine.GameOver = 0;
  Machine.CashOutHovered = 0;
  Mouse.LeftClicked = 0;
  rig.Hold(SDL_SCANCODE_F12);
  rig.Poll();
  rig.game.CheckPayoutKey();
  EXPECT_EQ(Machine.GameOver, 1);
}

TEST_F(PlayInput, PayoutRequestEndsARunningCompetition) {
  CompetitionMode = CompetitionRunning = 1;
  Machine.Credit = Machine.CreditTarget = 740;
  // A tray click without Pay ends the game but not the competition.
  Machine.CashOutHovered = 1;
  Mouse.LeftClicked = 1;
  rig.game.RequestPayout(false);
  EXPECT_EQ(Machine.GameOver, 1);
  EXPECT_EQ(CompetitionRunning, 1);
  EXPECT_EQ(Machine.CreditTarget, 740);
  // A set GameOver with Pay ends it, keeping the credit, and pays out.
  Mouse.LeftClicked = 0;
  // GameOver is still 1 from the click, so no new input is needed. CompetitionCredit has to take
  // the 740 before the payout sets the target to 0.
  rig.game.RequestPayout(true);
  EXPECT_EQ(CompetitionRunning, 0);
  EXPECT_EQ(CompetitionCredit, 740);
  EXPECT_EQ(Machine.CreditTarget, 0);
}

class StartOfPlay : public PlayInput {};

TEST_F(StartOfPlay, StartResetsThePlayStateAndPlacesTheFirstThreeReels) {
  Machine.IsReelMachine = 1;
  Machine.Credit = Machine.CreditTarget = 350;
  Machine.BetLevel = 3;
  Machine.TotalBet = Machine.TotalWon = Machine.Balance = 90;
  NewMoneyHiscore = 1;
  Machine.GameOver = Machine.CapReached = 1;
  Machine.GameState = 70;
  Machine.ChasePos = 3;
  for (uint8_t& h : Machine.HoverFlags) h = 1;
  Machine.ReelRunning[0] = Machine.ButtonLit[2] = 1;
  Machine.TrayCount = 40;
  Machine.CreditStepDue = 99999;
  for (int r = 0; r < 5; ++r) {
    // Stops 2 to 6 at 18 degrees each: reel 0 must end at 2 x 18 = 36 degrees, about 0.628 rad.
    // The angle of 9.5 is a marker that shows which reels were not placed.
    Machine.StopPos[r] = static_cast<uint8_t>(r + 2);
    Machine.ReelStepAngle[r] = 18;
    Machine.ReelAngle[r] = 9.5f;
  }
  rig.game.StartSession();
  EXPECT_EQ(Machine.Credit, 350);
  // Credit and bet level survive the start, while the totals below go back to 0.
  EXPECT_EQ(Machine.BetLevel, 3);
  EXPECT_EQ(Machine.TotalBet + Machine.TotalWon + Machine.Balance, 0);
  EXPECT_EQ(NewMoneyHiscore, 0);
  EXPECT_EQ(Machine.GameOver + Machine.CapReached + Machine.GameState + Machine.TrayCount, 0);
  EXPECT_EQ(Machine.ChasePos, 255);
  EXPECT_EQ(Machine.ForcedLine, 4);
  EXPECT_EQ(Machine.StateTimer, FrameTick + 1000);
  EXPECT_EQ(Machine.CreditStepDue, 0u);
  for (int e = 0; e <= 24; ++e) EXPECT_EQ(Machine.HoverFlags[e], 0) << e;
  EXPECT_EQ(Machine.HoverFlags[25], 1);  // the reel picks are the drawing's
  EXPECT_EQ(Machine.ReelRunning[0] + Machine.ButtonLit[2], 0);
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(Machine.ReelAngle[r], (r + 2) * 18 * kPi / 180, 1e-5) << r;
  EXPECT_EQ(Machine.ReelAngle[3], 9.5f);
  EXPECT_EQ(Machine.ReelAngle[4], 9.5f);
}

TEST_F(StartOfPlay, EachStartReseedsTheGenerator) {
  Machine.TrayArea[1] = Machine.TrayArea[3] = 500;
  auto coins = [&] {
    // Both starts begin from the same seed, so without a reseed inside StartSession the two coin
    // lists would be equal.
    plat::RandSeed = 1;
    rig.game.StartSession();
    std::vector<float> v;
    for (int i = 1; i <= 255; ++i) v.push_back(Machine.TrayCoinX[i]);
    return v;
  };
  const auto first = coins();
  // Lets time pass between the starts, so that a seed taken from the clock can differ.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_NE(coins(), first);
}

TEST_F(StartOfPlay, RoundResetClearsTheFeatureOfKindThreeOnly) {
  // Kind 2 is the control: its feature flags stay at 1, while the button and the symbols are reset
  // for both kinds.
  for (uint8_t kind : {2, 3}) {
    Extra.Kind = kind;
    Extra.RoundFeatureFlag = Extra.FeatureMode = 1;
    Machine.ExtraButtonArmed = 0;
    Machine.SymA = Machine.SymE = 4;
    rig.game.ResetRoundState();
    EXPECT_EQ(Extra.RoundFeatureFlag, kind == 3 ? 0 : 1);
    EXPECT_EQ(Extra.FeatureMode, kind == 3 ? 0 : 1);
    EXPECT_EQ(Machine.ExtraButtonArmed, 1);
    EXPECT_EQ(Machine.SymA + Machine.SymE, 0);
  }
}

TEST_F(StartOfPlay, DefaultsPutTheCameraAtTheFarthestDistance) {
  Machine.CameraTargetHeight = 40;
  rig.game.ApplyCameraSettings();
  EXPECT_FLOAT_EQ(CameraSettings.Distance, 300);
  EXPECT_FLOAT_EQ(CameraSettings.Distance, CameraSettings.MaxDistance);
  EXPECT_NEAR(Camera->Eye.x, 0, 1e-4);
  EXPECT_NEAR(Camera->Eye.y, 40, 1e-4);
  // The eye sits the full distance of 300 back along negative z, at the target height of 40 set
  // above.
  EXPECT_NEAR(Camera->Eye.z, -300, 1e-3);
  // Asserted because the next line dereferences it: the call must leave a list in place, even
  // though it is empty.
  ASSERT_NE(Machine.ForcedResults, nullptr);
  EXPECT_TRUE(Machine.ForcedResults->Empty());
  EXPECT_FLOAT_EQ(SceneLight.Direction.z, 6.0f);
  EXPECT_FLOAT_EQ(SceneLight.Ambient.r, 0.5f);
}

}  // namespace
