// Small helpers of the play routines: this frame's key and button states of the engine's
// input object, the click latches, and the sound slots played while sounds are on.
#pragma once
#include <cstdint>
#include <string>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "framework/u_music.h"
#include "shell/u_Variables.h"

namespace play {

// DirectInput key codes the game reads.
constexpr int KeyEscape = 1, KeyI = 23, KeyEnter = 28, KeyLShift = 42, KeyRShift = 54, KeySpace = 57;
constexpr int KeyF1 = 59, KeyF5 = 63, KeyF9 = 67, KeyF12 = 88;
constexpr int KeyUp = 200, KeyPageUp = 201, KeyLeft = 203, KeyRight = 205, KeyDown = 208, KeyPageDown = 209;

// The flags every game sound is played with (a secondary segment).
constexpr uint32_t SoundFlags = 0x4080;

inline TKXInputEngine* Input() { return Engine ? Engine->InputEngine : nullptr; }

inline bool KeyHeld(int key) {
  TKXInputEngine* in = Input();
  return in && in->KeyDown(key);
}

inline bool ButtonHeld(int button) {
  TKXInputEngine* in = Input();
  return in && in->MouseButtonDown(button);
}

inline bool Clicked() { return Mouse.LeftClicked || Mouse.RightClicked; }

inline void PlaySlot(int slot) {
  if (SoundsOn && MusicEngine) MusicEngine->PlaySound(SoundFlags, slot);
}

// Stops the machine's own sound slots 8 .. 8 + MachineSoundLast while sounds are on.
inline void StopMachineSounds() {
  if (!SoundsOn || !MusicEngine) return;
  for (int k = 8; k <= MachineSoundLast + 8; ++k) MusicEngine->StopSound(k);
}

// "$" + whole units + "." + two cent digits; a negative amount gets "-" in front.
std::string MoneyText(int64_t Cents);

// The simulation's money text: "-" for a loss, whole units, ".", two cent digits.
std::string SimulationMoneyText(int64_t Cents);

// The credit's books. A rule moves money by adding to or taking from CreditTarget, the
// real credit, never by setting it from the shown Credit, which may still be counting
// toward it; so nothing the display has not counted yet is lost or paid twice.
enum class TBooking : uint8_t { Coin, Stake, Win, Payout, Capped };

// An observer of every booking in play (a test's ledger); none in the game.
inline void (*BookingObserver)(TBooking Kind, int32_t Cents) = nullptr;

inline void BookCredit(TBooking Kind, int32_t Cents) {
  Machine.CreditTarget += Cents;
  if (BookingObserver) BookingObserver(Kind, Cents);
}

// A payout runs the credit down to Rest. It pays the real credit: while the display is
// still counting toward another target it waits (false) and the caller asks again later.
inline bool PayOutTo(int32_t Rest) {
  TMachineState& m = Machine;
  if (m.CreditTarget == Rest) return true;
  if (m.Credit != m.CreditTarget) return false;
  const int32_t paid = m.CreditTarget - Rest;
  m.CreditTarget = Rest;
  if (BookingObserver) BookingObserver(TBooking::Payout, -paid);
  return true;
}

inline float FrameSeconds() { return Engine ? Engine->FrameDelta : 0.0f; }

}  // namespace play
