// The money machine's game step from the evaluation of the stopped discs to the end of
// the game (states 100 to 255): chase light, risk ladder, booking, special games, credit
// limit.
#include <algorithm>
#include <cstdlib>

#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_money.h"
#include "game/u_MainGame_play.h"
#include "shell/u_Variables.h"
#include "platform/random.h"

using namespace money;

namespace {

// Each step runs one state of a finished game and leaves the next state and its deadline in
// Machine, so control returns to the caller between steps. A plain result goes from 100 through
// 110 and 120, while a ladder round goes through 106 and 105 to 125, by way of 101 to 103 when the
// chase light runs first. Both paths meet at 130, then pass 140 and 255 back to state 10. Wins are
// added to targets, and the round moves on only once the shown credit and special games equal
// them.
constexpr int kSlotMachineRunning = 12;
constexpr int kSlotExtraButton = 15;
constexpr int kSlotSwitchedOff = 16;
constexpr int kSlotRiskTone = 18;
constexpr int kSlotCollectTone = 19;

// With 20 lamps the tops are positions 11 and 21. A position is its ladder entry plus 2, so these
// are entries 9 and 19.
bool AtLadderTop(int Pos) {
  return Pos == Machine.LadderLampCount / 2 + 1 || Pos == Machine.LadderLampCount + 1;
}

// A ladder value holds special games in its thousands and cents in the rest: 5300 is 5 games and
// 300 cents, 12000 is 12 games and no money.
int32_t MoneyPart(int32_t v) { return v - (v / 1000) * 1000; }

// The books of a win paid in money: the credit in play, SimulationWon in the simulation.
void PayMoney(int32_t Cents) {
  if (InSimulation()) SimulationWon += Cents;
  else play::BookCredit(play::TBooking::Win, Cents);
}

// Whether this game uses up a special game (SG > 0), else the last one is played again.
bool UsesUpSpecialGame() {
  const TMachineState& M = Machine;
  // Two or more games count down whatever the result. The last one ends at once without a rule;
  // with a rule it is repeated until a win that the rule accepts. Zero gives false, which keeps
  // the unsigned count from being lowered below 0.
  const uint16_t sg = M.SpecialGames;
  if (sg > 1) return true;
  if (sg != 1) return false;
  if (!M.SpecialGameRule1 && !M.SpecialGameRule2) return true;
  if (M.SpinWon && M.SpecialGameRule2 && M.ReelStrip[1][M.StopPos[1] % 24] > 96) return true;
  return M.SpinWon && M.SpecialGameRule1;
}

// Needs SpecialGames above 0, as 0 would wrap to 65535. In play only the target drops, and later
// states wait for the shown count to match it; the simulation sets both, so nothing is left to
// wait for.
void UseUpSpecialGame() {
  TMachineState& M = Machine;
  if (InSimulation()) {
    M.SpecialGames = static_cast<uint16_t>(M.SpecialGames - 1);
    M.SpecialGamesTarget = M.SpecialGames;
  } else {
    M.SpecialGamesTarget = static_cast<uint16_t>(M.SpecialGames - 1);
  }
}

void Evaluate() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  // The evaluation can itself switch the state to 101, which is why the state is tested again
  // below before a win sound or a next state is chosen.
  const uint8_t w = MainGame->EvaluateSpin(true);
  if (w > 0 || M.FeatureTriggered) {
    if (sim && SoundsOn)
      for (int s = 8; s <= 8 + MachineSoundLast; ++s) Stop(s);
    if (M.GameState != 101) {
      if (M.RiskValue > 0) {
        if (Extra.Kind == 3 && M.SpecialGames > 0) SetCounter(0, 1);
        // RiskPos 5 is entry 3 and plays that entry's sound; RiskPos 1 gives -1, which lies below
        // the ladder. The absolute value is needed because the sign only carries the blink phase.
        const int entry = std::abs(M.RiskPos) - 2;
        if (entry < 0) {
          Play(EventSound(0));  // below the first step: the plain win sound
        } else if (SoundsOn) {
          CurrentWinSound = EntrySound(entry);
          Play(CurrentWinSound);
        }
      } else {
        Play(EventSound(0));
      }
    }
  }
  if (M.GameState == 101) {
    if (sim) {
      M.StateTimer = FrameTick - 1;
    } else {
      TimerIn(400);
      Play(EventSound(6));
    }
    return;
  }
  // In the simulation this leaves the old deadline in place. It has already passed, since state
  // 100 calls here only after TimerOut, so the next state does not wait.
  TimerInPlay(MachineSounds.Waits[1]);
  if (Extra.Kind == 3 && (M.RiskValue == 20 || M.RiskValue == 30 || M.FeatureActive)) TimerInPlay(10);
  if (M.HasRiskLadder && M.RiskPos != 0 && !M.SpecialPhase) {
    M.GameState = 106;
    if (Extra.Kind == 3 && M.RiskValue > 30 && M.RiskValue < 1000) TimerIn(300);
    M.ButtonLit[1] = M.SpecialOption2;
  } else {
    M.GameState = 110;
    TimerIn(MachineSounds.Waits[3]);
    if (M.LastWin > 0 || M.FeatureTriggered) Play(EventSound(2));
  }
}

// The next field of the fixed chase path of Extra kind 3.
uint8_t NextOnChasePath(uint8_t Pos) {
  // Each element is the index of the following field, and the eight form one closed ring: 0, 1, 3,
  // 5, 7, 6, 4, 2 and back to 0.
  static const uint8_t kNext[8] = {1, 3, 0, 5, 2, 7, 4, 6};
  // A position off the ring, such as the 255 left by ChaseResult, starts again at field 0.
  return Pos < 8 ? kNext[Pos] : 0;
}

// Turns the field where the light stopped into a ladder position, or books its prize directly as
// special games when no ladder entry has that many thousands.
void ChaseResult() {
  TMachineState& M = Machine;
  const uint8_t prize = M.ChasePos < 14 ? M.ChasePrize[M.ChasePos] : 0;
  // The search has no early exit, so the highest matching entry wins. A prize of 5 matches an
  // entry of 5000; a prize of 0 matches an entry below 1000.
  int pos = -1;
  for (int i = 0; i < 24; ++i)
    if (M.RiskLadder[i] / 1000 == prize) pos = i;
  M.ButtonLit[1] = 0;
  Stop(EventSound(7));
  if (pos < 0) {
    M.RiskPos = 0;
    M.GameState = 125;
    TimerIn(1000);
    if (Extra.Kind == 3 && prize >= 40) Play(LadderSound(19));
    M.SpecialGamesTarget = AddSpecialGames(M.SpecialGames, prize);
    Play(EventSound(0));
  } else {
    M.RiskPos = static_cast<int8_t>(pos + 2);
    M.RiskBlinkCount = 0;
    M.RiskValue = LadderValue(pos);
    // 255 means collect without offering a risk. The blink step does not count it further, and
    // RiskLadder compares it with RiskBlinksToCollect.
    if (InSimulation() || AtLadderTop(M.RiskPos)) M.RiskBlinkCount = 255;
    TimerIn(1000);
    M.GameState = 106;
  }
  M.ChasePos = 255;
}

int32_t ToneAt(int i) { return i >= 0 && i < 26 ? Machine.RiskToneFrequency[i] : 0; }

// The numbered steps run in order within one call and pass their result on through RiskPos,
// RiskValue and RiskBlinkCount. A step up to the ladder top can therefore be collected in the same
// call.
void RiskLadder() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  const bool mode4 = Extra.Kind == 3 && Extra.FeatureMode == 4;
  MainGame->ToggleAutoStop();
  Payout(false);

  // 1. The extra button takes the ladder one step down for the special games of the
  // difference; it is refused on the lowest two positions, which have no step below.
  const int special = M.RiskValue / 1000;
  if (M.ExtraButtonArmed && M.ExtraButtonMode > 0 && special >= M.SpecialValueMin && special <= M.SpecialValueMax &&
      std::abs(M.RiskPos) > 2 && M.ExtraButtonOption < 32 && ClickedOn(M.ExtraButtonOption)) {
    M.ExtraButtonArmed = 0;
    Play(kSlotExtraButton);
    M.GameState = 104;
    M.ButtonLit[1] = 0;
    // From position 6 the ladder drops to 5, which is entry 3. If entries 4 and 3 hold 8000 and
    // 5000, 3 games are added to the target and 5000 stays at risk.
    M.RiskPos = static_cast<int8_t>(std::abs(M.RiskPos) - 1);
    M.SpecialGamesTarget = AddSpecialGames(
        M.SpecialGamesTarget, (LadderValue(M.RiskPos - 1) - LadderValue(M.RiskPos - 2)) / 1000);
    // Clearing the count also keeps the same click from being taken as a risk press below, which
    // needs at least one blink.
    M.RiskBlinkCount = 0;
    M.RiskValue = LadderValue(M.RiskPos - 2);
    TimerIn(2500);
    Play(EventSound(4));
  }

  // 2. The risk decision, by the player or automatic.
  const bool autoRisk = M.AutoRiskOn && M.RiskBlinkCount == M.RiskBlinksToCollect / 3 && M.RiskValue < 1000;
  const bool pressed = MainGame->StopRequested() && M.RiskBlinkCount > 0;
  if (pressed || autoRisk) {
    M.ButtonLit[1] = 0;
    if (plat::Random(100) < 50) {
      M.RiskPos = static_cast<int8_t>(std::abs(M.RiskPos) + 1);
      M.RiskBlinkCount = 0;
      M.RiskValue = LadderValue(M.RiskPos - 2);
      // RiskStepWait counts in hundreds: 5 holds the new step for 500 ticks before it blinks.
      M.StateTimer = FrameTick + M.RiskStepWait * 100u;
      if (AtLadderTop(M.RiskPos)) M.RiskBlinkCount = 255;
      else Play(EventSound(3));
    } else {
      // A lost risk leaves a negative position and a value of 0, so any money or special games
      // booked from it come to nothing.
      M.RiskPos = static_cast<int8_t>(-std::abs(M.RiskPos));
      M.RiskValue = 0;
      TimerIn(1000);
      M.GameState = mode4 ? 128 : 125;
      Stop(EventSound(1));
      Play(LadderSound(0));
    }
  } else if (TimerOut()) {
    // 3. Blink: the sign of the position is the blink phase.
    if (SoundsOn && MusicEngine) {
      // The positive phase plays the step's own tone. In the negative phase, element 1 is the tone
      // itself if it is not negative, else an offset: 600 with -50 gives 650.
      const int32_t f = M.RiskPos > 0 ? ToneAt(M.RiskPos - 1)
                        : ToneAt(1) >= 0 ? ToneAt(1)
                                         : ToneAt(std::abs(M.RiskPos) - 1) - ToneAt(1);
      MusicEngine->SetSoundFrequency(f, kSlotRiskTone);
      Play(kSlotRiskTone);
    }
    M.StateTimer = FrameTick + M.RiskBlinkInterval;
    M.RiskPos = static_cast<int8_t>(-M.RiskPos);
    if (M.RiskBlinkCount != 255) ++M.RiskBlinkCount;
  }

  // 4. The special-game maximum, and the collect button of SpecialOption2.
  int c = 0;
  if (MainGame->LadderStepExceedsMaximum(M.LimitCheckNextStep)) {
    M.RiskBlinkCount = 255;
    // Cancels the step down made on collecting, so position 6 stays 6 instead of becoming 5, and
    // suppresses the collect sound.
    if (M.LimitCheckNextStep) c = 1;
  }
  // The state test leaves the button dark when the extra button or a lost risk has already left
  // state 105 during this call.
  if (M.SpecialOption2 && M.GameState == 105) {
    M.ButtonLit[1] = 1;
    if (ClickedOn(1)) {
      M.RiskBlinkCount = 255;
      Stop(kSlotCollectTone);
      M.StateTimer = FrameTick;
    }
  }

  // 5. Collect.
  if (M.RiskBlinkCount < M.RiskBlinksToCollect) return;
  M.ButtonLit[1] = 0;
  if (M.RiskPos != 0) M.RiskPos = static_cast<int8_t>(std::abs(M.RiskPos) - 1 + c);
  if (mode4) {
    M.GameState = 128;
    Stop(EventSound(1));
  } else {
    M.GameState = 125;
    TimerIn(sim ? 100 : 1000);
    // Only the thousands are booked here; the cents follow at the end through PayMoney. In mode 4
    // the games are banked by TwoLadderRuns instead.
    M.SpecialGamesTarget = AddSpecialGames(M.SpecialGames, M.RiskValue / 1000);
    if (Extra.Kind == 3 && M.SpecialGames == 0) SetCounter(0, 0);
    if (c == 0) {
      Stop(EventSound(1));
      if (M.RiskPos > 0) Play(LadderSound(std::abs(M.RiskPos) - 1));
    }
    if (Extra.Kind == 3 && Extra.RoundFeatureFlag) {
      if (M.RiskPos == 10) TimerIn(12000);
      else if (M.RiskPos > 5 && M.RiskPos < 10) TimerIn(2200);
    }
  }
  const int32_t m = MoneyPart(M.RiskValue);
  PayMoney(m);
  if (CompetitionMode) CompetitionPoints = static_cast<uint16_t>(CompetitionPoints + m / 10);
}

void LadderEntry() {
  TMachineState& M = Machine;
  if (TimerOut()) {
    MainGame->AdvanceFeatureLadder(false);
    return;
  }
  Toggles();
  Payout(false);
  if (Extra.Kind == 3 && ClickedOn(1)) {
    Stop(CurrentWinSound);
    if (M.FeatureActive) {
      MainGame->AdvanceFeatureLadder(true);
      // The state is set last, so 105 holds whatever DrawLadderEntry does to it.
      TimerIn(InSimulation() ? 100 : 800);
      MainGame->DrawLadderEntry();
      M.GameState = 105;
    } else {
      MainGame->AdvanceFeatureLadder(true);
    }
  }
}

void ChaseOffer() {
  TMachineState& M = Machine;
  SetCounter(2, 0);
  if (FrameTick >= M.StateTimer) {
    M.GameState = 103;
    return;
  }
  Payout(false);
  // The button opens for the last 8000 ticks. Signed 64-bit arithmetic matters for early
  // deadlines: 5000 - 8000 is -3000 and opens it, while an unsigned difference would wrap to a
  // huge number and keep it shut.
  if (static_cast<int64_t>(FrameTick) > static_cast<int64_t>(M.StateTimer) - 8000) {
    M.ButtonLit[1] = 1;
    if (ClickedOn(1)) {
      M.GameState = 103;
      TimerIn(500);
    }
  }
  if (ClickedOn(7)) {
    M.StateTimer = FrameTick;
    M.GameState = 101;
  }
}

// The end of a plain round (120) or of a ladder round (125): the books must have been
// shown, a payout runs the credit to 0 first.
bool RoundBooked() {
  // Returns true once per round, because it moves to state 130 in the same call. The callers rely
  // on this to use up no more than one special game.
  TMachineState& M = Machine;
  if (!TimerOut() || M.Credit != M.CreditTarget || M.SpecialGames != M.SpecialGamesTarget) return false;
  if (M.GameOver == 1 && M.Credit > 0) {
    play::PayOutTo(0);
    return false;
  }
  M.GameState = 130;
  M.CoinsAccepted = 1;
  return true;
}

void TwoLadderRuns() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  if (Extra.BookingPhase == 1) {
    if (!TimerOut()) return;
    if (Extra.BankedSpecialGames > 0)
      M.SpecialGamesTarget =
          std::min<uint16_t>(AddSpecialGames(M.SpecialGames, Extra.BankedSpecialGames), M.SpecialGamesMax);
    // Emptied at once so that the following steps, which wait for the shown count, do not add the
    // bank again.
    Extra.BankedSpecialGames = 0;
    if (M.SpecialGames == M.SpecialGamesTarget) {
      M.GameState = 125;
      TimerIn(sim ? 100 : 1000);
    }
    return;
  }
  // Banks the games of the run that just ended, 0 after a loss, and stops at 255 because the bank
  // is a byte.
  Extra.BankedSpecialGames = static_cast<uint8_t>(std::min(255, Extra.BankedSpecialGames + M.RiskValue / 1000));
  M.RiskBlinkCount = 0;
  // Copied before the field is overwritten with the first run's result. A stored index of 15 or
  // more means the second run is still to come.
  const int c = Extra.StoredLadderIndex;
  if (c >= 15) {
    // The first run has ended: the second starts at the stored entry.
    if (M.RiskValue == 0) {
      Extra.StoredLadderIndex = 0;
      TimerIn(sim ? 100 : 1500);
    } else {
      Extra.StoredLadderIndex = static_cast<uint8_t>(std::abs(M.RiskPos) - 1);
      TimerIn(sim ? 100 : 1000);
      Play(LadderSound(1));
    }
    M.RiskValue = LadderValue(c);
    if (c == 9 || c == 19) M.RiskBlinkCount = 255;
    M.RiskPos = static_cast<int8_t>(c + 2);
    M.GameState = 105;
  } else {
    M.ButtonLit[1] = 0;
    Extra.BookingPhase = 1;
    TimerIn(sim ? 100 : 1000);
    // A lost second run shows position 12; otherwise the step down made on collecting is undone,
    // so 15 becomes 16.
    M.RiskPos = static_cast<int8_t>(M.RiskValue == 0 ? 12 : std::abs(M.RiskPos) + 1);
    Stop(EventSound(1));
    if (M.RiskPos > 12) Play(LadderSound(Extra.BankedSpecialGames >= 40 ? 9 : 7));
  }
}

void SpecialGamesWon() {
  TMachineState& M = Machine;
  Toggles();
  Payout(false);
  if (M.SpecialGamesTarget != M.SpecialGames) return;
  if (M.SpecialGamesToAdd > 0) {
    if (InSimulation()) {
      M.SpecialGames = std::min<uint16_t>(AddSpecialGames(M.SpecialGames, M.SpecialGamesToAdd), M.SpecialGamesMax);
      M.SpecialGamesTarget = M.SpecialGames;
    } else {
      M.SpecialGamesTarget =
          std::min<uint16_t>(AddSpecialGames(M.SpecialGamesTarget, M.SpecialGamesToAdd), M.SpecialGamesMax);
    }
  }
  // Leaving 130 here makes the addition above happen once, as SpecialGamesToAdd itself is not
  // cleared.
  M.GameState = 140;
  MainGame->CountFeatureSymbols();
  // The phase starts at the threshold but ends only at 0: with a threshold of 10 it begins at 10
  // and continues at 9.
  if (!M.SpecialPhase && M.SpecialPhaseThreshold > 0 && M.SpecialGamesTarget >= M.SpecialPhaseThreshold)
    M.SpecialPhase = 1;
  else if (M.SpecialPhase && M.SpecialGamesTarget == 0)
    M.SpecialPhase = 0;
}

void EndOfGame() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  Toggles();
  Payout(false);
  if (M.SpecialGamesTarget != M.SpecialGames || M.Credit != M.CreditTarget) return;
  MainGame->ClearCompletedLampGroups();
  MainGame->UpdateSpecialGameLamps(true);
  if (sim) {
    // The simulation leaves the player's credit alone: no credit limit, and one count
    // per game in the frame the game ends.
    if (!TimerOut()) return;
    ++SimulationGames;
  } else if (M.Credit >= M.CreditLimit * 100) {
    // The sign selects the rule: -50 takes 5000 cents from the credit, while 50 pays out
    // everything above 5000 cents.
    if (M.CashOutAmount < 0) play::BookCredit(play::TBooking::Payout, M.CashOutAmount * 100);
    else play::PayOutTo(M.CashOutAmount * 100);
    if (CompetitionMode && M.GameOver == 0)
      CompetitionPoints = static_cast<uint16_t>(CompetitionPoints + M.CreditLimit * 100 - CompetitionGame);
    // The state stays 255, so the next steps wait for the credit to count down before the limit is
    // tested again. GameOver also keeps the competition points from being added twice.
    M.GameOver = 1;
    M.CapReached = 1;
    return;
  } else if (!TimerOut()) {
    return;
  }
  M.GameState = 10;
  MainGame->ResetRoundState();
  if (M.Credit < M.CostPerGame && !sim) {
    Stop(kSlotMachineRunning);
    Play(kSlotSwitchedOff);
  }
}

}  // namespace

namespace money {

void StepEndStates() {
  TMachineState& M = Machine;
  const bool sim = InSimulation();
  switch (M.GameState) {
    case 100:
      Toggles();
      Payout(false);
      if (TimerOut()) Evaluate();
      break;
    case 101:
      if (TimerOut()) {
        if (sim) {
          MainGame->MoveChaseLight(true);
          M.StateTimer = FrameTick - 1;
          M.GameState = 103;
        } else {
          Stop(EventSound(6));
          Loop(EventSound(7));
          // 20 steps of 150 ticks give a run of 3000 ticks. The step deadline below is already
          // past, so the light moves on the first step of state 102.
          M.StateTimer = FrameTick + static_cast<uint32_t>(M.ChaseSteps) * M.ChaseStepTime;
          M.ChaseStepDue = FrameTick - 1;
          M.GameState = 102;
          if (M.StopHotspotAlt) M.ButtonLit[1] = 1;
        }
      } else {
        MainGame->ToggleAutoStop();
        Payout(false);
      }
      break;
    case 102:
      if (TimerOut() || MainGame->StopRequested()) {
        MainGame->MoveChaseLight(true);
        TimerIn(MachineSounds.Waits[2]);
        M.GameState = MainGame->FeatureNextState();
        if (M.StopHotspotAlt) M.ButtonLit[1] = 0;
        Stop(EventSound(7));
      } else {
        Toggles();
        Payout(false);
        if (FrameTick > M.ChaseStepDue) {
          if (Extra.Kind == 3) M.ChasePos = NextOnChasePath(M.ChasePos);
          else MainGame->MoveChaseLight(false);
          M.ChaseStepDue = FrameTick + M.ChaseStepTime;
        }
      }
      break;
    case 103:
      if (TimerOut()) {
        ChaseResult();
      } else {
        MainGame->ToggleAutoStop();
        Payout(false);
      }
      break;
    case 104:
      MainGame->ToggleAutoStop();
      Payout(false);
      if (TimerOut()) M.GameState = 105;
      break;
    case 105:
      RiskLadder();
      break;
    case 106:
      LadderEntry();
      break;
    case 107:
      ChaseOffer();
      break;
    case 110:
      Toggles();
      if (M.LastWin == 0) M.StateTimer = FrameTick - 1;
      Payout(false);
      if (TimerOut()) {
        M.GameState = 120;
        // The same stops were evaluated in state 100, which paid their ladder excess: the
        // evaluation here pays it again, so it is taken back and the win alone is booked.
        if (sim) {
          // EvaluateSpin may add the ladder excess to SimulationWon, so the earlier sum is saved
          // and the win is added to that.
          const int32_t before = SimulationWon;
          SimulationWon = before + 10 * MainGame->EvaluateSpin(false);
        } else {
          const int32_t won = 10 * MainGame->EvaluateSpin(false);
          // The evaluation has to come first, as it sets SpinExcess: a win of 300 cents with an
          // excess of 100 books 200.
          play::BookCredit(play::TBooking::Win, won - SpinExcess);
          if (won != 0) TimerIn(1000);
        }
      }
      break;
    case 120:
      Toggles();
      Payout(false);
      if (RoundBooked() && M.SpecialGames > 0) {
        // Extra kind 3 keeps the last special game unless a ladder was won during them. In
        // the special phase no win enters the ladder, so there the count-down rule decides:
        // kept, the last game would never end, nor the phase, which ends at 0.
        const bool keep = Extra.Kind == 3 && M.SpecialGames == 1 && Counter(0) != 1 && !M.SpecialPhase;
        if (!keep && UsesUpSpecialGame()) UseUpSpecialGame();
      }
      break;
    case 125:
      Toggles();
      Payout(false);
      if (M.SpecialGames > M.SpecialGamesMax + 1) {
        M.SpecialGamesToAdd = 0;
        // With a maximum of 100, a count of 102 is brought to 101, and a special game used up
        // below then leaves 100.
        M.SpecialGamesTarget = static_cast<uint16_t>(M.SpecialGamesMax + 1);
      }
      if (RoundBooked()) {
        M.RiskPos = 0;
        // PlayedAsSpecialGame was fixed at the start of the game, so special games won in a normal
        // game are not used up by that game.
        if (M.SpecialGames > 0 && M.PlayedAsSpecialGame && Extra.FeatureMode != 5 && UsesUpSpecialGame())
          UseUpSpecialGame();
      }
      break;
    case 128:
      TwoLadderRuns();
      break;
    case 130:
      SpecialGamesWon();
      break;
    case 140:
      if (M.SpecialGames == M.SpecialGamesTarget) {
        if (sim) {
          M.GameState = 255;
        } else {
          M.GameState = 250;
          TimerIn(M.EndWaits[0]);
        }
      } else {
        Toggles();
        Payout(false);
      }
      break;
    case 150:
      if (TimerOut()) {
        MainGame->DrawLadderEntry();
        if (sim) {
          M.GameState = 105;
        } else {
          M.GameState = 151;
          TimerIn(1000);
        }
      } else {
        Payout(false);
        Toggles();
        if (MainGame->StopRequested() || ClickedOn(1)) {
          M.StateTimer = FrameTick - 1;
          Stop(CurrentWinSound);
          M.ButtonLit[1] = 0;
        }
      }
      break;
    case 151:
      if (TimerOut()) M.GameState = 105;
      break;
    case 250:
      if (TimerOut()) {
        Toggles();
        Payout(false);
        // Extends the old deadline instead of starting from the current tick, so a late frame does
        // not lengthen the total wait.
        M.StateTimer += M.EndWaits[1];
        M.GameState = M.SpecialOption > 0 ? 251 : 255;
      }
      break;
    case 251:
      Toggles();
      Payout(false);
      if (TimerOut()) {
        TimerIn(M.EndWaits[2]);
        M.GameState = 254;
      }
      break;
    case 254:
      Toggles();
      Payout(false);
      if (FrameTick >= M.StateTimer) M.GameState = 255;
      break;
    case 255:
      EndOfGame();
      break;
    default:
      break;
  }
}

}  // namespace money
