// Credit and counter displays: digit panels, rollers, drum and the classic counter, which
// move the shown credit and special games toward their targets and draw them.
#include <algorithm>
#include <numbers>

#include "framework/u_helperfunctions.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_money.h"
#include "shell/u_Variables.h"

using money::Play;

namespace {

constexpr int kSlotPayoutTick = 10, kSlotCountTick = 11;
constexpr float kDeg = static_cast<float>(std::numbers::pi / 180);
constexpr float kAtlas = 1.0f / 512;

// The face a digit window or roller shows: the nearest of the faces it has.
int Face(int Digit, int Last = 9) { return std::clamp(Digit, 0, Last); }

// One digit window of the digit atlas at (X, Y, Z) on a digit mesh.
void DrawDigit(TKXModel* Mesh, int Digit, float X, float Y, float Z) {
  SetAtlasCell(33 * kAtlas, 47 * kAtlas, static_cast<float>(Face(Digit)) * 0.0625f + 5 * kAtlas, 329 * kAtlas);
  D3DXMATRIX m;
  BuildWorldMatrix(m, X, Y, Z, 0, 0, 0);
  DrawModel(Mesh, m, false);
}

// A roller turned about X by AngleX degrees, with its atlas cell in 1/512 units.
void DrawRoller(TKXModel* Mesh, float X, float Y, float Z, float AngleX, float su, float sv, float ou, float ov,
                float AngleZ = 0) {
  SetAtlasCell(su * kAtlas, sv * kAtlas, ou * kAtlas, ov * kAtlas);
  D3DXMATRIX m;
  BuildWorldMatrix(m, X, Y, Z, AngleX * kDeg, 0, AngleZ);
  DrawModel(Mesh, m, false);
}

// The roll of a step in progress, in degrees: from 0 to -36 over the 105 ms of the roll,
// turned the other way when counting up.
float RollOffset(uint32_t RollEnd, bool Down) {
  const float rem = static_cast<float>(RollEnd - FrameTick);
  const float off = rem * 100 / 105 * 36 / 100 - 36;
  return Down ? off : -off;
}

// A roller's next digit: down -1 (0 wraps to Last), up +1 (Last wraps to 0).
int StepDigit(int Digit, bool Down, int Last) {
  if (Down) return Digit == 0 ? Last : Digit - 1;
  return Digit == Last ? 0 : Digit + 1;
}

// A row of rollers (highest first) counting toward the target digits. The carry rule: a
// roller not at its wrap digit (0 down, 9 up) that still has to move holds the rollers
// above it at their digits, so a higher roller turns only with the wrap below it.
template <int N>
void CarryTargets(const int (&Cur)[N], int (&Target)[N], bool Down) {
  const int wrap = Down ? 0 : 9;
  for (int i = N - 1; i > 0; --i)
    if (Cur[i] != wrap && Cur[i] != Target[i])
      for (int j = 0; j < i; ++j) Target[j] = Cur[j];
}

// The three digits of a credit on rollers: tens and units of whole units, tenths.
void RollerDigits(int32_t c, int (&d)[3]) {
  d[0] = (c / 100) / 10;
  d[1] = (c / 100) % 10;
  d[2] = (c % 100) / 10;
}

// The five digits of a credit in digit windows: hundreds, tens, ones, cent tens, cent ones.
void CounterDigits(int32_t c, int (&d)[5]) {
  d[0] = c / 10000;
  d[1] = (c / 1000) % 10;
  d[2] = (c / 100) % 10;
  d[3] = (c / 10) % 10;
  d[4] = c % 10;
}

// One step of the classic counter paying out: 5.00 while far above the target, then 1.00,
// and below 1.00 above it the cent tens fall one per step.
void PayoutStep(int (&d)[5], const int (&t)[5], int32_t Credit, int32_t Target) {
  bool borrow = false;
  if (Credit > Target + 1500) {
    borrow = d[2] < 5;
    d[2] = borrow ? d[2] + 5 : d[2] - 5;
  } else if (Credit >= Target + 100) {
    borrow = d[2] == 0;
    d[2] = borrow ? 9 : d[2] - 1;
  } else {
    d[4] = t[4];
    d[3] = d[3] == 0 ? 9 : d[3] - 1;
  }
  if (!borrow) return;
  if (d[1] == 0) {
    d[1] = 9;
    if (d[0] > 0) --d[0];
  } else {
    --d[1];
  }
}

// One step of the classic counter counting up: the cents first, then each window from the
// lowest that differs, with carries.
void CountUpStep(int (&d)[5], const int (&t)[5]) {
  if (d[4] != t[4]) {
    d[4] = t[4];
    return;
  }
  int i = 3;
  while (i > 0 && d[i] == t[i]) --i;
  if (i == 0 && d[0] == t[0]) return;
  // Window i rises; a 9 becomes 0 and carries into the window above (the hundreds only rise).
  for (int k = i; k >= 0; --k) {
    if (k == 0 || d[k] != 9) {
      ++d[k];
      return;
    }
    d[k] = 0;
  }
}

}  // namespace

void TMainGame::DrawCreditRollers() {
  TMachineState& m = Machine;
  const int32_t c = m.Credit, t = m.CreditTarget;
  const bool down = c > t;
  int cur[3], target[3];
  RollerDigits(c, cur);
  RollerDigits(t, target);
  CarryTargets(cur, target, down);
  if (c != t && FrameTick >= m.CreditStepDue) {
    m.CreditStepDue = FrameTick + 270;
    m.CreditRollEnd = FrameTick + 105;
    Play(kSlotCountTick);
    if (m.GameOver && t == 0) Play(kSlotPayoutTick);
    m.CreditStepPending = 1;
  }
  float offset[3] = {0, 0, 0};
  if (FrameTick < m.CreditRollEnd) {
    for (int i = 0; i < 3; ++i)
      if (cur[i] != target[i]) offset[i] = RollOffset(m.CreditRollEnd, down);
  } else if (m.CreditStepPending) {
    bool moved = false;
    for (int i = 0; i < 3; ++i)
      if (cur[i] != target[i]) cur[i] = StepDigit(cur[i], down, 9), moved = true;
    // The rollers show no cent digit: when they stand at the target's digits, the cents
    // are taken as they are, so the shown credit reaches any target.
    m.Credit = moved ? cur[0] * 1000 + cur[1] * 100 + cur[2] * 10 : t;
    m.CreditStepPending = 0;
  }
  const float z = m.DigitRowZ[0];
  DrawRoller(MachineModels.Walze, m.DigitX[0], m.DigitY[0], z, Face(cur[0]) * 36.0f - 72 + offset[0], 460, 49, 47, 328);
  for (int i = 1; i < 3; ++i)
    DrawRoller(MachineModels.Walze, m.DigitX[i], m.DigitY[i], z, Face(cur[i]) * 36.0f - 72 + offset[i], 460, 34, 47,
               379);
}

void TMainGame::DrawSpecialGameDrum() {
  TMachineState& m = Machine;
  if (m.SpecialGames != m.SpecialGamesTarget && FrameTick >= m.SpecialStepDue) {
    m.SpecialStepDue = FrameTick + 190;
    Play(kSlotCountTick);
    m.SpecialStepPending = 1;
    m.SpecialGames = static_cast<uint16_t>(m.SpecialGames + (m.SpecialGames < m.SpecialGamesTarget ? 1 : -1));
    UpdateSpecialGameLamps(false);
  }
  DrawRoller(MachineModels.Walze, m.DigitX[3], m.DigitY[3], m.DigitRowZ[1], -static_cast<float>(m.SpecialGames) * 3.6f,
             506, 67, 0, 416, 4.712389f);
}

void TMainGame::DrawSpecialGameRollers() {
  TMachineState& m = Machine;
  const int s = m.SpecialGames, t = m.SpecialGamesTarget;
  const bool down = s > t;
  int cur[2] = {s / 10, s % 10}, target[2] = {t / 10, t % 10};
  CarryTargets(cur, target, down);
  if (s != t && FrameTick >= m.SpecialStepDue) {
    m.SpecialStepDue = FrameTick + 270;
    m.SpecialRollEnd = FrameTick + 105;
    if (m.Credit == m.CreditTarget) Play(kSlotCountTick);
    m.SpecialStepPending = 1;
  }
  float offset[2] = {0, 0};
  if (FrameTick < m.SpecialRollEnd) {
    for (int i = 0; i < 2; ++i)
      if (cur[i] != target[i]) offset[i] = RollOffset(m.SpecialRollEnd, down);
  } else if (m.SpecialStepPending) {
    for (int i = 0; i < 2; ++i)
      if (cur[i] != target[i]) cur[i] = StepDigit(cur[i], down, i == 0 ? 10 : 9);
    m.SpecialGames = static_cast<uint16_t>(cur[0] * 10 + cur[1]);
    m.SpecialStepPending = 0;
  }
  const float z = m.DigitRowZ[1];
  DrawRoller(MachineModels.Walze, m.DigitX[3], m.DigitY[3], z, Face(cur[1]) * 36.0f - 72 + offset[1], 460, 34, 47, 379);
  const float tens = static_cast<float>(Face(cur[0], 10));
  DrawRoller(HasBigRollerMesh ? MachineModels.Jackpot : MachineModels.Walze, m.DigitX[4], m.DigitY[4],
             HasBigRollerMesh ? z + 2.0f : z, tens * 360 / 11 + tens / 3 - 74 + offset[0], 502, 34, 5, 379);
}

void TMainGame::DrawCreditDisplay() {
  TMachineState& m = Machine;
  if (m.Credit != m.CreditTarget && FrameTick >= m.CreditStepDue) {
    m.CreditStepDue = FrameTick + (m.GameOver ? 150 : 80);
    if (m.GameOver) {
      Play(kSlotPayoutTick);
      ++m.TrayCount;
    }
    if (m.Credit > m.CreditTarget) {
      const int32_t d = m.Credit - m.CreditTarget;
      if (d > 10000) m.Credit -= 10000;
      else if (d >= 1000) m.Credit -= 1000;
      else if (d >= 100) m.Credit -= 100;
      else if (d >= 10) m.Credit -= 10;
      else m.Credit = m.CreditTarget;
    } else {
      const int32_t d = m.CreditTarget - m.Credit;
      if (d >= 10000) m.Credit += 10000;
      else if (d >= 1000) m.Credit += 1000;
      else if (d >= 100) m.Credit += 100;
      else if (d >= 10) m.Credit += 10;
      else m.Credit = m.CreditTarget;
    }
  }
  const int32_t units = m.Credit / 100, cents = m.Credit % 100;
  const float z = m.DigitRowZ[0];
  DrawDigit(MachineModels.ELPF, cents % 10, m.DigitX[0], m.DigitY[0], z);
  DrawDigit(MachineModels.ELPF, cents / 10, m.DigitX[1], m.DigitY[1], z);
  DrawDigit(MachineModels.ElDM, units % 10, m.DigitX[2], m.DigitY[2], z);
  DrawDigit(MachineModels.ElDM, (units / 10) % 10, m.DigitX[3], m.DigitY[3], z);
  DrawDigit(MachineModels.ElDM, units / 100, m.DigitX[4], m.DigitY[4], z);
}

void TMainGame::DrawStakeDigits() {
  const TMachineState& m = Machine;
  const int32_t U = m.BetPerGame / 100, r = m.BetPerGame % 100;
  const float z = m.DigitRowZ[1], dx = m.DigitX[5], dy = m.DigitY[5];
  if (m.StakeDigitsLow) {
    DrawDigit(MachineModels.ELPF, r % 10, m.DigitX[0] + dx, m.DigitY[0] + dy, z);
    DrawDigit(MachineModels.ELPF, r / 10, m.DigitX[1] + dx, m.DigitY[1] + dy, z);
  }
  if (m.StakeDigitsHigh) DrawDigit(MachineModels.ElDM, U % 10, m.DigitX[2] + dx, m.DigitY[2] + dy, z);
}

void TMainGame::DrawCounterDigits() {
  const TMachineState& m = Machine;
  int32_t v = m.JackpotPot;
  const float z = m.DigitRowZ[2], dx = m.DigitX[6], dy = m.DigitY[6];
  for (int i = 1; i <= m.JackpotDigits; ++i) {
    const int digit = v % 10;
    v /= 10;
    if (i <= 2)
      DrawDigit(MachineModels.ELPF, digit, m.DigitX[i - 1] + dx, m.DigitY[i - 1] + dy, z);
    else
      DrawDigit(MachineModels.ElDM, digit, static_cast<float>(i - 3) * (m.DigitX[2] - m.DigitX[1]) + m.DigitX[2] + dx,
                m.DigitY[2] + dy, z);
  }
}

void TMainGame::DrawCreditCounters() {
  TMachineState& m = Machine;
  if (m.CreditTarget < 0) m.CreditTarget = 0;
  int d[5], t[5];
  CounterDigits(m.Credit, d);
  CounterDigits(m.CreditTarget, t);
  const bool up = m.CreditTarget > m.Credit;
  const uint32_t delay = up ? m.CounterDelayUp : m.GameOver ? 240 : m.CounterDelayDown;
  if (m.Credit != m.CreditTarget && FrameTick >= m.CreditStepDue) {
    if (m.GameOver) Play(kSlotPayoutTick);
    m.CreditStepPending = 1;
    m.CreditStepDue = FrameTick + delay;
    if (delay == 0) {
      std::copy(std::begin(t), std::end(t), std::begin(d));
    } else if (up) {
      CountUpStep(d, t);
    } else if (m.GameOver) {
      PayoutStep(d, t, m.Credit, m.CreditTarget);
    } else if (d[4] != t[4]) {
      d[4] = t[4];
    } else if (d[3] == 0) {
      d[3] = 9;
      d[0] = t[0], d[1] = t[1], d[2] = t[2];
    } else {
      --d[3];
    }
    m.Credit = d[0] * 10000 + d[1] * 1000 + d[2] * 100 + d[3] * 10 + d[4];
    Play(kSlotCountTick);
  }

  if (FrameTick >= m.SpecialStepDue) {
    if (m.SpecialGames < m.SpecialGamesTarget) {
      ++m.SpecialGames;
      if (m.SpecialGames == m.SpecialGamesTarget) Play(kSlotCountTick);
    } else if (m.SpecialGames > m.SpecialGamesTarget) {
      --m.SpecialGames;
    }
    if (Extra.Kind == 3 && m.SpecialGames == 0 && !Extra.Counters.empty()) Extra.Counters[0] = 0;
    if (m.SpecialGames != m.SpecialGamesTarget) {
      m.SpecialStepDue = FrameTick + 50;
      Play(kSlotCountTick);
    }
  }

  const float z = m.DigitRowZ[0];
  DrawDigit(MachineModels.ELPF, d[4], m.DigitX[0], m.DigitY[0], z);
  DrawDigit(MachineModels.ELPF, d[3], m.DigitX[1], m.DigitY[1], z);
  DrawDigit(MachineModels.ElDM, d[2], m.DigitX[2], m.DigitY[2], z);
  DrawDigit(MachineModels.ElDM, d[1], m.DigitX[3], m.DigitY[3], z);
  if (m.ThirdCounterDigit) DrawDigit(MachineModels.ElDM, d[0], m.ExtraDigitX, m.DigitY[3], z);
  const int s = m.SpecialGames;
  const float zs = m.DigitRowZ[1];
  DrawDigit(MachineModels.ElDM, s % 10, m.DigitX[4], m.DigitY[4], zs);
  DrawDigit(MachineModels.ElDM, (s / 10) % 10, m.DigitX[5], m.DigitY[5], zs);
  DrawDigit(MachineModels.ElDM, s / 100, m.DigitX[6], m.DigitY[6], zs);
}
