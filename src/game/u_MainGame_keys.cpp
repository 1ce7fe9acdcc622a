// In-game keys and the camera: the competition start text, leaving the game with ESC,
// the frame-rate line, and the camera moved around the machine by the cursor keys,
// Page Up/Down, the mouse wheel and F9.
#include <cmath>

#include "framework/u_camera.h"
#include "framework/u_kxmodel.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "shell/u_Effects.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

using namespace play;

namespace {

constexpr float kPi = 3.14159265358979f;

// Moves v toward 0 by step without passing it.
float TowardZero(float v, float step) {
  // The last step ends exactly on 0: a value of 3 with a step of 5 gives 0, not -2, so the angle
  // cannot swing back and forth.
  if (v > 0) return v > step ? v - step : 0;
  if (v < 0) return -v > step ? v + step : 0;
  return v;
}

// An angle moved by delta, brought back into -180..180 once.
float Turn(float v, float delta) {
  // 175 turned by 10 becomes 185 and then -175. One correction is enough only while delta stays
  // below a full turn.
  v += delta;
  if (v > 180) v -= 360;
  if (v < -180) v += 360;
  return v;
}

void CloseStartText() {
  // The text state is reset first and the screen built last, so BuildScreen runs with the start
  // text already switched off.
  StartTextShown = 0;
  HoveredLine = 1;
  TransitionState = 0;
  ScreenChangeEffect.OverlayEffect = 0;
  Lines[1].Font = 0;
  if (MenuText) MenuText->BuildScreen(true);
}

}  // namespace

void TMainGame::StoreMachineState() {
  // Credit and games still being counted on the display jump to their targets before
  // MachineStateFile runs, so a half-counted value does not reach it.
  Machine.Credit = Machine.CreditTarget;
  Machine.SpecialGames = Machine.SpecialGamesTarget;
  MachineStateFile(CompetitionMode != 0);
}

void TMainGame::HandleGameKeys() {
  // Input is updated before the first key test of the frame.
  if (TKXInputEngine* in = Input()) in->Update();
  if (StartTextShown && KeyHeld(KeySpace)) CloseStartText();

  // Leaving resets the running game, settles the counted values, and only then switches to the
  // menu. The return at the end skips the camera keys for this frame.
  if (KeyHeld(KeyEscape)) {
    TMachineState& m = Machine;
    StopMachineSounds();
    for (uint8_t& r : m.ReelRunning) r = 0;
    m.GameState = 0;
    m.CapReached = 0;
    m.CurrentWin = 0;
    m.TrayCount = 0;
    Nudge.Nudging = Nudge.NudgesLeft = Nudge.Counter = 0;
    for (int r = 0; r < 5; ++r) {
      Nudge.Direction[r] = 0;
      Nudge.AngleOffset[r] = 0;
      Nudge.Target[r] = 0;
    }
    if (m.IsReelMachine) {
      m.LeverFrame = 0;
      m.PlayCoinFrame = 0;
      if (MachineModels.Hebel) MachineModels.Hebel->SetFrame(0);
      if (MachineModels.PlayCoin) MachineModels.PlayCoin->SetFrame(0);
    }
    for (int e = 19; e <= 24; ++e) m.HoverFlags[e] = 0;
    m.JackpotHit = 0;
    m.HoldOffered = 0;
    // These two lines are needed for the simulation too, where StoreMachineState is not called.
    // Games waiting in SpecialGamesToAdd are dropped.
    m.Credit = m.CreditTarget;
    m.SpecialGames = m.SpecialGamesTarget;
    m.SpecialGamesToAdd = 0;
    m.GameOver = 0;
    for (uint8_t& b : m.ButtonLit) b = 0;
    m.RiskPos = 0;
    m.RiskValue = 0;
    // The phase must be tested before it becomes PhaseMenu below. A simulation leaves without
    // storing its machine state.
    if (ProgramPhase != PhaseSimulation) {
      StoreMachineState();
      LoadForcedResultFile();
    }
    if (NewCompetitionHiscore || (m.IsReelMachine && NewMoneyHiscore)) {
      std::string text;
      HiscoreFile(false, text);
    }
    for (int r = 0; r < 3; ++r) ReelBounce[r].SwingsLeft = 0;
    ProgramPhase = PhaseMenu;
    // PreviousScreen has to take the old screen before CurrentScreen is overwritten.
    PreviousScreen = CurrentScreen;
    ClickedLineFont = 0;
    CurrentScreen = 49;
    HoveredLine = 0;
    if (MenuText) MenuText->BuildScreen(true);
    return;
  }

  if (KeyHeld(KeyLShift) || KeyHeld(KeyRShift)) {
    if (KeyHeld(KeyI)) ShowFps = 1;
  } else {
    ShowFps = 0;
  }

  TCameraSettings& c = CameraSettings;
  const float dt = FrameSeconds();
  bool changed = false;
  // F9 glides back to the front view at 150 degrees a second, so a yaw of 75 takes half a second,
  // while the distance grows to its maximum. On reel machines the pitch rises to 17 but is not
  // lowered from above it.
  if (KeyHeld(KeyF9)) {
    changed = true;
    c.Yaw = TowardZero(c.Yaw, dt * 150);
    if (Machine.IsReelMachine) {
      if (c.Pitch < 17) c.Pitch = std::fmin(c.Pitch + dt * 150, 17.0f);
    } else {
      c.Pitch = TowardZero(c.Pitch, dt * 150);
    }
    c.Distance += dt * 290;
    if (c.Distance > c.MaxDistance) c.Distance = c.MaxDistance;
  }
  if (KeyHeld(KeyRight)) {
    changed = true;
    // The angle is wrapped before it is limited. With a YawMax of 60, 59.8 plus 1 stops at 60;
    // with 180, 179.5 plus 1 becomes -179.5 and passes the limit, so the camera can go on round
    // the machine.
    c.Yaw = std::fmin(Turn(c.Yaw, dt * 50), c.YawMax);
  }
  if (KeyHeld(KeyLeft)) {
    changed = true;
    c.Yaw = std::fmax(Turn(c.Yaw, -dt * 50), c.YawMin);
  }
  if (KeyHeld(KeyUp)) {
    changed = true;
    c.Pitch = std::fmin(Turn(c.Pitch, dt * 50), c.PitchMax);
  }
  if (KeyHeld(KeyDown)) {
    changed = true;
    c.Pitch = std::fmax(Turn(c.Pitch, -dt * 50), c.PitchMin);
  }
  if (TKXInputEngine* in = Input(); in && in->WheelDelta() != 0) {
    changed = true;
    // The wheel reports a movement, not a held state, so it is not scaled by dt. It can turn
    // either way, so both distance limits are checked.
    c.Distance += in->WheelDelta() * 0.2f;
    if (c.Distance < c.MinDistance) c.Distance = c.MinDistance;
    if (c.Distance > c.MaxDistance) c.Distance = c.MaxDistance;
  }
  if (KeyHeld(KeyPageUp)) {
    changed = true;
    c.Distance = std::fmax(c.Distance - dt * 90, c.MinDistance);
  }
  if (KeyHeld(KeyPageDown)) {
    changed = true;
    c.Distance = std::fmin(c.Distance + dt * 90, c.MaxDistance);
  }
  if (changed) PlaceCamera();
}

void TMainGame::PlaceCamera() {
  if (!Camera) return;
  const TCameraSettings& s = CameraSettings;
  // The eye lies on a sphere around Target with the radius Distance. Yaw 0 and pitch 0 put it at
  // -Distance on the z axis, yaw 90 moves it to +Distance on x, and a positive pitch raises it.
  const float y = s.Yaw * kPi / 180, p = s.Pitch * kPi / 180;
  const float c = -std::cos(p);
  Camera->Eye = D3DXVECTOR3(Camera->Target.x + s.Distance * std::sin(-y) * c, Camera->Target.y + s.Distance * std::sin(p),
                            Camera->Target.z + s.Distance * std::cos(-y) * c);
  Camera->ApplyView();
}

void TMainGame::ApplyCameraSettings() {
  TCameraSettings& s = CameraSettings;
  // The stored settings are whole thousandths: 17500 becomes 17.5.
  s.Yaw = static_cast<float>(s.StoredYaw) / 1000;
  s.Pitch = static_cast<float>(s.StoredPitch) / 1000;
  s.Roll = static_cast<float>(s.StoredRoll) / 1000;
  s.Distance = static_cast<float>(s.StoredDistance) / 1000;
  // Target must be set before PlaceCamera, which works out the eye position from it.
  if (Camera) Camera->Target = D3DXVECTOR3(0, Machine.CameraTargetHeight, 0);
  PlaceCamera();
}
