// Machine drawing: the light, material and texture-stage set-up, the fixed order of the
// part routines of each cabinet family, the atlas cell of the stage-0 texture transform,
// the reels, discs and cylinder reels, and the damped bounce of a stopped reel or disc.
#include <cmath>

#include "framework/kx_engine.h"
#include "framework/u_helperfunctions.h"
#include "framework/u_kxmodel.h"
#include "game/u_MainGame.h"
#include "shell/u_Variables.h"

namespace {

// Draws the machine: DrawMachine sets light, material and texture stages, then runs the part
// routines in a fixed order, one for machines with IsReelMachine set and another for the rest. The
// parts rely on the state left by the step before, such as the bound texture and the stage-0
// transform that SetAtlasCell fills. The three reel and disc routines advance the shared spin
// angle, place one mesh per reel and, in the likelihood phase, turn pick-ray hits into hover
// entries 25 to 29. ReelBounceOffset supplies the decaying swing of a stopped reel and moves its
// state on with every call.
constexpr float kPi = 3.14159265358979f;

plat::Device* Dev() { return Engine ? Engine->Device.get() : nullptr; }

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

void StageZeroTransform(uint32_t flags) {
  if (plat::Device* d = Dev()) d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
}

bool InMenu() { return ProgramPhase == PhaseMenu; }

// Shared by FullLight and GreyLight, which differ only in the ambient colour: full white against
// half grey.
const D3DXVECTOR3 kFixedLightDirection(2.3f, -45.9f, 30.2f);

void FullLight() {
  Engine->SetDirectionalLight(ColorValue(1, 1, 1, 0), ColorValue(1, 1, 1, 0), ZeroColor, kFixedLightDirection, 0, 0);
}

void GreyLight() {
  Engine->SetDirectionalLight(ColorValue(1, 1, 1, 0), ColorValue(0.5f, 0.5f, 0.5f, 0), ZeroColor, kFixedLightDirection,
                              0, 0);
}

void TheSceneLight() {
  const D3DXVECTOR3 dir(SceneLight.Direction.x, SceneLight.Direction.y, SceneLight.Direction.z);
  Engine->SetDirectionalLight(SceneLight.Diffuse, SceneLight.Ambient, ZeroColor, dir, 0, 0);
}

void PhaseLight() {
  if (InMenu()) GreyLight();
  else TheSceneLight();
}

// Spin angle, the first step of each reel or disc routine.
void AdvanceSpin() {
  // Running reels and discs share this one angle, so they turn in step. Scaling by the frame time
  // keeps the speed independent of the frame rate.
  Machine.SpinAngle += static_cast<float>(Machine.SpinSpeed) * Engine->FrameDelta;
  // Starting again from 0 keeps the float small; at large values the step of one frame would be
  // lost in rounding.
  if (std::fabs(Machine.SpinAngle) > 25000) Machine.SpinAngle = 0;
}

// In the likelihood phase the reel and disc routines test the ray against every reel or
// disc; in the other phases these entries keep their values.
bool PickingReels() { return ProgramPhase == PhaseLikelihood; }

void ClearReelHovers() {
  for (int e = 25; e <= 29; ++e) Machine.HoverFlags[e] = 0;
}

}  // namespace

// Maps the mesh's texture coordinates onto one cell: u becomes u * su + ou, and v likewise.
// Two-component coordinates take their shift from the third matrix row, hence _31 and _32 instead
// of _41 and _42. The matrix has an effect only while the stage-0 transform flag is COUNT2, and it
// stays set until the next call.
void SetAtlasCell(float su, float sv, float ou, float ov) {
  plat::Device* d = Dev();
  if (!d) return;
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = su;
  m._22 = sv;
  m._31 = ou;
  m._32 = ov;
  d->SetTransform(D3DTS_TEXTURE0, &m);
}

void DrawModel(TKXModel* Model, const D3DXMATRIX& M, bool AlphaBlend) {
  if (!Model) return;
  Model->SetMatrix(M);
  Model->Render(false, false, AlphaBlend);
}

void DrawModelAt(TKXModel* Model, float X, float Y, float Z, bool AlphaBlend) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, X, Y, Z);
  DrawModel(Model, m, AlphaBlend);
}

// The reel routines call this straight after drawing, because one mesh serves several reels and
// its matrix then still belongs to the reel in question.
bool ModelHit(TKXModel* Model) {
  return Model && Engine && Model->RayHitTest(true, Engine->PickRay, -1, &RayHit);
}

void TMainGame::DrawMachine() {
  // The light helpers and AdvanceSpin use Engine without a test of their own, so this check has to
  // come before them.
  if (!Engine || !Dev()) return;
  TMachineTextures& t = MachineTextures;
  const bool menu = InMenu();
  const D3DXMATRIX id = Identity();
  Engine->SetWorldMatrix(id);
  SetMaterialColor(255, 255, 255, 255);
  // Switched on for the parts that pick an atlas cell and off again for room, cabinet and glass;
  // otherwise these would be drawn with the last cell's scale and shift.
  StageZeroTransform(D3DTTFF_COUNT2);
  if (Machine.IsReelMachine) {
    Engine->SetTexture(0, t.Scheiben);
    FullLight();
    Engine->SetLighting(true);
    DrawReels();
    PhaseLight();
    Engine->SetTexture(0, t.Lichter);
    if (Machine.ButtonCount > 0) DrawButtons();
    if (Machine.HasJackpotMesh) DrawJackpotLamp();
    if (Nudge.MaxNudges > 0) DrawNudgeControls();
    GreyLight();
    if (Machine.HasDigitDisplay) {
      DrawCreditDisplay();
      DrawStakeDigits();
      if (Machine.JackpotMax > 0) DrawCounterDigits();
    }
    if (!menu) TheSceneLight();
    StageZeroTransform(D3DTTFF_DISABLE);
    if (!menu) {
      Engine->SetTexture(0, t.Room);
      DrawRoom();
    }
    if (Machine.HasBackWallMesh) {
      GreyLight();
      Engine->SetTexture(0, t.Back);
      DrawBackWall();
      // The back wall is drawn in grey light, so the scene light has to be put back for the
      // cabinet that follows.
      if (!menu) TheSceneLight();
    }
    if (Machine.ReflectionsOn) {
      Engine->SetTexture(1, t.Sphere);
      Engine->EnableSphereMap(1, id, 1);
    }
    Engine->SetTexture(0, t.Glas);
    DrawLeverAndCabinet();
    // The glass gets a second sphere texture. This map stays on stage 1 through the lamps, ladder
    // and coins below, until DisableSphereMap ends it.
    if (Machine.ReflectionsOn) {
      Engine->DisableSphereMap(1);
      Engine->SetTexture(1, t.Sphere2);
      Engine->EnableSphereMap(1, id, 1);
    }
    if (Machine.HasGlassMesh) DrawGlass();
    StageZeroTransform(D3DTTFF_COUNT2);
    if (Machine.HasDigitDisplay) DrawCoinSlotLamp();
    if (Machine.HasRiskLadder) {
      Engine->SetTexture(0, t.RLichter);
      DrawRiskLadder();
    }
    Engine->SetTexture(0, t.Lichter);
    SetBetCoinTexture();
    GreyLight();
    if (Machine.HasPlayCoinMesh) DrawPlayCoin();
    if (Machine.HasCoinMesh) DrawTrayCoins();
    if (Machine.ReflectionsOn) Engine->DisableSphereMap(1);
    if (!menu) TheSceneLight();
    // Leaves the transform off and, outside the menu, the scene light on, so that later drawing
    // does not inherit an atlas cell or the grey light.
    StageZeroTransform(D3DTTFF_DISABLE);
    return;
  }
  PhaseLight();
  Engine->SetLighting(true);
  // Credit rollers are drawn before the discs, whereas the counters that replace them on a
  // CounterDisplay machine come after the buttons, while the same Lichter texture is bound again.
  if (!Machine.CounterDisplay) {
    Engine->SetTexture(0, t.Lichter);
    DrawCreditRollers();
    if (Machine.HasSpecialGames) {
      if (Machine.SpecialCounterIsDrum) DrawSpecialGameDrum();
      else DrawSpecialGameRollers();
    }
  }
  Engine->SetTexture(0, t.Scheiben);
  if (Machine.CylinderReels) DrawCylinderReels();
  else DrawDiscs();
  Engine->SetTexture(0, t.Lichter);
  DrawButtonsClassic();
  if (Machine.CounterDisplay) DrawCreditCounters();
  if (Machine.LampFieldCount > 0) DrawLampField();
  Engine->SetTexture(0, t.Glas);
  if (Machine.PanelVariant == 1) DrawRiskInfoPanels();
  StageZeroTransform(D3DTTFF_DISABLE);
  if (Machine.ReflectionsOn) {
    Engine->SetTexture(1, t.Sphere);
    Engine->EnableSphereMap(1, id, 1);
  }
  if (HasMoneyTrayMesh) DrawMoneyTray();
  DrawSlotsAndCashout();
  if (Machine.ReflectionsOn) Engine->DisableSphereMap(1);
  Engine->SetTexture(0, t.Back);
  DrawBackWall();
  Engine->SetTexture(0, t.Glas);
  DrawGlass();
  StageZeroTransform(D3DTTFF_COUNT2);
  DrawCoinSlotLamp();
  Engine->SetTexture(0, t.RLichter);
  DrawGoldLamps();
  if (Machine.HasRiskLadder && Machine.LadderLampCount > 0) {
    DrawRiskLadder();
    if (Machine.HasExtraButton) {
      Engine->SetTexture(0, t.Room);  // the risk-row lamps
      DrawRiskRowLamps();
    }
  }
  if (Extra.Enabled) DrawExtras();
  StageZeroTransform(D3DTTFF_DISABLE);
  if (Machine.HasWallMesh && CurrentScreen != 49) DrawWall();
}

void TMainGame::DrawReels() {
  AdvanceSpin();
  const bool picking = PickingReels();
  if (picking) ClearReelHovers();
  for (int r = 0; r < 5; ++r) {
    // Reels 0 to 2 are drawn in any case; reel 3 needs a count of at least 4 and reel 4 a count of
    // exactly 5.
    if ((r == 3 && Machine.ReelCount < 4) || (r == 4 && Machine.ReelCount != 5)) continue;
    const bool running = Machine.ReelRunning[r] != 0;
    // The atlas holds ten rows of 51/512 height: five for standing reels, then five for running
    // ones from 255/512. Reel 2 reads from 102/512 when it stands and from 357/512 when it runs.
    SetAtlasCell(63.0f / 64, 51.0f / 512, 0, (running ? 255.0f + 51 * r : 51.0f * r) / 512);
    float angle;
    if (running) {
      angle = Machine.SpinAngle;
    } else {
      angle = Machine.ReelAngle[r] - Machine.ReelAngleOffset;
      // The bounce goes before the nudge, so a nudge offset shows only once the swings are used
      // up. Both are in degrees and are converted, as the reel angle is in radians.
      if (ReelBounce[r].SwingsLeft > 0) angle += ReelBounceOffset(static_cast<uint8_t>(r)) * kPi / 180;
      else if (Nudge.Direction[r] != 0) angle += Nudge.AngleOffset[r] * kPi / 180;
    }
    D3DXMATRIX m;
    BuildWorldMatrix(m, Machine.CylinderX[r], Machine.CylinderY[r], Machine.CylinderZ[r], angle, 0, Machine.ReelTilt);
    DrawModel(MachineModels.SpWalze, m, false);
    if (picking && ModelHit(MachineModels.SpWalze)) Machine.HoverFlags[25 + r] = 1;
  }
}

void TMainGame::DrawDiscs() {
  AdvanceSpin();
  const bool picking = PickingReels();
  if (picking) ClearReelHovers();
  struct Cell {
    float su, sv, ou, ov;
  };
  // Standing discs use three half-size quadrants of the atlas; the running pictures share the
  // fourth quadrant, at about a quarter of the size.
  static const Cell kStanding[3] = {{0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 0}};
  static const Cell kRunning[3] = {{255.0f / 1024, 255.0f / 1024, 513.0f / 1024, 513.0f / 1024},
                                   {255.0f / 1024, 257.0f / 1024, 513.0f / 1024, 767.0f / 1024},
                                   {257.0f / 1024, 255.0f / 1024, 767.0f / 1024, 513.0f / 1024}};
  // The middle disc comes first, so a machine with a single disc draws disc 1 and not disc 0.
  const int order[3] = {1, 0, 2};
  const int count = Machine.DiscCount > 1 ? 3 : 1;
  for (int k = 0; k < count; ++k) {
    const int d = order[k];
    const bool running = Machine.ReelRunning[d] != 0;
    const Cell& c = running ? kRunning[d] : kStanding[d];
    SetAtlasCell(c.su, c.sv, c.ou, c.ov);
    float angle;
    if (running) {
      angle = -Machine.SpinAngle;
    } else {
      angle = Machine.ReelAngle[d];
      // Up to state 49 ReelBounceOffset is not called, so a pending bounce keeps its swings and
      // starts later.
      if (ReelBounce[d].SwingsLeft > 0 && Machine.GameState > 49)
        angle += ReelBounceOffset(static_cast<uint8_t>(d)) * kPi / 180;
    }
    D3DXMATRIX m;
    // Discs turn about the third angle of the world matrix, while the reels use the first one and
    // keep the third for their tilt.
    BuildWorldMatrix(m, Machine.CylinderX[d], Machine.CylinderY[d], Machine.CylinderZ[d], 0, 0, angle);
    DrawModel(MachineModels.Scheibe, m, false);
    if (picking && ModelHit(MachineModels.Scheibe)) Machine.HoverFlags[25 + d] = 1;
  }
}

void TMainGame::DrawCylinderReels() {
  AdvanceSpin();
  const bool picking = PickingReels();
  if (picking) ClearReelHovers();
  struct Cell {
    float su, sv, ou, ov;
  };
  // Standing and running cells of the five items in layout A (tilt 0) and layout B.
  static const Cell kAStanding[5] = {{63.0f / 64, 83.0f / 512, 0, 1.0f / 512}, {},
                                     {63.0f / 64, 83.0f / 512, 0, 86.0f / 512},
                                     {63.0f / 64, 83.0f / 512, 0, 171.0f / 512}, {}};
  static const Cell kARunning[5] = {{63.0f / 64, 83.0f / 512, 0, 256.0f / 512}, {},
                                    {63.0f / 64, 83.0f / 512, 0, 341.0f / 512},
                                    {63.0f / 64, 83.0f / 512, 0, 426.0f / 512}, {}};
  const uint8_t n = Machine.DiscCount;
  // Item k is a window, not a reel. Three items are windows 0, 2 and 3, which show reels 0, 1 and
  // 2; with five, windows 0 and 1 share reel 0 and windows 3 and 4 share reel 2.
  const bool drawn[5] = {true, n == 5, n >= 3, n >= 3, n == 5};
  const int reel[5] = {0, 0, 1, 2, 2};
  // Hover entries are numbered without gaps: with three items, windows 0, 2 and 3 report to 25, 26
  // and 27.
  const int hover[5] = {25, 26, n == 3 ? 26 : 27, n == 3 ? 27 : 28, 29};
  const bool layoutA = Machine.ReelTilt == 0;
  // Reels 0 and 2 show in two windows each on a five-item machine: each reel's bounce is
  // advanced once per frame and both of its windows show that one offset.
  float bounce[3] = {0, 0, 0};
  bool bounceTaken[3] = {false, false, false};
  for (int k = 0; k < 5; ++k) {
    if (!drawn[k]) continue;
    const int r = reel[k];
    const bool running = Machine.ReelRunning[r] != 0;
    // Windows 1 and 4 have empty cells in the layout A tables, so they take the layout B cells
    // even at tilt 0.
    if (layoutA && k != 1 && k != 4) {
      const Cell& c = running ? kARunning[k] : kAStanding[k];
      SetAtlasCell(c.su, c.sv, c.ou, c.ov);
    } else if (running) {
      // The running rows are half as high and start where the five standing rows end, at 5 * 62 =
      // 310. Window 2 runs from 372/512 and stands from 124/512.
      SetAtlasCell(250.0f / 512, 31.0f / 512, 0, (310.0f + 31 * k) / 512);
    } else {
      SetAtlasCell(500.0f / 512, 62.0f / 512, 0, 62.0f * k / 512);
    }
    float angle;
    if (running) {
      angle = Machine.SpinAngle;
    } else {
      angle = Machine.ReelAngle[r] - Machine.ReelAngleOffset;
      if (!bounceTaken[r] && ReelBounce[r].SwingsLeft > 0 && Machine.GameState > 49) {
        bounce[r] = ReelBounceOffset(static_cast<uint8_t>(r)) * kPi / 180;
        bounceTaken[r] = true;
      }
      angle += bounce[r];
    }
    D3DXMATRIX m;
    BuildWorldMatrix(m, Machine.CylinderX[k], Machine.CylinderY[k], Machine.CylinderZ[k], angle, 0, Machine.ReelTilt);
    DrawModel(MachineModels.SpWalze, m, false);
    if (picking && ModelHit(MachineModels.SpWalze)) Machine.HoverFlags[hover[k]] = 1;
  }
  if (Machine.PanelVariant == 2) {
    // Five items folded into the three reels: 25, 26 and 27 then stand for reels 0, 1, 2.
    uint8_t* h = Machine.HoverFlags;
    // The order matters, since source and target entries overlap: 26 is read before it is
    // overwritten, and so is 27. A hit on window 3 sets 28, which ends up as 27, reel 2. If the
    // middle window is hit together with an outer one, the middle one wins.
    if (h[26]) h[25] = 1;
    if (h[27]) {
      h[26] = 1;
      h[25] = h[27] = h[28] = h[29] = 0;
    } else {
      h[26] = 0;
    }
    h[27] = h[28] || h[29] ? 1 : 0;
    h[28] = h[29] = 0;
  }
}

// Returns the offset in degrees and advances the swing by one frame, so a second call for the same
// reel in a frame would make it bounce too fast.
float TMainGame::ReelBounceOffset(uint8_t Reel) {
  if (Reel >= 5) return 0;
  TReelBounce& b = ReelBounce[Reel];
  // A swing of no size (or no damping) has nothing to show: it ends at once. Negative values
  // end it too: a damping of 0 would divide by zero, a negative one flips the amplitude's sign
  // at every swing, and a negative amplitude runs the phase backwards; the machine file
  // accepts any number for both.
  if (!(b.Amplitude > 0) || !(b.Damping > 0)) {
    b.SwingsLeft = 0;
    b.Wave = 0;
    return 0;
  }
  // Dividing by the amplitude makes small swings quicker. Speed 20, amplitude 10 and a frame of
  // 0.016 move the phase by 3.2 degrees.
  b.Phase += b.Speed / b.Amplitude * Engine->FrameDelta * 100;
  if (b.Phase > 360) b.Phase -= 360;
  if (b.Phase < -360) b.Phase += 360;
  const float old = b.Wave;
  b.Wave = std::sin(b.Phase * kPi / 180);
  // A change of sign ends a half wave. An old value of 0 counts as well, so from rest the very
  // first step already damps: amplitude 8 with damping 2 swings at 4, then at 2.
  if (b.SwingsLeft > 0 && ((old <= 0 && b.Wave > 0) || (old >= 0 && b.Wave < 0))) {
    b.Amplitude /= b.Damping;
    b.SwingsLeft -= 1;
    // Stops early once the swing is too small to matter, even if swings are left.
    if (b.EndAmplitude >= b.Amplitude) b.SwingsLeft = 0;
  }
  // Ends the bounce exactly at the rest position and leaves a wave of 0 for the next one.
  if (b.SwingsLeft == 0) b.Wave = 0;
  // With KeepSign the reel swings to both sides; without it the swing is folded to one side. Wave
  // -0.5, amplitude 4 and direction 1 give -2, which becomes 2 for a Sign of 0 or more and stays
  // -2 for a negative one.
  float result = b.Wave * b.Amplitude * static_cast<float>(b.Direction);
  if (!b.KeepSign)
    result = b.Sign >= 0 ? std::fabs(result) * b.Direction : -std::fabs(result) * b.Direction;
  return result;
}
