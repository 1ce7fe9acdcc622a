// Extra parts: the machine-specific meshes of the money cabinets, drawn by their kind:
// 1 two blinking bonus lamps with their click sounds, 2 a two-digit feature counter with
// three lamps and a lamp on the risk-light atlas, 3 five indicator lamps beside the risk
// ladder and a sign that blinks while the round feature runs.
#include <cstddef>

#include "framework/kx_engine.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_lamps.h"
#include "game/u_MainGame_play.h"
#include "shell/u_Variables.h"

namespace {

// The bonus lamps' switching sounds.
constexpr int kLampOffSound = 21;
constexpr int kLampOnSound = 22;

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Draws an Extra mesh with its own (identity) model matrix.
void InPlace(int mesh, bool AlphaBlend) { DrawModel(Extra.Meshes[mesh], Identity(), AlphaBlend); }

void DrawBonusLamps() {
  TExtra& e = Extra;
  const TMachineState& m = Machine;
  if (m.SpecialGamesTarget == 0 || CurrentScreen != 50 || m.SpecialPhase) {
    e.FeatureMode = 0;
  } else if (BlinkPhaseEven(280)) {
    if (e.FeatureMode == 1) play::PlaySlot(kLampOffSound);
    e.FeatureMode = 0;
  } else {
    if (e.FeatureMode == 0) play::PlaySlot(kLampOnSound);
    e.FeatureMode = 1;
  }
  e.SecondLampOn = m.SpecialGamesTarget == 1 ? e.FeatureMode : 0;
  const bool alpha = e.AlphaVariant[0] != 0;
  Engine->SetTexture(0, Extra.Texture);
  SetAtlasCell(0.4149219f, 0.5848438f, e.FeatureMode == 1 ? 0.4224219f : 0.0025f, 0.0025f);
  InPlace(0, alpha);
  SetAtlasCell(0.495f, 0.245f, e.SecondLampOn ? 0.5025f : 0.0025f, 0.7525f);
  InPlace(1, alpha);
}

void DrawFeatureCounter() {
  const TExtra& e = Extra;
  if (e.Values.size() < 27 || e.Counters.size() < 3) return;
  const float* V = e.Values.data();
  const uint8_t* C = e.Counters.data();
  const TMachineState& m = Machine;
  const bool running = m.SpecialGames > 0;
  const bool alpha = e.AlphaVariant[0] != 0;
  Engine->SetTexture(0, Extra.Texture);
  // Two digit cells of the same mesh: columns 2 C0 and 2 C1 + 1 of the digit row.
  SetAtlasCell(V[2], V[3], running ? V[4] : V[4] + 2.0f * C[0] * V[6], V[5]);
  DrawModelAt(e.Meshes[0], V[0], 0, 0, alpha);
  SetAtlasCell(V[2], V[3], running ? V[4] + V[6] : V[4] + (2.0f * C[1] + 1) * V[6], V[5]);
  DrawModelAt(e.Meshes[0], V[1], 0, 0, alpha);
  Engine->SetWorldMatrix(Identity());
  // Meshes 1 and 3 blink in turn while special games run.
  const bool even = BlinkPhaseEven(500);
  SetAtlasCell(V[12], V[13], running && even ? V[14] : V[16], V[15]);
  InPlace(1, alpha);
  SetAtlasCell(V[17], V[18], V[19], running && !even ? V[20] : V[21]);
  InPlace(3, alpha);
  SetAtlasCell(V[7], V[8], V[9], C[2] != 0 || m.GameState == 107 ? V[10] : V[11]);
  InPlace(2, alpha);
  Engine->SetTexture(0, MachineTextures.RLichter);
  const bool target = (!m.SpecialPhase && m.SpecialGamesTarget == 5) || m.SpecialGamesTarget == 7;
  SetAtlasCell(V[22], V[23], V[24], target ? V[26] : V[25]);
  InPlace(4, true);
}

void DrawLadderIndicators() {
  const TExtra& e = Extra;
  if (e.Values.size() < 11) return;
  const float* V = e.Values.data();
  const TMachineState& m = Machine;
  const uint8_t gs = m.GameState;
  const bool spun = gs >= 100 && gs <= 105;
  const uint16_t t = m.SpecialGamesTarget;
  struct Lamp {
    int row;
    float x, y;
    bool on;
  } const lamps[5] = {
      {0, m.LadderLampX[0], V[0], (t == 13 || t == 17) && gs < 105},
      {3, V[1], V[2], spun && m.SymD == 98 && m.SymB == 91 && m.SymC == 97 && m.SymE != 98},
      {2, m.ChaseFieldX[3], V[4], spun && m.SymD == 98 && m.SymB == 91 && m.SymE == 98},
      {4, V[3], V[2], spun && m.SymD != 98 && m.SymA == 97 && m.SymB == 91 && m.SymE == 98},
      {1, m.ChaseFieldX[3], m.ChaseFieldY[0],
       gs >= 100 && gs <= 103 && m.SymD != 98 && m.SymA == 97 && m.SymB == 91 && m.SymC == 97 && m.SymE != 98},
  };
  Engine->SetTexture(0, Extra.Texture);
  const bool blink = BlinkPhaseEven(300);
  for (const Lamp& l : lamps) {
    SetAtlasCell(V[5], V[6], l.on && blink ? V[7] + V[9] : V[7], V[8] + static_cast<float>(l.row) * V[10]);
    DrawModelAt(MachineModels.ZRisiko, l.x, l.y, m.LadderLampZ[1], m.RiskLightsAlphaVariant != 0);
  }
  if (e.RoundFeatureFlag && BlinkPhaseEven(280)) {
    SetAtlasCell(1, 1, 0, 0);
    InPlace(0, true);
  }
}

}  // namespace

void TMainGame::DrawExtras() {
  if (!Engine) return;
  switch (Extra.Kind) {
    case 1: DrawBonusLamps(); break;
    case 2: DrawFeatureCounter(); break;
    case 3: DrawLadderIndicators(); break;
    default: break;
  }
}
