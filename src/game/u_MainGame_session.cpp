// Start of play: the program-wide defaults, the start of a game mode and the per-game
// reset of the machine record.
#include <cmath>

#include "framework/u_kxmodel.h"
#include "game/u_MainGame.h"
#include "platform/random.h"
#include "shell/u_Variables.h"

namespace {

// Puts the shared global records into a known state before play. InitDefaults sets camera limits,
// scene light and an empty forced-results list; StartSession seeds the random generator, runs
// ResetRoundState, then clears totals, hover flags and nudges. It ends with the machine in state 0
// and a running timer, from which the per-frame step takes over.
constexpr float kPi = 3.14159265358979f;

// A direction left over here would keep turning its reel in state 45, so all five reels are
// cleared.
void ClearNudgeMotion() {
  Nudge.Nudging = 0;
  Nudge.NudgesLeft = 0;
  Nudge.Counter = 0;
  for (int r = 0; r < 5; ++r) {
    Nudge.Direction[r] = 0;
    Nudge.AngleOffset[r] = 0;
    Nudge.Target[r] = 0;
  }
}

}  // namespace

void TMainGame::InitDefaults() {
  TCameraSettings& c = CameraSettings;
  c.StoredDistance = 300000;
  c.StoredYaw = c.StoredPitch = c.StoredRoll = 0;
  c.PitchMax = 17;
  c.PitchMin = -17;
  c.YawMin = -33;
  c.YawMax = 33;
  c.MaxDistance = 300;
  c.MinDistance = 150;
  Machine.SpinAngle = 0;
  // The record owns this list; deleting the old one first lets a repeated call replace it without
  // a leak.
  delete Machine.ForcedResults;
  Machine.ForcedResults = new plat::StringList();
  SceneLight.Direction = {2.3f, -45.9f, 6.0f};
  SceneLight.Diffuse = {1, 1, 1, 0};
  SceneLight.Ambient = {0.5f, 0.5f, 0.5f, 0};
}

void TMainGame::ResetRoundState() {
  TMachineState& m = Machine;
  m.SpecialGamesToAdd = 0;
  for (int r = 0; r < 3; ++r) {
    m.ReelRunning[r] = 0;
    m.ButtonLit[r] = 0;
  }
  m.GameOver = 0;
  m.CapReached = 0;
  m.SymA = m.SymB = m.SymC = m.SymD = m.SymE = 0;
  m.FeatureActive = 0;
  m.ExtraButtonArmed = 1;
  // StartSession clears FeatureMode for every kind, but RoundFeatureFlag only through this branch.
  if (Extra.Kind == 3) {
    Extra.RoundFeatureFlag = 0;
    Extra.FeatureMode = 0;
  }
}

void TMainGame::StartSession() {
  TMachineState& m = Machine;
  plat::Randomize();
  ResetRoundState();
  ScatterTrayCoins(true);
  m.TrayCount = 0;
  m.PlayCoinHovered = 0;
  m.BetLineHovered = 0;
  m.CapReached = 0;
  ClearNudgeMotion();
  Extra.FeatureMode = Extra.SecondLampOn = Extra.StoredLadderIndex = Extra.BankedSpecialGames = Extra.BookingPhase = 0;
  for (int e = 0; e <= 18; ++e) m.HoverFlags[e] = 0;
  m.CoinSlotHovered = m.CashOutHovered = m.PlayCoinHovered = m.LeverHovered = 0;
  if (m.IsReelMachine) {
    m.LeverFrame = 0;
    m.PlayCoinFrame = 0;
    if (MachineModels.Hebel) MachineModels.Hebel->SetFrame(0);
    if (MachineModels.PlayCoin) MachineModels.PlayCoin->SetFrame(0);
  }
  m.TotalBet = m.CurrentWin = m.TotalWon = m.Balance = 0;
  m.JackpotHit = 0;
  NewMoneyHiscore = 0;
  m.HoldOffered = 0;
  // Hold flags: a set one would keep its reel from starting in the first game.
  for (int e = 19; e <= 24; ++e) m.HoverFlags[e] = 0;
  m.ChasePos = 255;
  m.ChaseLampPhase = 0;
  m.CreditRollEnd = m.CreditStepDue = m.SpecialRollEnd = m.SpecialStepDue = 0;
  m.ForcedLine = 4;
  m.GameState = 0;
  // On the reel machine, state 0 waits for this deadline before moving to state 5.
  m.StateTimer = FrameTick + 1000;
  m.CoinsAccepted = 0;
  m.GameOver = 0;
  UpdateSpecialGameLamps(true);
  for (int r = 0; r < 3; ++r) {
    m.ButtonLit[r] = 0;
    // Stop positions survive the reset, so the angle is rebuilt in radians: stop 3 at 18 degrees
    // per step gives 54 degrees, about 0.94.
    m.ReelAngle[r] = static_cast<float>(m.StopPos[r]) * m.ReelStepAngle[r] * kPi / 180;
  }
}
