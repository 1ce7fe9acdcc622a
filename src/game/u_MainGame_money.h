// Helpers shared by the money machine's state machine and its special-game features
// (u_MainGame_money.cpp, u_MainGame_money_end.cpp, u_MainGame_features.cpp).
#pragma once
#include <cstdint>

namespace money {

// The simulation phase: timers that are not set there pass at once, money goes to
// SimulationWon, and no sound plays.
bool InSimulation();
// T > StateTimer: the state's timer has run out.
bool TimerOut();
// StateTimer := T + Ms.
void TimerIn(uint32_t Ms);
// The same outside the simulation; there the timer keeps its old value.
void TimerInPlay(uint32_t Ms);
// The auto-stop and auto-risk toggles, and the payout request outside the simulation.
void Toggles();
void Payout(bool Pay);
// The machine's sound slots, played and stopped only while sounds are on.
void Play(int Slot);
void Stop(int Slot);
void SetEndless(int Slot);  // endless repeats
void Loop(int Slot);       // endless repeats, then play
bool Playing(int Slot);
// Draws the bounce of reel or disc record r anew for its next stop.
void DrawBounce(int r);
// A left or right click latch of this frame.
bool Clicked();
// A left or right click latch while hover entry Flag is picked.
bool ClickedOn(int Flag);
// The ladder value of step i; 0 for a step the ladder does not have.
int32_t LadderValue(int i);
// An Extra feature counter; reads 0 and ignores writes beyond the machine's counters.
uint8_t Counter(int i);
void SetCounter(int i, uint8_t Value);
// The slot numbers of the machine's three sound lists; 0 (no sound) outside the lists.
uint8_t EventSound(int i);
uint8_t LadderSound(int i);
uint8_t EntrySound(int i);
// The ladder excess (cents) that the evaluation running now has paid into the credit; the
// bookings that stand in for the spin's win (Extra features, the plain win) take it back.
inline int32_t SpinExcess = 0;

// 16-bit sums that stay within 0..65535.
uint16_t AddSpecialGames(uint16_t Games, int32_t More);

// One step of the states from the evaluation to the end of a game (100 to 255).
void StepEndStates();

}  // namespace money
