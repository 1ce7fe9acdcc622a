// The special-game features of the money machines: the symbol features of the Extra
// kinds 1 to 3, the steps after a ladder entry and after the chase light, the weighted
// random ladder entry, the chase-light move and the lamps of the lamp groups and the
// special entries.
#include <algorithm>
#include <cstdlib>

#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_money.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Variables.h"

namespace money {

bool InSimulation() { return ProgramPhase == PhaseSimulation; }
// The comparison is strict, so a StateTimer equal to FrameTick is not out yet. Setting the timer
// to FrameTick therefore makes it run out as soon as the tick advances.
bool TimerOut() { return FrameTick > Machine.StateTimer; }
void TimerIn(uint32_t Ms) { Machine.StateTimer = FrameTick + Ms; }
// In the simulation StateTimer keeps its old value, so this call adds no waiting time there.
void TimerInPlay(uint32_t Ms) {
  if (!InSimulation()) TimerIn(Ms);
}

void Toggles() {
  MainGame->ToggleAutoStop();
  MainGame->ToggleAutoRisk();
}
void Payout(bool Pay) {
  if (!InSimulation()) MainGame->RequestPayout(Pay);
}

void Play(int Slot) {
  if (SoundsOn && MusicEngine) MusicEngine->PlaySound(DMUS_SEGF_DEFAULT | DMUS_SEGF_SECONDARY, Slot);
}
void Stop(int Slot) {
  if (SoundsOn && MusicEngine) MusicEngine->StopSound(Slot);
}
void SetEndless(int Slot) {
  if (SoundsOn && MusicEngine) MusicEngine->SetSoundRepeats(999999999, Slot);
}
void Loop(int Slot) {
  // The repeat count is set before the start, so the sound already begins as a loop.
  SetEndless(Slot);
  Play(Slot);
}
bool Playing(int Slot) { return MusicEngine && MusicEngine->IsSoundPlaying(Slot); }

bool Clicked() { return Mouse.LeftClicked || Mouse.RightClicked; }
bool ClickedOn(int Flag) { return Clicked() && Machine.HoverFlags[Flag]; }

// Positions 0 and 1 lead to a negative index in AdvanceFeatureLadder, which passes abs(RiskPos) -
// 2. The range check turns those into the value 0.
int32_t LadderValue(int i) { return i >= 0 && i < 24 ? Machine.RiskLadder[i] : 0; }

// Extra.Counters varies in length, so a counter that does not exist reads as 0 and SetCounter
// ignores writes to it.
uint8_t Counter(int i) { return i >= 0 && static_cast<size_t>(i) < Extra.Counters.size() ? Extra.Counters[i] : 0; }
void SetCounter(int i, uint8_t Value) {
  if (i >= 0 && static_cast<size_t>(i) < Extra.Counters.size()) Extra.Counters[i] = Value;
}

uint8_t EventSound(int i) { return i >= 0 && i < 36 ? MachineSounds.EventSounds[i] : 0; }
uint8_t LadderSound(int i) { return i >= 0 && i < 25 ? MachineSounds.List2[i] : 0; }
uint8_t EntrySound(int i) { return i >= 0 && i < 25 ? MachineSounds.List3[i] : 0; }

uint16_t AddSpecialGames(uint16_t Games, int32_t More) {
  // The sum is formed in 32 bits and then limited, so 65530 games plus 45 give 65535 instead of
  // wrapping round to 39.
  const int32_t sum = Games + More;
  return static_cast<uint16_t>(sum < 0 ? 0 : sum > 65535 ? 65535 : sum);
}

}  // namespace money

using namespace money;

namespace {

// The ladder step i entered at position i + 2 with its value.
void EnterStep(int i) {
  // EnterStep(4) takes RiskLadder[4] and sets position 6. The same offset of 2 links index and
  // position in DrawLadderEntry and AdvanceFeatureLadder.
  Machine.RiskValue = LadderValue(i);
  Machine.RiskPos = static_cast<int8_t>(i + 2);
}

// Class 1..5 of a draw of 38 with the weights 20, 10, 5, 2 and 1.
int DrawClass() {
  const int32_t r = plat::Random(38);
  // The limits are running totals of the weights: 20, 30, 35, 37. A draw of 34 gives class 3, 36
  // gives class 4, and only 37 gives class 5.
  return r < 20 ? 1 : r < 30 ? 2 : r < 35 ? 3 : r < 37 ? 4 : 5;
}

}  // namespace

void TMainGame::ApplySymbolFeature() {
  TMachineState& M = Machine;
  if (Extra.Kind == 1) {
    // SymB must be 5 before the outer symbols count. B alone adds 5 games, A and B add 50, and all
    // three add 90; B with C but without A stays at 5.
    if (M.SpecialGamesTarget == 1 && M.SpecialPhase == 0 && M.SymB == 5) {
      int32_t add = 5;
      if (M.SymA == 5) {
        add += 45;
        if (M.SymC == 5) add += 40;
      }
      M.SpecialGamesToAdd = AddSpecialGames(M.SpecialGamesToAdd, add);
      M.FeatureTriggered = 1;
    }
    return;
  }
  if (Extra.Kind != 3 || M.SpecialPhase) return;

  const bool joker = M.SymB == 91;
  const uint16_t sg = M.SpecialGames;
  // The mode-5 round starts in two ways: on a ladder value of 270 with 1 to 9 special games and no
  // joker, or on a joker during special games. The second way leaves out 97 on both sides of the
  // joker and the game counts 13 and 17, which fall through to the joker cases below.
  if ((M.RiskValue == 270 && sg > 0 && sg < 10 && !joker) ||
      (sg > 0 && joker && !(M.SymA == 97 && M.SymC == 97) && sg != 13 && sg != 17)) {
    Extra.RoundFeatureFlag = 1;
    Extra.FeatureMode = 5;
    M.FeatureActive = 0;
    Extra.SecondLampOn = 0;
    M.GameState = 106;
    EnterStep(4);
    M.ButtonLit[1] = 1;
    M.FeatureTriggered = 1;
    // The ladder step stands in for the spin's win: its excess is not paid.
    if (SpinExcess) play::BookCredit(play::TBooking::Win, -SpinExcess);
    return;
  }
  if (!joker) return;

  const bool d98 = M.SymD == 98, e98 = M.SymE == 98;
  // The cases go from the outer symbols to the game count. The test for a target of 13 or 17 comes
  // last, so it applies only when no symbol pattern has matched.
  if (!d98 && !e98 && M.SymA == 97 && M.SymC == 97) {
    Extra.FeatureMode = 6;
    M.GameState = 101;
  } else if (d98 && !e98 && M.SymC == 97) {
    Extra.FeatureMode = 2;
    M.RiskPos = 8;
    M.RiskValue = LadderValue(6);
  } else if (!d98 && e98 && M.SymA == 97) {
    Extra.FeatureMode = 3;
    M.RiskPos = 18;
    M.RiskValue = LadderValue(16);
  } else if (d98 && e98) {
    Extra.FeatureMode = 4;
    Extra.StoredLadderIndex = 15;
    Extra.BankedSpecialGames = 0;
    Extra.BookingPhase = 0;
    M.RiskPos = 8;
    M.RiskValue = LadderValue(7);
  } else if (M.SpecialGamesTarget == 13 || M.SpecialGamesTarget == 17) {
    Extra.FeatureMode = 2;
    M.RiskPos = 8;
    M.RiskValue = LadderValue(7);
  } else {
    return;
  }
  // Mode 6 has already set state 101 and must keep it. The other modes go to state 106 with
  // FeatureActive set, which later lets AdvanceFeatureLadder keep the mode chosen here.
  if (Extra.FeatureMode != 6) {
    M.FeatureActive = 1;
    Extra.SecondLampOn = 0;
    M.GameState = 106;
    M.ButtonLit[1] = 1;
  }
  M.FeatureTriggered = 1;
  // The joker pays 3.00 during special games, in place of the spin's ladder excess; the
  // simulation books it apart from the credit.
  if (sg > 0) {
    // With a SpinExcess of 120 the credit gets 180 more, while the simulation adds the full 300 to
    // SimulationWon.
    if (InSimulation()) SimulationWon += 300;
    else play::BookCredit(play::TBooking::Win, 300 - SpinExcess);
  }
}

void TMainGame::CountFeatureSymbols() {
  TMachineState& M = Machine;
  if (Extra.Kind == 2) {
    // Counters 0 and 1 stop at 2 and are used up by the climbs in AdvanceFeatureLadder. Counter 2
    // is a flag that FeatureNextState reads. Three equal symbols do both: 98 three times raises
    // counter 0, if it is below 2, and sets the flag.
    if (M.SymA == 98 && M.SymC == 98 && Counter(0) < 2) {
      SetCounter(0, Counter(0) + 1);
      Play(EventSound(4));
    }
    if (M.SymA == 97 && M.SymC == 97 && Counter(1) < 2) {
      SetCounter(1, Counter(1) + 1);
      Play(EventSound(4));
    }
    if ((M.SymA == 97 && M.SymC == 97 && M.SymB == 97) || (M.SymA == 98 && M.SymC == 98 && M.SymB == 98)) {
      SetCounter(2, 1);
      Play(EventSound(4));
    }
  } else if (Extra.Kind == 3 && Extra.FeatureMode == 5) {
    // The mode-5 round has ended: a second ladder follows at position 15.
    Extra.FeatureMode = 0;
    M.FeatureActive = 0;
    Extra.SecondLampOn = 0;
    M.GameState = 106;
    TimerIn(800);
    M.RiskPos = 15;
    M.RiskValue = 130;
    M.ButtonLit[1] = 1;
    M.FeatureTriggered = 1;
    M.RiskBlinkCount = 0;
  }
}

uint8_t TMainGame::FeatureNextState() {
  // With the flag in counter 2 set, state 107 is held for 9 seconds. Otherwise the result is 103
  // and StateTimer stays as it was.
  if (Extra.Kind == 2 && Counter(2) > 0) {
    TimerIn(9000);
    return 107;
  }
  return 103;
}

void TMainGame::AdvanceFeatureLadder(bool) {
  TMachineState& M = Machine;
  if (Extra.Kind == 2) {
    if (M.SpecialGames != 0) {
      M.GameState = 105;
      TimerIn(300);
    } else {
      const int at = std::abs(M.RiskPos);
      int climb = -1;
      // Counter 0 pays for climbs below position 11, counter 1 for climbs from 12 to 20. Each call
      // spends one count and climbs one step, so two counts need two passes through state 106.
      if (Counter(0) > 0 && at < 11) climb = 0;
      else if (Counter(1) > 0 && at > 11 && at < 21) climb = 1;
      if (climb >= 0) {
        SetCounter(climb, Counter(climb) - 1);
        // RiskPos may be negative, and the climb keeps its sign: -7 becomes -8, with the value
        // LadderValue(6).
        M.RiskPos = static_cast<int8_t>(M.RiskPos > 0 ? M.RiskPos + 1 : M.RiskPos - 1);
        M.RiskValue = LadderValue(std::abs(M.RiskPos) - 2);
        M.GameState = 106;
        Stop(EventSound(5));
        Play(EventSound(5));
        TimerIn(2500);
      } else {
        M.GameState = 105;
      }
      // Positions 11 and 21 are the tops of the two ladders. This test comes after the climb, so a
      // step from 10 to 11 replaces state 106 and its 2.5 seconds with state 105 and 1 second.
      if (std::abs(M.RiskPos) == 11 || std::abs(M.RiskPos) == 21) {
        M.RiskBlinkCount = 255;
        M.GameState = 105;
        TimerIn(1000);
      }
    }
  } else if (Extra.Kind == 3) {
    if ((M.LastWin == 2 || M.LastWin == 3 || M.FeatureActive) && Extra.FeatureMode != 6) {
      // Without an active feature LastWin chooses the ladder range for DrawLadderEntry: 2 gives
      // mode 0 and 3 gives mode 1. An active feature keeps its own mode.
      if (!M.FeatureActive) Extra.FeatureMode = static_cast<uint8_t>(M.LastWin - 2);
      Extra.SecondLampOn = 0;
      M.GameState = 150;
      TimerIn(InSimulation() ? 100 : 2400);
      M.RiskPos = 0;
      M.ButtonLit[1] = 1;
    } else {
      M.GameState = 105;
      M.StateTimer = FrameTick;
    }
  } else {
    M.GameState = 105;
    TimerIn(1000);
  }
  // This comes last because it overrides the waiting times set in the branches above, whatever the
  // kind.
  if (InSimulation()) {
    M.StateTimer = FrameTick;
    M.RiskBlinkCount = 255;
  }
}

void TMainGame::DrawLadderEntry() {
  TMachineState& M = Machine;
  const uint8_t mode = Extra.FeatureMode;
  if (mode > 4) return;  // the ladder modes 5 and 6 take no random entry
  const int k = DrawClass();
  // Mode 0 gives steps 1 to 5, mode 1 steps 11 to 15, mode 3 steps 15 to 19, and modes 2 and 4
  // steps 5 to 9. In mode 2 a class of 5 gives step 9, position 11, which is a ladder top.
  const int s = mode == 0 ? k : mode == 1 ? 10 + k : mode == 3 ? 14 + k : 4 + k;
  if (mode == 4) {
    M.ExtraButtonArmed = 0;
    // Mode 4 makes a second, independent draw for the other ladder and keeps its index, 15 to 19,
    // for later.
    Extra.StoredLadderIndex = static_cast<uint8_t>(14 + DrawClass());
  }
  M.RiskValue = LadderValue(s);
  if (s == 9 || s == 19) M.RiskBlinkCount = 255;
  M.RiskPos = static_cast<int8_t>(s + 2);
}

void TMainGame::MoveChaseLight(bool Final) {
  TMachineState& M = Machine;
  const int n = M.ChaseFieldCount > 14 ? 14 : M.ChaseFieldCount;
  if (n == 0) return;
  if (Final) {
    // The weights are running totals; the last one is the sum of all.
    const int32_t r = plat::Random(M.ChaseWeight[n - 1]);
    // With totals 5, 15 and 20 a draw of 12 passes the first and stops at field 1. The bound n - 1
    // makes the last field take what remains.
    int g = 0;
    while (g < n - 1 && r > M.ChaseWeight[g]) ++g;
    M.ChasePos = static_cast<uint8_t>(g);
    return;
  }
  const uint8_t old = M.ChasePos;
  M.ChasePos = static_cast<uint8_t>(plat::Random(n));
  // A draw that hits the old field is repeated once. A second hit moves to field 0, or to field 1
  // from field 0, so no open-ended loop is needed.
  if (M.ChasePos == old) M.ChasePos = static_cast<uint8_t>(plat::Random(n));
  if (M.ChasePos == old) M.ChasePos = old != 0 ? 0 : 1;
}

bool LampGroupLamps(int k, int& First, int& Last) {
  const TMachineState& M = Machine;
  // LampGroupEnd holds the last lamp of each group, inclusive, and 99 marks a group without lamps.
  // With ends 3 and 7, group 1 covers lamps 4 to 7. First and Last are meaningful only when the
  // result is true.
  if (k < 0 || k > 3 || M.LampGroupEnd[k] == 99) return false;
  First = k == 0 ? 0 : M.LampGroupEnd[k - 1] + 1;
  Last = M.LampGroupEnd[k];
  return First <= Last && Last < std::min<int>(M.LampCount, 12);
}

bool LampGroupComplete(int k) {
  int first = 0, last = -1;
  // A group without a valid range counts as not complete, so it is never cleared as a finished
  // one.
  if (!LampGroupLamps(k, first, last)) return false;
  for (int i = first; i <= last; ++i)
    if (!Machine.LampState[i]) return false;
  return true;
}

void TMainGame::ClearCompletedLampGroups() {
  for (int k = 0; k < 4; ++k) {
    int first = 0, last = -1;
    if (LampGroupComplete(k) && LampGroupLamps(k, first, last))
      for (int i = first; i <= last; ++i) Machine.LampState[i] = 0;
  }
}

void TMainGame::UpdateSpecialGameLamps(bool UseTarget) {
  TMachineState& M = Machine;
  const int32_t C = UseTarget ? M.SpecialGamesTarget : M.SpecialGames;
  for (int i = 0; i < 40; ++i) {
    const int32_t e = M.SpecialEntries[i];
    const int32_t n = M.SpecialEntryCounts[i];
    // An entry that is not compared keeps its lamp until the game count is 0. With UseTarget an
    // entry of -1 and count 10 is left alone, while an entry above 0 with count 10 lights at
    // exactly 10 games.
    const bool compared = e == 0 || (UseTarget ? e > 0 && n > 0 : n > 0);
    if (compared) M.SpecialLamps[i] = n == C && n > 0;
    else if (C == 0) M.SpecialLamps[i] = 0;
  }
}
