// Lamps, buttons and controls: the play, risk, start and bet buttons, the nudge controls,
// the jackpot and coin-slot lamps, the lamp field, the gold lamps, the risk-row lamps and
// the risk ladder, each drawn with its atlas cell and picked where it is a control. Every
// blink follows FrameTick directly.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/u_MainGame.h"
#include "game/u_MainGame_lamps.h"
#include "game/u_MainGame_play.h"
#include "shell/u_Variables.h"

namespace {

constexpr float P = 1.0f / 512;  // one texel of a 512 atlas

// Sound slot of a button click.
constexpr int kHoldSound = 15;

// Reads the current button state, not a latched click; DrawButtons pairs it with MouseWasDown to
// find a new press.
bool MouseDownNow() { return play::ButtonHeld(0) || play::ButtonHeld(1); }

// Draws a model at a plain translation and tests the mouse ray against it.
bool DrawAndHit(TKXModel* Model, float X, float Y, float Z, bool AlphaBlend = false) {
  DrawModelAt(Model, X, Y, Z, AlphaBlend);
  return ModelHit(Model);
}

bool ButtonAt(int place, TKXModel* Model) {
  return DrawAndHit(Model, Machine.ButtonX[place], Machine.ButtonY[place], Machine.ButtonZ);
}

// The square button cell (0.1875, 0.1875; ou, 415/512) of the light atlas.
void ButtonCell(float ou) { SetAtlasCell(0.1875f, 0.1875f, ou, 415 * P); }

// A ladder lamp's row in its half and its lit, unlit and trail columns.
struct LadderLamp {
  int row;
  float lit, unlit, trail;
};

// H is the number of lamps in the first half. The second half starts again at row 0 with its own
// columns: with H = 10, lamp 13 lies in row 3.
LadderLamp LadderColumns(int i, int H) {
  const float* A = Machine.RiskLampAtlas;
  if (i < H) return {i, A[2], A[3], 4 * A[5]};
  return {i - H, A[5], A[6], 5 * A[5]};
}

void DrawLadderLamp(int i, int row, float column) {
  const float* A = Machine.RiskLampAtlas;
  // A[2] does double duty: it is the lit column of the first half and also the top of row 0 for
  // both halves.
  SetAtlasCell(A[0], A[1], column, A[2] + static_cast<float>(row) * A[4]);
  DrawModelAt(MachineModels.ZRisiko, Machine.LadderLampX[i], Machine.LadderLampY[i], Machine.LadderLampZ[i],
              Machine.RiskLightsAlphaVariant != 0);
}

// The ladder methods take both the loop bound and the half size from this capped count: 30 lamps
// are treated as 24 with halves of 12.
int LadderCount() { return std::min<int>(Machine.LadderLampCount, 24); }

}  // namespace

// The period is one half of the blink: 200 gives 200 ms on and 200 ms off. It must not be 0. Since
// the phase comes from FrameTick alone, lamps with equal periods blink in step.
bool BlinkPhaseEven(uint32_t PeriodMs) { return (FrameTick / PeriodMs) % 2 == 0; }

// Draws the buttons and records in the hover flags what the mouse is on. It also changes state: a
// new press on a button toggles its hold, so the drawing has to run for holds to work.
void TMainGame::DrawButtons() {
  TMachineState& m = Machine;
  uint8_t* h = m.HoverFlags;
  uint8_t* hold = h + 19;
  const int count = std::min<int>(m.ButtonCount, 5);
  // With the all-clear rule an unheld button blinks unless it is the last one unheld.
  uint8_t offer = 0;
  if (m.HoldsAllClearRule) {
    int unheld = 0;
    for (int i = 0; i < count; ++i) unheld += hold[i] == 0;
    // With three buttons and two held, unheld is 1 and the last one does not blink, as holding it
    // too would clear all three. Without the rule offer stays 0 and unheld buttons do not blink.
    offer = unheld != 1;
  }
  const bool blink = BlinkPhaseEven(200);
  // After a change of bet the holds are not shown, unless the machine keeps them across bets.
  const bool betKept = m.PrevBetLevel == m.BetLevel || m.HoldKeepOnBetChange;
  for (int i = 0; i < count; ++i) {
    // A place at about 0, 0 has no button, so it is neither drawn nor picked.
    if (std::fabs(m.ButtonX[i]) <= 0.01f && std::fabs(m.ButtonY[i]) <= 0.01f) continue;
    h[i] = 0;
    const bool lit = m.GameState == 105 ||
                     (betKept && (hold[i] || (m.HoldOffered && blink && offer && m.GameState < 30)));
    ButtonCell((lit ? 100 : 1) * P);
    if (!ButtonAt(i, MachineModels.Taster)) continue;
    h[i] = 1;
    // MouseWasDown is the state of the previous frame, so a button kept down toggles the hold once
    // and not in each frame.
    if (!MouseWasDown && m.GameState < 10 && m.HoldOffered && MouseDownNow()) {
      hold[i] ^= 1;
      play::PlaySlot(kHoldSound);
    }
  }
  // Holding every button releases all of them. The count is tested because all_of is true for an
  // empty range.
  if (m.HoldsAllClearRule && count > 0 && std::all_of(hold, hold + count, [](uint8_t v) { return v != 0; }))
    std::fill(hold, hold + count, uint8_t{0});

  if (m.HasRiskLadder) {
    const int pos = m.RiskPos;
    if (!m.TwoRiskButtons) {
      const bool lit = m.RiskButtonsInverted ? pos > 0 : pos != 0;
      ButtonCell((lit ? 298 : 199) * P);
      h[5] = ButtonAt(5, MachineModels.Risiko);
    } else {
      const int H = m.LadderLampCount / 2;
      // A negative position is a running risk, and its size tells the half of the ladder: with 20
      // lamps, -4 lights the first button and -13 the second.
      ButtonCell((pos < 0 && std::abs(pos) <= H ? 298 : 199) * P);
      h[5] = ButtonAt(5, MachineModels.Risiko);
      ButtonCell((pos < 0 && std::abs(pos) > H ? 298 : 199) * P);
      h[6] = ButtonAt(6, MachineModels.Risiko);
    }
  }
  if (m.HasStartButton) {
    const bool lit = m.GameState == 5 && m.Credit >= m.BetPerGame;
    SetAtlasCell(0.1864063f, 0.1864063f, lit ? 0.1958594f : 0.0025f, 0.06304688f);
    h[7] = ButtonAt(7, MachineModels.Risiko);
  }
  if (m.HasDigitDisplay) {
    const bool lit = m.GameState == 5 && m.Credit > 0;
    SetAtlasCell(0.1864063f, 0.1864063f, lit ? 0.1958594f : 0.0025f, 0.2564063f);
    m.PlayCoinHovered = ButtonAt(8, MachineModels.Risiko);
  }
}

void TMainGame::DrawButtonsClassic() {
  TMachineState& m = Machine;
  uint8_t* h = m.HoverFlags;
  const uint8_t* L = m.ButtonLit;
  TKXModel* taster = MachineModels.Taster;
  auto first = [](bool lit) { SetAtlasCell(118 * P, 78 * P, 1 * P, (lit ? 81 : 1) * P); };
  auto second = [](bool lit) { SetAtlasCell(118 * P, 78 * P, 1 * P, (lit ? 241 : 161) * P); };
  // The first button of two or three shows the automatic stop while it is on.
  auto firstOrAutoStop = [&] {
    // A lit stop button takes precedence over the automatic-stop picture.
    if (L[0]) first(true);
    else if (m.AutoStopOn) SetAtlasCell(0.166875f, 0.1629688f, 0.65875f, 0.643125f);
    else first(false);
    h[0] = ButtonAt(0, taster);
  };
  switch (m.ButtonCount) {
    case 1:
      // One button stands for three. Its hover is handed to whichever of the three is lit, so
      // StopRequested, which wants lit and hovered under the same index, works unchanged.
      h[0] = h[1] = h[2] = 0;
      first(L[0] || L[1] || L[2]);
      if (ButtonAt(0, taster))
        for (int i = 0; i < 3; ++i)
          if (L[i]) h[i] = 1;
      break;
    case 2:
      firstOrAutoStop();
      second(L[1] || L[2]);
      // The second button stands for stops 1 and 2 together.
      h[1] = h[2] = ButtonAt(1, taster);
      break;
    case 3:
      firstOrAutoStop();
      second(L[1]);
      h[1] = ButtonAt(1, taster);
      second(L[2]);
      h[2] = ButtonAt(2, taster);
      break;
    default:
      break;
  }
  if (m.HasRiskLadder) {
    const int pos = m.RiskPos;
    const bool active = m.RiskButtonsInverted ? pos < 0 : pos != 0;
    // Lit goes first; the automatic-risk picture shows only while the button would otherwise be
    // dark.
    auto riskCell = [&](bool lit) { ButtonCell(lit ? 100 * P : m.AutoRiskOn ? 0.77539f : 1 * P); };
    if (!m.TwoRiskButtons) {
      riskCell(active);
      h[5] = ButtonAt(5, MachineModels.Risiko);
    } else {
      const int H = m.LadderLampCount / 2;
      const bool running = active && m.GameState == 105;
      riskCell(running && std::abs(pos) <= H);
      h[5] = ButtonAt(5, MachineModels.Risiko);
      riskCell(running && std::abs(pos) > H);
      h[6] = ButtonAt(6, MachineModels.Risiko);
    }
  }
  if (m.HasExtraButton) {
    // Brought to the scale of the special limits by whole-number division, so 12999 counts as 12.
    const int32_t value = m.RiskValue / 1000;
    if (m.ExtraButtonArmed && m.ExtraButtonMode == 1 && m.GameState == 105 && m.SpecialValueMin <= value &&
        value <= m.SpecialValueMax) {
      SetAtlasCell(0.166875f, 0.1629688f, 0.830625f, 0.643125f);
    } else {
      // In state 102 this button is lit exactly when StopRequested accepts it as the stop button,
      // so the two conditions must change together.
      const bool lit = (m.GameState == 102 && !m.StopHotspotAlt) || m.GameState == 107;
      ButtonCell((lit ? 298 : 199) * P);
    }
    h[7] = ButtonAt(7, MachineModels.Risiko);
  }
}

void TMainGame::DrawNudgeControls() {
  TNudgeState& n = Nudge;
  uint8_t* h = Machine.HoverFlags;
  const bool blink = BlinkPhaseEven(200) && n.NudgesLeft > 0 && n.Nudging;
  // Where a win ends the nudging by itself there is no end button, and its hover flag is not
  // written.
  if (!n.AutoEndOnWin) {
    SetAtlasCell(0.1875f, 0.1875f, 230 * P, (blink ? 100 : 1) * P);
    h[8] = DrawAndHit(MachineModels.EndNudge, n.ButtonPosX[0], n.ButtonPosY[0], n.ButtonPosZ[0]);
  }
  // State 44 shows the running counter, other states the nudges left. A value of 3 lights lamps 1
  // to 3; place 0 of the positions belongs to the end button.
  const int shown = Machine.GameState == 44 ? n.Counter : n.NudgesLeft;
  for (int k = 1; k <= std::min<int>(n.MaxNudges, 15); ++k) {
    SetAtlasCell(0.08289062f, 0.08289062f, 0.8950781f, k <= shown ? 0.09039062f : 0.0025f);
    DrawModelAt(MachineModels.SmallParts[2], n.ButtonPosX[k], n.ButtonPosY[k], n.ButtonPosZ[k], false);
  }
  for (int r = 0; r < std::min<int>(Machine.ReelCount, 5); ++r) {
    SetAtlasCell(0.1864063f, 0.1864063f, 0.4497656f, blink ? 0.8110938f : 0.6196875f);
    // An offset within 0.1 of zero means that this reel has no such control; its hover flag is
    // then left untouched.
    if (std::fabs(n.NudgeUpPosX[r]) > 0.1f)
      h[9 + r] = DrawAndHit(MachineModels.SmallParts[0], n.NudgeUpPosX[r], n.NudgeUpPosY[r], n.NudgeUpPosZ[r]);
    if (std::fabs(n.NudgeDownPosX[r]) > 0.1f)
      h[14 + r] =
          DrawAndHit(MachineModels.SmallParts[1], n.NudgeDownPosX[r], n.NudgeDownPosY[r], n.NudgeDownPosZ[r]);
  }
}

void TMainGame::DrawJackpotLamp() {
  const bool blink = BlinkPhaseEven(150);
  float ov = 0.2446875f;
  // A hit jackpot goes before a new money hiscore. In the dark half of the blink both conditions
  // fail and the resting cell is used.
  if (Machine.JackpotHit && blink) ov = 0.3775f;
  else if (NewMoneyHiscore && Machine.Balance >= MoneyHiscore && blink) ov = 0.3110938f;
  SetAtlasCell(0.08289062f, 0.06140625f, 0.8950781f, ov);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  DrawModel(MachineModels.Jackpot, id, false);
}

void TMainGame::DrawCoinSlotLamp() {
  const TMachineState& m = Machine;
  float ou = 925.0f / 1024;
  if (m.GameOver) {
    ou = 988.0f / 1024;
  } else if (!m.CoinsAccepted) {
    ou = 946.0f / 1024;
  } else if (!CompetitionMode && !FKeyWasDown) {
    // Coins go in as part of drawing this lamp, and only while it shows the ready cell. Dropping
    // the draw call would also drop this way of inserting coins. Competitions take no coins here,
    // and a held F key does not repeat.
    InsertCoinFixed();
  }
  SetAtlasCell(19.0f / 1024, 19.0f / 1024, ou, 1.0f / 1024);
  const TPositionPair& p = m.CoinLampPos;
  DrawModelAt(MachineModels.MunzaEin, p.X[0], p.Y[0], p.Z[0], true);
  // The second lamp is optional; a z within 1 of zero means that there is none.
  if (std::fabs(p.Z[1]) > 1) DrawModelAt(MachineModels.MunzaEin, p.X[1], p.Y[1], p.Z[1], true);
}

void TMainGame::DrawLampField() {
  const TMachineState& m = Machine;
  const int count = std::min<int>(m.LampFieldCount, 40);
  // More than 21 lamps, three rows of seven, need the atlas part with half-width cells.
  const bool narrow = count > 21;
  for (int i = 0; i < count; ++i) {
    // Seven cells to a row: lamp 16 is column 2 in row 2, so its wide unlit cell starts at texel
    // 230, 109 and the lit one at 230, 272.
    const int c = i % 7, w = i / 7;
    const bool lit = m.SpecialLamps[i] != 0;
    if (narrow)
      SetAtlasCell(27 * P, 52 * P, (122 + 27 * c) * P, ((lit ? 165 : 2) + 54 * w) * P);
    else
      SetAtlasCell(54 * P, 54 * P, (122 + 54 * c) * P, ((lit ? 164 : 1) + 54 * w) * P);
    // There are three small meshes; a larger index yields null and does not read past them.
    TKXModel* mesh = m.LampFieldMesh[i] < 3 ? MachineModels.SmallParts[m.LampFieldMesh[i]] : nullptr;
    DrawModelAt(mesh, m.LampFieldX[i], m.LampFieldY[i], m.LampFieldZ, m.LightsAlphaVariant != 0);
  }
}

void TMainGame::DrawGoldLamps() {
  const TMachineState& m = Machine;
  if (!m.HasSpecialGames) return;
  for (int k = 0; k < 12; ++k) {
    // Lamp 0 is drawn whatever the count says; lamp k needs a count of at least k + 1.
    if (k > 0 && m.LampCount < k + 1) continue;
    const bool lit = m.LampState[k] != 0;
    if (k < 9) {
      // The first nine lamps have one row each, 56 texels apart, with separate lit and unlit
      // columns: lamp 3 starts at row 169. The last three share a single column.
      SetAtlasCell(54 * P, 54 * P, (lit ? 305 : 417) * P, static_cast<float>(1 + 56 * k) * P);
    } else {
      const int v = 1 + 112 * (k - 9);  // 1, 113, 225 lit; 56 further unlit
      SetAtlasCell(54 * P, 54 * P, 361 * P, static_cast<float>(lit ? v : v + 56) * P);
    }
    DrawModelAt(MachineModels.Coin, m.GoldLampX[k], m.GoldLampY[k], m.GoldLampZ, m.RiskLightsAlphaVariant != 0);
  }
}

void TMainGame::DrawRiskRowLamps() {
  const TMachineState& m = Machine;
  const float* B = m.RiskRowAtlas;
  const int S = m.RiskRowSplit;
  const uint8_t gs = m.GameState;
  // While one of these five states runs, the full lighting is suspended so that the single lamp at
  // ChasePos can be seen.
  const bool allLit = m.AllRiskRowLampsLit && gs != 101 && gs != 102 && gs != 103 && gs != 104 && gs != 107;
  for (int i = 0; i < std::min<int>(m.ChaseFieldCount, 14); ++i) {
    const bool lit = i == m.ChasePos || allLit;
    const bool firstBlock = i < S;
    // The second block counts its rows from 0 again: with a split at 7, lamp 9 uses row 2. Both
    // blocks share the same top edge.
    const int r = firstBlock ? i : i - S;
    const float ou = firstBlock ? (lit ? B[2] : B[3]) : (lit ? B[5] : B[6]);
    SetAtlasCell(B[0], B[1], ou, B[2] + static_cast<float>(r) * B[4]);
    DrawModelAt(MachineModels.PlayCoin, m.ChaseFieldX[i], m.ChaseFieldY[i], m.RiskRowZ, m.RiskRowAlphaVariant != 0);
  }
}

void TMainGame::DrawRiskLadder() {
  const TMachineState& m = Machine;
  if (m.GameState == 251) return DrawLadderCountdown();
  if (m.GameState == 150) return DrawLadderChaser();
  const int N = LadderCount(), H = N / 2, n = std::abs(static_cast<int>(m.RiskPos));
  const uint8_t gs = m.GameState;
  const bool riskRunning = gs == 104 || gs == 105 || gs == 106;
  // The rung of the won amount: the highest lamp whose ladder value is the win.
  int wonRung = -1;
  // The ladder is held at ten times the scale of LastWin, so a win of 240 matches the rung 2400.
  // There is no break, hence the last match wins.
  if (gs == 110 && m.RiskValue == 0 && m.LastWin > 0)
    for (int i = 0; i < N; ++i)
      if (m.RiskLadder[i] == m.LastWin * 10) wonRung = i;
  const bool kind3 = Extra.Kind == 3 && Extra.FeatureMode == 4;
  for (int i = 0; i < N; ++i) {
    const bool second = i >= H;
    const LadderLamp c = LadderColumns(i, H);
    const bool below = m.RiskValue > 0 && m.RiskLadder[i] < m.RiskValue && m.RiskLadderOption && gs == 105;
    // The trail marks rungs already passed in the half being climbed. With H = 10 and n = 15 the
    // current lamp is 13, and the trail can cover 11 to 13, provided their values lie below
    // RiskValue. The first rung of a half never belongs to it.
    const bool trail = below && (second ? i > H && n - 2 > H && n >= i + 2 : i > 0 && n - 2 < H);
    bool lit = false;
    if (!trail) {
      const bool inRisk = gs == 104 || gs == 105 || (gs == 106 && i != 0 && i != H) || gs == 125;
      const bool x = m.RiskValue > 0 && m.RiskPos == i + 1 && m.RiskBlinkCount > 0;
      // On a ladder that starts at 0, a running risk also lights the bottom rung of its half: n =
      // 15 with H = 10 lights lamp 10.
      const bool y = m.RiskLadder[0] == 0 && m.RiskPos < 0 && (second ? n > H && i == H : n <= H && i == 0);
      // The position is two ahead of the lamp index, so n = 15 stands for lamp 13.
      const bool z = n == i + 2 && riskRunning;
      lit = (inRisk && (x || y || z)) || i == wonRung || (gs == 151 && n == i + 2) ||
            (kind3 && (gs == 105 || gs == 106 || gs == 128) && i == Extra.StoredLadderIndex) ||
            (second && kind3 && Extra.BookingPhase > 0 && n == i + 2 && gs == 128);
    }
    DrawLadderLamp(i, c.row, trail ? c.trail : lit ? c.lit : c.unlit);
  }
}

void TMainGame::DrawLadderCountdown() {
  const TMachineState& m = Machine;
  const int N = LadderCount(), H = N / 2;
  const int64_t D = m.EndWaits[1];
  // Widened to signed before subtracting; with unsigned ticks a passed deadline would appear as a
  // huge remaining time.
  const int64_t left = static_cast<int64_t>(m.StateTimer) - static_cast<int64_t>(FrameTick);
  // A deadline already passed (or no wait at all) shows the full band.
  int64_t fill = 2 * N;
  if (D > 0 && left > 0) {
    // The remaining time is capped at the full wait, so fill starts at 0 and does not go negative.
    // With N = 20, a wait of 2000 and 1800 left, share is 36 and fill is 4.
    const double share = 2.0 * N * static_cast<double>(std::min(left, D)) / static_cast<double>(D);
    fill = 2 * N - static_cast<int64_t>(std::nearbyint(share));
  }
  for (int i = 0; i < N; ++i) {
    const LadderLamp c = LadderColumns(i, H);
    // The band is H + 6 rows high and climbs with fill. With H = 10, fill 4 lights rows 0 to 4,
    // fill 10 lights the whole half, and fill 20 leaves only rows 5 to 9.
    const bool lit = fill - H - 5 <= c.row && c.row <= fill;
    DrawLadderLamp(i, c.row, lit ? c.lit : c.unlit);
  }
}

void TMainGame::DrawLadderChaser() {
  const int N = LadderCount(), H = N / 2;
  static const int kStart[5] = {1, 11, 5, 15, 5};
  // A mode beyond the table falls back to the start lamp of mode 0.
  const int mode = Extra.FeatureMode <= 4 ? Extra.FeatureMode : 0;
  const int s = kStart[mode];
  // The head moves one lamp per 100 ms over five lamps and starts again after 500 ms. With s = 11
  // and a tick of 1230, p is 13, with 11 and 12 as its trail.
  const int p = s + static_cast<int>((FrameTick / 100) % 5);
  auto column = [&](int judged, const LadderLamp& c) {
    // The head is tested first because it also lies within the trail range.
    if (judged == p) return c.lit;
    return s <= judged && judged <= p ? c.trail : c.unlit;
  };
  if (mode == 4) {
    // Both ladders at once: lamp i and lamp i + 10, each judged by i.
    const float* A = Machine.RiskLampAtlas;
    // With a start of 5 and 20 lamps, lamps 5 to 9 and 15 to 19 run in parallel.
    for (int i = 0; i < H; ++i) {
      const LadderLamp first{i, A[2], A[3], 4 * A[5]};
      DrawLadderLamp(i, first.row, column(i, first));
      if (i + 10 >= N) continue;
      const LadderLamp other{i + 10 - H, A[5], A[6], 5 * A[5]};
      DrawLadderLamp(i + 10, other.row, column(i, other));
    }
    return;
  }
  for (int i = 0; i < N; ++i) {
    const LadderLamp c = LadderColumns(i, H);
    DrawLadderLamp(i, c.row, column(i, c));
  }
}
