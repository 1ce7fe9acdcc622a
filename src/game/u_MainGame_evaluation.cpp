// Win evaluation: the symbols the stopped reels or discs show, their win codes by machine
// type, the lamps, lamp groups, special and bonus entries they earn, the win and the risk
// ladder entry of the disc machines.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/u_MainGame.h"
#include "game/u_MainGame_money.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Variables.h"

namespace {

constexpr uint8_t Joker = 91;
constexpr uint8_t JackpotCode = 89;

// Strip value of reel k at stop position p; a position outside the strip reads its first entry.
uint32_t StripAt(int k, uint8_t p) { return Machine.ReelStrip[k][p < 24 ? p : 0]; }

uint8_t Byte(int64_t v) { return static_cast<uint8_t>(v); }

uint16_t AddCount(uint16_t count, int64_t n) {
  return static_cast<uint16_t>(std::clamp<int64_t>(count + n, 0, 65535));
}

// Does symbol digit d of a win-plan or bonus entry match symbol s (0 matches any)?
bool DigitMatches(int64_t d, uint8_t s) { return d == 0 || d == s; }

// The code of the win-plan entries of types 2 and 3 that match the shown symbols.
void WinPlanCodes() {
  TMachineState& m = Machine;
  const uint8_t sym[5] = {m.SymA, m.SymB, m.SymC, m.SymD, m.SymE};
  int reels = 0;
  int64_t lead = 0, payMod = 0;
  if (m.MachineType == 2) {
    reels = 3, lead = 10000, payMod = 100;
  } else {
    payMod = 1000;
    if (m.ReelCount == 3) reels = 3, lead = 100000;
    if (m.ReelCount == 4) reels = 4, lead = 1000000;
    if (m.ReelCount == 5) reels = 5, lead = 10000000;
    if (reels == 0) return;
  }
  for (int32_t e : m.WinPlan) {
    bool match = DigitMatches(Byte(e / lead), sym[0]);
    int64_t place = lead / 10;
    for (int r = 1; r < reels && match; ++r, place /= 10) match = DigitMatches((e / place) % 10, sym[r]);
    if (!match) continue;
    const uint8_t p = Byte(e % payMod);
    if (m.MachineType == 3) {
      if (m.Code1 == JackpotCode) continue;
      if (p == JackpotCode) {
        m.Code1 = JackpotCode;
        continue;
      }
    }
    if (p > m.Code1) m.Code1 = p;
  }
}

// Type 1: equal symbols on the upper row. Three equal symbols give three times the symbol;
// a triple whose code has no payout-table entry (three special symbols, or a code beyond
// 99) counts as the symbol alone.
uint8_t UpperRowCode() {
  const TMachineState& m = Machine;
  if (m.SymA == m.SymC && m.SymA == m.SymB) {
    const int triple = 3 * m.SymA;
    return triple > 99 ? m.SymA : Byte(triple);
  }
  if (m.SymA == m.SymC) return m.SymA;
  if (m.SymA == m.SymB) return m.SymA;
  if (m.SymC == m.SymB) return m.SymB;
  return 0;
}

// Lamps of the lamp ladder, lamp groups, special entries and bonus entries of a booked spin.
void BookLampsAndEntries() {
  TMachineState& m = Machine;
  m.LampCode1 = m.LampCode2 = m.LampCode3 = m.ResultCode = 0;
  const int lamps = std::min<int>(m.LampCount, 12);
  for (int i = 0; i < lamps; ++i) {
    const int8_t L = m.LampSymbol[i];
    const int a = std::abs(L);
    if (a == m.Code1 && m.Code1 > 0 && (L > 0 || m.JokerLine1 == 0)) m.LampCode1 = m.Code1;
    if (a == m.Code2 && m.Code2 > 0 && (L > 0 || m.JokerLine2 == 0)) m.LampCode2 = m.Code2;
    if (a == m.Code3 && m.Code3 > 0) m.LampCode3 = m.Code3;
  }
  for (uint8_t c : {m.LampCode1, m.LampCode2, m.LampCode3})
    if (c != Joker && c > m.ResultCode) m.ResultCode = c;
  if (m.ResultCode == 0 && (m.LampCode1 == Joker || m.LampCode2 == Joker || m.LampCode3 == Joker))
    m.ResultCode = Joker;
  for (int i = 0; i < lamps; ++i)
    if (std::abs(m.LampSymbol[i]) == m.ResultCode) m.LampState[i] = 1;

  if (lamps > 0) {
    for (int k = 0; k < 4; ++k) {
      if (m.LampGroupEnd[k] == 99) continue;
      const bool complete = LampGroupComplete(k);
      m.GroupComplete = complete ? 1 : 0;
      if (complete && !m.SpecialPhase) {
        const uint32_t g = m.LampGroupSpecialGames[k];
        const uint32_t A = g / 100000, B = (g % 100000) / 100, C = g % 100;
        m.SpecialGamesToAdd = static_cast<uint16_t>(std::min<uint32_t>(C == m.ResultCode ? B : A, 65535));
      }
    }
  }

  auto ChaseLightOnZero = []() {
    if (Machine.HasExtraButton && !Machine.SpecialPhase && Machine.GameState == 100) Machine.GameState = 101;
  };

  if (m.SpecialGames > 0) {
    for (int i = 0; i < 40; ++i) {
      const int32_t e = m.SpecialEntries[i];
      const int64_t a = std::abs(static_cast<int64_t>(e));
      if (a / 100000 != m.SpecialGames) continue;
      const int64_t V = (a % 100000) / 100, S = a % 100;
      if (!(S == m.ResultCode || (S == Joker && m.SymB == Joker))) continue;
      if (V == 0) ChaseLightOnZero();
      m.SpecialLamps[i] = 1;
      if (e > 0) {
        if (!m.SpecialPhase) m.SpecialGamesToAdd = static_cast<uint16_t>(V);
      } else {
        m.RiskValue = static_cast<int32_t>(V * 1000);
        for (int j = 0; j < 24; ++j)
          if (m.RiskLadder[j] == m.RiskValue) m.RiskPos = static_cast<int8_t>(j + 2);
      }
    }
  }

  if (m.SpecialPhase) return;
  for (int32_t e : m.BonusEntries) {
    if (m.MachineType == 2) {
      if (e <= 0) continue;
      if (DigitMatches(e / 100000, m.SymA) && DigitMatches((e / 10000) % 10, m.SymB) &&
          DigitMatches((e / 1000) % 10, m.SymC))
        m.SpecialGamesToAdd = AddCount(m.SpecialGamesToAdd, e % 1000);
      continue;
    }
    if (e == 0) continue;
    const int64_t a = std::abs(static_cast<int64_t>(e));
    const int64_t C = a / 100;
    if (C != m.Code1 && C != m.Code2 && C != m.Code3) continue;
    if (e < 0 && m.SymB == Joker) continue;
    const int64_t n = a % 100;
    if (n == 0) ChaseLightOnZero();
    m.SpecialGamesToAdd = AddCount(m.SpecialGamesToAdd, n);
  }
}

// The payout of a disc-machine code: codes 91..99 through the payout table, others as they are.
uint8_t DiscPayout(uint8_t code) {
  return Machine.PayoutCodeValue.InRange(code) && code > 90 ? Machine.PayoutCodeValue[code] : code;
}

}  // namespace

uint8_t TMainGame::EvaluateSpin(bool Book) {
  TMachineState& m = Machine;
  m.JackpotHit = 0;
  m.Code1 = m.Code2 = m.Code3 = m.BonusCode = 0;
  m.JokerLine1 = m.JokerLine2 = 0;
  m.FeatureTriggered = 0;
  m.RiskPos = 0;
  m.RiskValue = 0;
  m.RiskBlinkCount = 0;

  // The symbols shown.
  if (m.IsReelMachine) {
    m.SymA = Byte(StripAt(0, m.StopPos[0]) / 100);
    m.SymC = Byte(StripAt(2, m.StopPos[2]) / 100);
    m.SymD = Byte(StripAt(0, m.StopPos[3]) % 100);
    m.SymE = Byte(StripAt(2, m.StopPos[4]) % 100);
  } else {
    m.SymA = Byte(StripAt(0, m.StopPos[0]) / 100);
    m.SymD = Byte(StripAt(0, m.StopPos[0]) % 100);
    m.SymC = Byte(StripAt(2, m.StopPos[2]) / 100);
    m.SymE = Byte(StripAt(2, m.StopPos[2]) % 100);
  }
  const uint32_t middle = StripAt(1, m.StopPos[1]);
  m.MarkedMiddle = middle >= 100 ? 1 : 0;
  m.SymB = Byte(middle >= 100 ? middle % 100 : middle);
  if (m.SymB == Joker) m.Code3 = Joker;

  // The codes.
  switch (m.MachineType) {
    case 0:
      if ((m.SymA == m.SymC || m.SymA == m.SymE) && (m.SymB == m.SymA || m.SymB == Joker)) {
        m.Code1 = m.SymA;
        if (m.SymB == Joker) m.JokerLine1 = 1;
      }
      if ((m.SymD == m.SymC || m.SymD == m.SymE) && (m.SymB == m.SymD || m.SymB == Joker)) {
        m.Code2 = m.SymD;
        if (m.SymB == Joker) m.JokerLine2 = 1;
      }
      break;
    case 1:
      m.Code1 = UpperRowCode();
      m.Code2 = m.Code3 = 0;
      break;
    case 2:
      WinPlanCodes();
      break;
    case 3:
      WinPlanCodes();
      m.JackpotHit = m.Code1 == JackpotCode ? 1 : 0;
      break;
    default:
      break;
  }

  const bool likelihood = ProgramPhase == PhaseLikelihood;
  if (likelihood) {
    uint8_t c = std::max(m.Code1, m.Code2);
    if (m.Code2 == 0 && m.Code3 > c) c = m.Code3;
    (Likelihood.Running ? Likelihood.SampleCode : Likelihood.TargetCode) = c;
  }

  if (m.HasSpecialGames && Book) BookLampsAndEntries();

  // The win.
  int W = 0;
  if (m.IsReelMachine) {
    if (m.JackpotHit) m.Code1 = Byte(plat::Random(m.JackpotRange) + m.JackpotBase);
    W = m.Code1;
  } else {
    W = std::max({DiscPayout(m.Code1), DiscPayout(m.Code2), DiscPayout(m.Code3)});
    for (uint8_t s : {m.SymA, m.SymD, m.SymC, m.SymE, m.SymB})
      if (m.SymbolBonus.InRange(s) && m.SymbolBonus[s] > m.BonusCode) m.BonusCode = m.SymbolBonus[s];
    W = std::max<int>(W, m.BonusCode);
  }
  if (m.SpecialGames > 0 && (W > 0 || m.MarkedMiddle)) W = m.SpecialGameWin;
  m.SpinWon = W > 0 ? 1 : 0;

  money::SpinExcess = 0;
  if (m.GameState == 101 && W > 0) {
    if (ProgramPhase == PhaseSimulation) {
      SimulationWon += 10 * W;
    } else {
      // Shown and booked at once; a coin still counting up keeps counting.
      m.Credit += 10 * W;
      play::BookCredit(play::TBooking::Win, 10 * W);
    }
  } else if (m.HasRiskLadder && !m.IsReelMachine &&
             ((m.SymB == Joker && m.JokerEntersRisk) || (W > 0 && m.SpecialGames <= m.RiskSpecialGameLimit))) {
    const int steps = std::min<int>(m.LadderLampCount, 24);
    // The excess over the nearest step below the win is paid at once.
    int d = -1;
    for (int j = 0; j < steps; ++j) {
      const int diff = 10 * W - m.RiskLadder[j];
      if (diff >= 0 && (d < 0 || diff < d)) d = diff;
    }
    if (d > 0) {
      if (ProgramPhase == PhaseSimulation) {
        W -= d / 10;
        SimulationWon += d;
      } else if (!likelihood) {
        W -= d / 10;
        play::BookCredit(play::TBooking::Win, d);
        money::SpinExcess = d;
      }
    }
    if (!m.SpecialPhase) {
      int pos = 0;
      if (m.RiskLadder[0] / 20 == W) {
        pos = -1;
      } else if (m.RiskLadder[steps / 2] / 20 == W) {
        pos = -(steps / 2) - 1;
      } else {
        for (int j = 0; j < steps; ++j)
          if (m.RiskLadder[j] / 10 == W) pos = -(j + 2);
      }
      if (pos != 0) {
        m.RiskPos = static_cast<int8_t>(pos);
        m.RiskValue = 10 * W;
      }
    }
  }

  if (Book) ApplySymbolFeature();

  if (likelihood) {
    if (Likelihood.Running) {
      Likelihood.SampleWin = Byte(W);
    } else {
      Likelihood.TargetWin = Byte(W);
      Lines[6].Text = (std::string(9, ' ') + std::to_string(10 * W) + std::string(5, ' ')).substr(0, 13);
    }
  }
  if (CompetitionMode && Book) CompetitionPoints = AddCount(CompetitionPoints, W);

  m.LastWin = Byte(W);
  return m.LastWin;
}
