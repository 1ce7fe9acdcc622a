// The hold-and-nudge reel machine: one step of its game per frame of the play phase, from
// the bet through the lever, the reel starts and stops, the evaluation, the risk ladder or
// the nudges, to the booking, the coins in the tray, the cash-out and the return to ready.
#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "framework/u_kxmodel.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_money.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"

using namespace money;

namespace {

// Sound slots of the reel machine.
constexpr int kSlotReelStop = 8, kSlotReelRun = 9, kSlotTrayCoin = 10, kSlotNudged = 11, kSlotBet = 12,
              kSlotWin = 14, kSlotButton = 15, kSlotJackpot = 16, kSlotReelStart = 17, kSlotRiskTone = 18,
              kSlotCollect = 19, kSlotRiskLost = 20, kSlotNudgeLoop = 21, kSlotNudgeTick = 22,
              kSlotRiskWon = 23;
constexpr int kHoldFlag = 19;  // hold flags of reels 0..4 (and a sixth) in HoverFlags

using play::BookCredit;
using play::ButtonHeld;
using play::KeyHeld;
using play::KeySpace;
using play::PayOutTo;
using play::TBooking;
float Delta() { return play::FrameSeconds(); }

bool Held(int k) { return Machine.HoverFlags[kHoldFlag + k] != 0; }
void ClearHolds() {
  for (int i = 0; i < 6; ++i) Machine.HoverFlags[kHoldFlag + i] = 0;
}
int Reels() { return std::min<int>(Machine.ReelCount, 5); }

void SetLeverFrame() {
  if (MachineModels.Hebel) MachineModels.Hebel->SetFrame(Machine.LeverFrame);
}

void JackpotPresentationOff() {
  if (!Machine.JackpotHit) return;
  Machine.JackpotHit = 0;
  if (Machine.HasJackpotMesh) Stop(kSlotJackpot);
}

// The reel's angle at its stop position.
void PlaceReel(int k) {
  Machine.ReelAngle[k] =
      static_cast<float>(Machine.StopPos[k] * Machine.ReelStepAngle[k] * std::numbers::pi / 180);
}

bool TopRung(int Pos) { return Pos == Machine.LadderLampCount / 2 + 1 || Pos == Machine.LadderLampCount + 1; }

// The win of the stops ends the evaluation states 40 and 46: its sound, the wait, and the
// next state (the nudge grant only when NudgeNext).
void AfterEvaluation(bool NudgeNext) {
  TMachineState& m = Machine;
  if (m.CurrentWin > 0 && !m.JackpotHit) Play(kSlotWin);
  TimerIn(m.JackpotHit ? 2000 : 1000);
  if (m.JackpotHit) {
    m.GameState = 48;
    if (m.HasJackpotMesh) Loop(kSlotJackpot);
  } else if (m.HasRiskLadder && m.CurrentWin > 0) {
    m.GameState = 42;
  } else if (NudgeNext && Nudge.MaxNudges > 0) {
    for (int k = 0; k < 5; ++k) Nudge.Direction[k] = 0, Nudge.AngleOffset[k] = 0, Nudge.Target[k] = 0;
    m.GameState = 43;
  } else {
    m.GameState = 48;
  }
}

// A quick start (state 70, and the fade of state 60): a coin slot clicked or SPACE held.
bool QuickStartPressed() {
  return ((ButtonHeld(0) || ButtonHeld(1)) && Machine.CoinSlotHovered) || KeyHeld(KeySpace);
}

void BookWon(int32_t Amount) {
  Machine.TotalWon += Amount;
  Machine.Balance += Amount;
}

// State 5: coins, bet and the start of a game.
void Ready(TMainGame& g) {
  TMachineState& m = Machine;
  g.CheckPayoutKey();
  if (m.GameOver) m.GameState = 100;
  m.CoinsAccepted = 1;
  g.SelectBet(false);
  if (m.HasDigitDisplay && FKeyWasDown == 0) g.InsertCoinByBet();
  const bool start = (ButtonHeld(0) && (m.LeverHovered || m.HoverFlags[7])) ||
                     (ButtonHeld(1) && m.CoinSlotHovered) || KeyHeld(KeySpace);
  if (!start) return;
  if (m.HasDigitDisplay && m.Credit < m.BetPerGame) return;
  // The pot never stays above its maximum, also when it came in above it (a state file
  // saved before the maximum was lowered).
  if (m.JackpotMax > 0)
    m.JackpotPot = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(m.JackpotPot) + m.BetPerGame / 5, m.JackpotMax));
  m.GameState = 6;
}

// State 6: the bet is taken.
void TakeBet(TMainGame& g) {
  TMachineState& m = Machine;
  m.CoinsAccepted = 0;
  if (m.HasDigitDisplay) BookCredit(TBooking::Stake, -m.BetPerGame);
  Play(kSlotBet);
  if (!Lines[1].Text.empty()) {
    for (int i = 1; i <= 4; ++i) Lines[i].Text.clear();
    if (Menu) {
      Menu->LayoutLinesX("1-20,2-20,3-20,4-20,");
      Menu->SetLineBehaviour("011-A0000,021-A0000,031-A0000,041-A0000,");
    }
  }
  g.ScatterTrayCoins(false);
  m.GameState = 10;
  m.LeverFrame = 0;
  m.TotalBet += m.BetPerGame;
  m.Balance -= m.BetPerGame;
  g.UpdateStatusPanel();
  if (m.BetLevel != m.PrevBetLevel && !m.HoldKeepOnBetChange) {
    m.HoldOffered = 0;
    ClearHolds();
  }
  m.PrevBetLevel = m.BetLevel;
}

// State 20: the lever swings back while the reels start one per interval.
void StartReels() {
  TMachineState& m = Machine;
  if (m.LeverFrame > 1) {
    m.LeverFrame += Delta() * 200;
    if (m.LeverFrame > 100) m.LeverFrame = 0;
    SetLeverFrame();
  }
  if (TimerOut()) {
    for (int k = 0; k < Reels(); ++k) {
      if (m.ReelRunning[k] || Held(k)) continue;
      Play(kSlotReelStart);
      if (k == 0 ? !Playing(kSlotReelRun) : !m.ReelRunning[k - 1]) Loop(kSlotReelRun);
      m.ReelRunning[k] = 1;
      break;
    }
    TimerIn(m.ReelStartInterval);
  }
  if (m.LeverFrame >= 1) return;
  bool anyRunning = false;
  for (int k = 0; k < Reels(); ++k) {
    if (!m.ReelRunning[k] && !Held(k)) return;
    anyRunning = anyRunning || m.ReelRunning[k];
  }
  m.GameState = 30;
  TimerIn(anyRunning ? 2000 : 200);
  for (int r = 0; r < 5; ++r) {
    if (!m.ReelRunning[r] && m.HoldOffered) ReelBounce[r].SwingsLeft = 0;
    else DrawBounce(r);
  }
}

// State 30: one running reel stops per 400 ms at a random position.
void StopReels() {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  for (int k = 0; k < Reels(); ++k) {
    if (!m.ReelRunning[k]) continue;
    Play(kSlotReelStop);
    m.StopPos[k] = static_cast<uint8_t>(plat::Random(m.ReelSymbolCount[k]));
    PlaceReel(k);
    m.ReelRunning[k] = 0;
    break;
  }
  bool anyRunning = false;
  for (int k = 0; k < Reels(); ++k) anyRunning = anyRunning || m.ReelRunning[k];
  if (anyRunning) {
    TimerIn(400);
    return;
  }
  m.GameState = 40;
  TimerIn(200);
  Stop(kSlotReelRun);
}

// State 40: the hold offer for the next game and the evaluation of the stops.
void Evaluate(TMainGame& g) {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  m.RiskPos = 0;
  if (m.HoldOfferRule) {
    bool anyHeld = false;
    for (int i = 0; i < 6; ++i) anyHeld = anyHeld || Held(i);
    m.HoldOffered = anyHeld ? 0 : 1;
  } else {
    m.HoldOffered = m.HoldOffered ? 0 : 1;
  }
  ClearHolds();
  m.WinFade = 0;
  m.CurrentWin = g.EvaluateSpin(true);
  AfterEvaluation(true);
}

// State 42: a win that is a ladder step enters the risk ladder, any other is booked.
void RiskStart() {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  int pos = -1;
  for (int j = 0; j < 24; ++j)
    if (m.RiskLadder[j] == m.CurrentWin) pos = j;
  m.ButtonLit[1] = 0;
  Stop(kSlotNudgeLoop);
  if (pos < 0) {
    m.RiskPos = 0;
    m.GameState = 48;
    Play(kSlotCollect);
  } else {
    m.RiskPos = static_cast<int8_t>(pos + 2);
    m.RiskBlinkCount = 0;
    m.RiskValue = m.RiskLadder[pos];
    if (TopRung(m.RiskPos)) {
      m.RiskBlinkCount = 255;
      m.GameState = 48;
    } else {
      m.GameState = 103;
    }
    TimerIn(300);
  }
  m.ChasePos = 255;
}

// State 105: the risk ladder blinks; a press risks the step, the blinks run out to collect.
void RiskLadder(TMainGame& g) {
  TMachineState& m = Machine;
  if (g.StopRequested() && m.RiskBlinkCount > 0) {
    m.ButtonLit[1] = 0;
    if (plat::Random(100) < 50) {
      m.RiskPos = static_cast<int8_t>(std::abs(m.RiskPos) + 1);
      m.RiskBlinkCount = 0;
      m.RiskValue = LadderValue(m.RiskPos - 2);
      TimerIn(m.RiskStepWait * 100u);
      if (TopRung(m.RiskPos)) {
        TimerIn(500);
        m.RiskBlinkCount = 255;
      } else {
        Play(kSlotRiskWon);
      }
    } else {
      m.HoldOffered = 0;
      m.RiskPos = static_cast<int8_t>(-std::abs(m.RiskPos));
      m.RiskValue = 0;
      m.CurrentWin = 0;
      TimerIn(500);
      m.GameState = 47;
      Stop(kSlotRiskTone);
      Play(kSlotRiskLost);
    }
  }
  if (TimerOut()) {
    if (SoundsOn && MusicEngine) {
      const int i = m.RiskPos <= 0 ? 1 : std::min(m.RiskPos + 1, 25);
      MusicEngine->SetSoundFrequency(m.RiskToneFrequency[i], kSlotRiskTone);
    }
    Play(kSlotRiskTone);
    TimerIn(m.RiskBlinkInterval);
    m.RiskPos = static_cast<int8_t>(-m.RiskPos);
    if (m.RiskBlinkCount < 255) ++m.RiskBlinkCount;
  }
  const bool limit = g.LadderStepExceedsMaximum(m.LimitCheckNextStep);
  if (limit) m.RiskBlinkCount = 255;
  if (m.GameState != 105) return;  // a lost step is not collected
  if (m.RiskBlinkCount > 0) {
    m.ButtonLit[1] = m.RiskPos != 0 ? 1 : 0;
    if (Clicked())
      for (int i = 0; i <= 4; ++i)
        if (m.HoverFlags[i]) m.RiskBlinkCount = 255;
  }
  if (m.RiskBlinkCount >= m.RiskBlinksToCollect) {
    m.ButtonLit[1] = 0;
    if (m.RiskPos != 0) {
      m.RiskPos = static_cast<int8_t>(std::abs(m.RiskPos) - 1);
      if (m.RiskPos == 9) m.RiskPos = 0;
    }
    m.GameState = 47;
    m.CurrentWin = m.RiskValue;
    if (!limit) {
      Stop(kSlotRiskTone);
      Play(kSlotCollect);
    }
  }
}

// State 43: the number of nudges, drawn once the reels have come to rest.
void GrantNudges() {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  for (int k = 0; k < Reels(); ++k)
    if (ReelBounce[k].SwingsLeft != 0) return;
  const int top = std::min<int>(Nudge.MaxNudges, 15);
  const int32_t r = plat::Random(Nudge.Weights[top] + 1);
  for (int i = 0; i <= top; ++i)
    if (Nudge.Weights[i] <= r) Nudge.NudgesLeft = static_cast<uint8_t>(i);
  m.GameState = 44;
  Nudge.Counter = 0;
  TimerIn(std::abs(Nudge.StepTime));
  Play(kSlotNudgeTick);
}

// State 44: the nudge count display counts up to the nudges granted.
void CountNudges() {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  ++Nudge.Counter;
  TimerIn(std::abs(Nudge.StepTime));
  if (Nudge.Counter == Nudge.NudgesLeft || (Nudge.Counter == Nudge.MaxNudges + 1 && Nudge.NudgesLeft == 0)) {
    if (Nudge.NudgesLeft == 0) {
      m.GameState = 48;
    } else {
      Nudge.Nudging = 1;
      m.GameState = 45;
      Loop(kSlotNudgeLoop);
    }
  }
  if (!Nudge.Nudging && Nudge.StepTime > 0 && Nudge.Counter <= Nudge.MaxNudges) Play(kSlotNudgeTick);
}

// State 45: nudged reels turn to their new positions; presses nudge the reels at rest.
void Nudging(TMainGame& g) {
  TMachineState& m = Machine;
  bool finished = false;
  for (int k = 0; k < Reels(); ++k) {
    if (Nudge.Direction[k] == 0) continue;
    Nudge.AngleOffset[k] += Nudge.Direction[k] * Delta() * 120;
    if (std::abs(Nudge.AngleOffset[k]) > 360.0f / std::max<int>(m.ReelSymbolCount[k], 1)) {
      Play(kSlotNudged);
      Nudge.AngleOffset[k] = 0;
      Nudge.Direction[k] = 0;
      m.StopPos[k] = Nudge.Target[k];
      PlaceReel(k);
      finished = true;
    }
  }
  if (MouseWasDown == 0 && (ButtonHeld(0) || ButtonHeld(1))) {
    if (m.HoverFlags[8] && !Nudge.AutoEndOnWin) {
      Nudge.NudgesLeft = 0;
      Play(kSlotButton);
    }
    for (int k = 0; k < Reels() && Nudge.NudgesLeft > 0; ++k) {
      if (Nudge.Direction[k] != 0) continue;
      const int n = std::max<int>(m.ReelSymbolCount[k], 1);
      if (m.HoverFlags[9 + k]) {
        Nudge.Target[k] = static_cast<uint8_t>((m.StopPos[k] + 1) % n);
        Nudge.Direction[k] = 1;
      } else if (m.HoverFlags[14 + k]) {
        Nudge.Target[k] = static_cast<uint8_t>(m.StopPos[k] == 0 ? n - 1 : m.StopPos[k] - 1);
        Nudge.Direction[k] = -1;
      } else {
        continue;
      }
      --Nudge.NudgesLeft;
      Play(kSlotButton);
    }
  }
  if (Nudge.AutoEndOnWin && finished && Nudge.Direction[0] == 0 && g.EvaluateSpin(true) > 0) Nudge.NudgesLeft = 0;
  if (Nudge.NudgesLeft != 0) return;
  for (int k = 0; k < Reels(); ++k)
    if (Nudge.Direction[k] != 0) return;
  m.GameState = 46;
  TimerIn(300);
  Stop(kSlotNudgeLoop);
}

// State 46: the stops after the nudges are evaluated.
void EvaluateNudged(TMainGame& g) {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  Nudge.Nudging = Nudge.NudgesLeft = Nudge.Counter = 0;
  for (int k = 0; k < 5; ++k) Nudge.Direction[k] = 0, Nudge.AngleOffset[k] = 0, Nudge.Target[k] = 0;
  m.WinFade = 0;
  m.CurrentWin = g.EvaluateSpin(true);
  AfterEvaluation(false);
}

// State 48: the win times the bet is booked (or the jackpot pot paid), within the cap.
void Book(TMainGame& g) {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  m.TrayCount = 0;
  m.TrayAlpha = 255;
  if (m.HasDigitDisplay) {
    bool higherLevel = false;
    for (int l = m.BetLevel + 1; l <= 8; ++l) higherLevel = higherLevel || (l >= 1 && m.BetLevels[l]);
    const bool pot = m.JackpotHit && m.JackpotMax > 0 && !higherLevel;
    const int32_t won = pot ? m.JackpotPot : m.CurrentWin * m.BetPerGame;
    if (pot) m.JackpotPot = 0;
    BookCredit(TBooking::Win, won);
    BookWon(won);
    if (m.CreditTarget > m.CreditCap * 100) {
      // The display jumps to the credit, which keeps at most 999.99.
      BookCredit(TBooking::Capped, std::min(m.CreditTarget, 99999) - m.CreditTarget);
      m.Credit = m.CreditTarget;
      m.GameOver = 1;
      m.CapReached = 1;
      g.UpdateStatusPanel();
    }
  } else if (m.CurrentWin > 50) {
    BookWon((m.CurrentWin - 50) * m.BetPerGame);
    m.CurrentWin = 50;
  }
  if (m.CurrentWin > 0 && m.HoldOffOnWin) m.HoldOffered = 0;
  TimerIn(200);
  if (!m.HasDigitDisplay) {
    m.GameState = 50;
  } else if (m.GameOver) {
    m.GameState = 100;
    m.CurrentWin = 0;
  } else {
    m.GameState = 52;
  }
}

// State 50: the win drops into the tray, one coin per 150 ms.
void CoinsIntoTray(TMainGame& g) {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  if (m.TrayCount < m.CurrentWin) {
    TimerIn(150);
    BookWon(m.BetPerGame);
    ++m.TrayCount;
    Play(kSlotTrayCoin);
    g.UpdateStatusPanel();
  }
  if (m.TrayCount != m.CurrentWin) return;
  if (m.CurrentWin == 0) {
    TimerIn(200);
    m.GameState = 70;
    JackpotPresentationOff();
  } else {
    m.GameState = 60;
    TimerIn(800);
  }
}

// State 60: the coins in the tray fade out; a quick start ends the fade at once.
void TrayFade() {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  JackpotPresentationOff();
  if (QuickStartPressed()) {
    m.CoinsAccepted = 1;
    m.RiskPos = 0;
    m.RiskValue = 0;
    m.TrayAlpha = -0.5f;
  } else {
    m.TrayAlpha -= Delta() * 500;
  }
  if (m.TrayAlpha <= 0) {
    m.TrayAlpha = 0;
    m.StateTimer = 0;
    m.GameState = 70;
    m.CurrentWin = 0;
  }
}

// State 70: the play coin fades in; a quick start begins the next game at once.
void EndOfGame(TMainGame& g) {
  TMachineState& m = Machine;
  m.RiskPos = 0;
  m.RiskValue = 0;
  if (QuickStartPressed() && (!m.HasDigitDisplay || m.Credit >= m.BetPerGame)) {
    m.TrayAlpha = -0.5f;
    m.StateTimer = 0;
    m.GameState = 6;
    m.CurrentWin = 0;
    m.CoinsAccepted = 1;
  }
  m.WinFade += Delta() * 1300;
  if (m.WinFade > 255) {
    m.WinFade = 255;
    m.GameState = 0;
  }
  if (m.GameState == 70) return;
  if (m.HasDigitDisplay && m.Credit < m.BetPerGame) g.ShowHelpPanel();
  if (m.JackpotMax > 0 && m.JackpotPot < m.JackpotStart) m.JackpotPot = m.JackpotStart;
}

// State 100: the credit is paid out (to the cash-out amount after the cap), then the tray fades.
void CashOut() {
  TMachineState& m = Machine;
  if (!TimerOut()) return;
  const int32_t rest = m.CapReached ? m.CashOutAmount * 100 : 0;
  if (m.Credit == rest && m.CreditTarget == rest) {
    m.RiskPos = 0;
    JackpotPresentationOff();
    m.TrayAlpha -= Delta() * 500;
    if (m.TrayAlpha <= 0) {
      m.CapReached = 0;
      m.GameState = 70;
      m.TrayAlpha = 0;
      m.GameOver = 0;
    }
  } else {
    m.GameOver = 1;
    m.TrayAlpha = 255;
    // A coin or a win still counting up is counted first, then all of it is paid.
    if (PayOutTo(rest)) TimerIn(500);
  }
}

}  // namespace

bool TMainGame::LadderStepExceedsMaximum(bool Next) {
  const int i = std::abs(Machine.RiskPos) - (Next ? 1 : 2);
  if (i < 0 || i > 23) return false;
  return Machine.RiskLadder[i] / 1000 + Machine.SpecialGamesTarget > Machine.SpecialGamesMax;
}

void TMainGame::UpdateReelMachine() {
  TMachineState& m = Machine;
  switch (m.GameState) {
    case 0:
      if (TimerOut()) {
        m.GameState = 5;
        TimerIn(500);
        m.GameOver = 0;
      }
      break;
    case 5:
      Ready(*this);
      break;
    case 6:
      TakeBet(*this);
      break;
    case 10:
      m.LeverFrame += Delta() * 200;
      if (m.LeverFrame > 60) m.GameState = 20;
      SetLeverFrame();
      UpdateStatusPanel();
      break;
    case 20:
      StartReels();
      break;
    case 30:
      StopReels();
      break;
    case 40:
      Evaluate(*this);
      break;
    case 42:
      RiskStart();
      break;
    case 103:
      if (TimerOut()) m.GameState = 105;
      break;
    case 105:
      RiskLadder(*this);
      break;
    case 43:
      GrantNudges();
      break;
    case 44:
      CountNudges();
      break;
    case 45:
      Nudging(*this);
      break;
    case 46:
      EvaluateNudged(*this);
      break;
    case 47:
      if (TimerOut()) m.GameState = 48;
      break;
    case 48:
      Book(*this);
      break;
    case 50:
      CoinsIntoTray(*this);
      break;
    case 52:
      if (m.Credit == m.CreditTarget) {
        TimerIn(200);
        m.GameState = 70;
        m.CurrentWin = 0;
        JackpotPresentationOff();
        UpdateStatusPanel();
      }
      break;
    case 60:
      TrayFade();
      break;
    case 70:
      EndOfGame(*this);
      break;
    case 100:
      CashOut();
      break;
    default:
      break;
  }
}
