// The money machine's game step, from the start of a game to the stop of the last disc
// (states 0 to 90); the states from the evaluation on are in u_MainGame_money_end.cpp.
#include <cmath>
#include <numbers>

#include "game/u_MainGame.h"
#include "game/u_MainGame_money.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_Variables.h"

using namespace money;

// Plays a game up to the stop of the last disc as a state machine on Machine.GameState.
// UpdateSpecialGameMachine does one step per call and hands states from 100 on to StepEndStates.
// StartGame sets the discs running, then StepStartStates stops disc 0, disc 2 and disc 1 in that
// order, on the state's timer or a stop request. The discs share one forced line, which is left
// only after disc 1 has read its part. In the simulation most waits are not set, so the old timer
// value lets the states pass.
void money::DrawBounce(int r) {
  TReelBounce& b = ReelBounce[r];
  // The span is held at 0 or more, so equal or reversed limits do not give Random a negative
  // bound.
  auto span = [](int32_t lo, int32_t hi) { return lo + plat::Random(hi > lo ? hi - lo : 0); };
  b.SwingsLeft = static_cast<int8_t>(span(b.SwingsMin, b.SwingsMax));
  b.Amplitude = static_cast<float>(span(b.AmplitudeMin, b.AmplitudeMax));
  if (b.Amplitude == 0) b.SwingsLeft = 0;
  b.Speed = static_cast<float>(span(b.SpeedMin, b.SpeedMax));
  // The limits are percentages: a draw of 85 becomes 0.85.
  b.Damping = static_cast<float>(span(b.DampingMin, b.DampingMax)) / 100;
  if (b.FixedDirection == 0) b.Direction = plat::Random(50) >= 25 ? 1 : -1;
  b.Wave = b.Sign < 0 ? -1.0f : 1.0f;
  b.Phase = b.Sign * 90.0f;
}

namespace {

// Sound slots with a fixed role in the game.
constexpr int kSlotDiscStop = 8;
constexpr int kSlotDiscsRunning = 9;
constexpr int kSlotMachineRunning = 12;
constexpr int kSlotDiscStart = 17;

// The forced line of the current game, or null when no list is active or no line is left.
const std::string* CurrentForcedLine() {
  const TMachineState& M = Machine;
  if (!M.ForcedActive || !M.ForcedResults || M.ForcedLine < 4 || M.ForcedLine >= M.ForcedResults->Count())
    return nullptr;
  return &(*M.ForcedResults)[M.ForcedLine];
}

// The forced stop of disc d from characters First and First + 1 (1-based) of the current
// forced line, or -1 for a random stop: no line left, or a line that does not hold two
// decimal digits naming one of the disc's positions.
int ForcedStop(int d, int First) {
  const TMachineState& M = Machine;
  const std::string* forced = CurrentForcedLine();
  if (!forced) return -1;
  const std::string& line = *forced;
  if (line.size() < static_cast<size_t>(First + 1)) return -1;
  const char a = line[First - 1], b = line[First];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int p = (a - '0') * 10 + (b - '0');
  return p < M.ReelSymbolCount[d] ? p : -1;
}

void StopDisc(int d, int Pos, bool Sound) {
  Machine.ReelRunning[d] = 0;
  Machine.StopPos[d] = static_cast<uint8_t>(Pos);
  // The step angle is in degrees and the reel angle in radians: position 3 at 15 degrees is 45
  // degrees, about 0.785.
  Machine.ReelAngle[d] = static_cast<float>(Pos * Machine.ReelStepAngle[d] * std::numbers::pi / 180);
  if (Sound && !InSimulation()) Play(kSlotDiscStop);
}

// Stops disc d at its forced position (characters First, First + 1) or at random;
// true when the position was forced.
bool StopDiscForcedOrRandom(int d, int First) {
  const int p = First > 0 ? ForcedStop(d, First) : -1;
  StopDisc(d, p >= 0 ? p : plat::Random(Machine.ReelSymbolCount[d]), true);
  return p >= 0;
}

void StartGame() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  if (!sim && !Playing(kSlotMachineRunning)) {
    SetEndless(kSlotMachineRunning);
    Play(kSlotDiscStart);
    Play(kSlotMachineRunning);
  }
  // With WaitOption 0 coins are shut out from here until RoundBooked opens them again; WaitOption
  // 1 does so only in state 80.
  if (M.WaitOption == 0) M.CoinsAccepted = 0;
  M.SpinAngle = 0;
  for (int r = 0; r < 3; ++r) DrawBounce(r);
  // States 20 and 21 start the other discs one interval apart. FirstDiscToStart 0 gives the order
  // 0, 2, 1; value 1 gives 0, 1, 2; value 2 gives 2, 1, 0.
  if (M.ReelStartInterval > 0 && !sim) {
    M.ReelRunning[M.FirstDiscToStart == 2 ? 2 : 0] = 1;
    M.GameState = 20;
    M.StopDelay = 0;
    TimerIn(M.ReelStartInterval);
  } else {
    M.ReelRunning[0] = M.ReelRunning[1] = M.ReelRunning[2] = 1;
    M.GameState = 30;
    M.StopDelay = 0;
    TimerIn(sim ? 200 : 900);
  }
  if (!sim) {
    Play(kSlotDiscStart);
    if (!Playing(kSlotDiscsRunning)) Loop(kSlotDiscsRunning);
  }
}

void StepStartStates() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  switch (M.GameState) {
    case 0:
      if (TimerOut()) {
        M.GameState = 10;
        TimerIn(500);
        M.CoinsAccepted = 1;
      } else {
        Toggles();
      }
      break;
    case 10:
      Toggles();
      if (!sim && M.Credit > 0 && M.Credit < M.CostPerGame) Payout(true);
      if (sim || (TimerOut() && M.Credit >= M.CostPerGame && M.Credit >= M.CreditTarget)) {
        StartGame();
      } else {
        M.GameOver = 0;
        M.CapReached = 0;
      }
      break;
    case 20:
      if (TimerOut()) {
        Play(kSlotDiscStart);
        M.ReelRunning[M.FirstDiscToStart == 0 ? 2 : 1] = 1;
        TimerIn(M.ReelStartInterval);
        M.GameState = 21;
      } else {
        Toggles();
        Payout(true);
      }
      break;
    case 21:
      if (TimerOut()) {
        Play(kSlotDiscStart);
        M.ReelRunning[0] = M.ReelRunning[1] = M.ReelRunning[2] = 1;
        TimerIn(200);
        M.GameState = 30;
      } else {
        Toggles();
        Payout(true);
      }
      break;
    case 30:
      Toggles();
      M.PlayedAsSpecialGame = M.SpecialGames > 0;
      Payout(true);
      if (TimerOut()) {
        if (CompetitionMode && CompetitionRunning) ++CompetitionGame;
        if (M.DiscStopOrder) {
          M.GameState = 40;
        } else {
          M.GameState = 55;
          M.ButtonLit[0] = 1;
        }
        if (sim) {
          SimulationWon -= M.CostPerGame;
        } else {
          TimerIn(1600);
          play::BookCredit(play::TBooking::Stake, -M.CostPerGame);
        }
      }
      break;
    case 40:
      Toggles();
      Payout(true);
      if (TimerOut() && M.CreditTarget == M.Credit) {
        StopDiscForcedOrRandom(0, 1);
        M.ButtonLit[0] = 1;
        TimerInPlay(2000);
        M.GameState = 50;
      }
      break;
    case 50: {
      MainGame->ToggleAutoRisk();
      Payout(true);
      const uint32_t s = M.ReelStrip[0][M.StopPos[0] % 24];
      const bool autoRespin = M.AutoStopOn && TimerOut() && s / 100 != 97 && s % 100 != 97;
      if (MainGame->StopRequested() || autoRespin) {
        M.ReelRunning[0] = 1;
        DrawBounce(0);
        M.GameState = M.RespinVariant ? 74 : 60;
        TimerInPlay(500);
        M.ButtonLit[0] = 0;
      }
      if (TimerOut()) {
        M.GameState = 60;
        TimerInPlay(500);
        M.ButtonLit[0] = 0;
      }
      break;
    }
    case 55:
      Toggles();
      Payout(true);
      if (TimerOut() || MainGame->StopRequested()) {
        M.GameState = 60;
        StopDiscForcedOrRandom(0, 1);
        M.ButtonLit[0] = 0;
        TimerInPlay(500);
      }
      break;
    case 60:
      Toggles();
      Payout(true);
      if (TimerOut()) {
        M.GameState = 70;
        TimerInPlay(2000);
        M.ButtonLit[2] = 1;
      }
      break;
    case 70:
      Toggles();
      Payout(true);
      if (TimerOut() || MainGame->StopRequested()) {
        M.GameState = M.ReelRunning[0] ? 74 : 80;
        StopDiscForcedOrRandom(2, CompetitionMode == 0 ? 5 : 0);
        M.ButtonLit[2] = 0;
        TimerInPlay(500);
      }
      break;
    case 74:
      Toggles();
      Payout(true);
      if (TimerOut()) {
        M.GameState = 76;
        TimerInPlay(1500);
      }
      break;
    case 76:
      Toggles();
      Payout(true);
      if (TimerOut()) {
        M.GameState = M.RespinVariant ? 60 : 80;
        StopDiscForcedOrRandom(0, 0);  // a re-spun disc never takes a forced position
        TimerInPlay(500);
      }
      break;
    case 80:
      Toggles();
      Payout(true);
      if (TimerOut()) {
        M.GameState = 90;
        TimerInPlay(2000);
        M.ButtonLit[1] = 1;
        if (M.WaitOption == 1) M.CoinsAccepted = 0;
      }
      break;
    case 90:
      Toggles();
      Payout(true);
      if (TimerOut() || MainGame->StopRequested()) {
        M.GameState = 100;
        if (!sim) {
          Play(kSlotDiscStop);
          Stop(kSlotDiscsRunning);
        }
        const int p = ForcedStop(1, 3);
        StopDisc(1, p >= 0 ? p : plat::Random(M.ReelSymbolCount[1]), false);
        // The line served this game whatever it held; a bad field only stopped its disc
        // at random, so the next game takes the next line.
        if (CurrentForcedLine()) ++M.ForcedLine;
        M.ButtonLit[1] = 0;
        TimerInPlay(MachineSounds.Waits[0]);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void TMainGame::UpdateSpecialGameMachine() {
  if (Machine.GameState < 100) StepStartStates();
  else StepEndStates();
}
