// Player input at the machine: stop and risk requests with the machine's reaction delay,
// the auto-stop and auto-risk toggles, coin insertion for both machine families, the bet
// level and the cash-out request.
#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Variables.h"

using namespace play;

namespace {

constexpr int SoundCoin = 13;
constexpr int SoundButton = 15;

// Cents per game by bet level 1..8, with and without the digit display.
constexpr int32_t kBetWithDigits[9] = {0, 10, 25, 50, 100, 200, 300, 400, 500};
// The bet level is the index, so entry 0 is only a filler. Level 4 means 100 cents with the digit
// display and 50 without.
constexpr int32_t kBetWithoutDigits[9] = {0, 5, 10, 25, 50, 100, 500, 1000, 2000};

// A coin goes in only while the display shows the target, no credit step is due, the
// game is not being paid out and the credit is below the machine's limit.
bool CoinAccepted() {
  // CreditLimit is in whole units and Credit in cents. The limit is tested before the coin is
  // added, so the last coin may go past it: with a limit of 50, a credit of 4999 still takes one.
  const TMachineState& m = Machine;
  return m.Credit < static_cast<int32_t>(m.CreditLimit) * 100 && m.Credit == m.CreditTarget &&
         m.CreditStepDue <= FrameTick && !m.GameOver;
}

// The highest of F1..F5 held: 1..5, or 0 when none.
int HighestFKey() {
  int k = 0;
  // Later keys overwrite earlier ones, so F2 and F5 together give 5. The sum relies on F1 to F5
  // having consecutive key codes.
  for (int i = 0; i < 5; ++i)
    if (KeyHeld(KeyF1 + i)) k = i + 1;
  return k;
}

bool CoinSlotClicked() { return Clicked() && Machine.CoinSlotHovered; }

void EndCompetition() {
  if (CompetitionMode && CompetitionRunning) {
    CompetitionRunning = 0;
    // Takes the target and not the displayed credit, so it must run before RequestPayout sets the
    // target to 0.
    CompetitionCredit = Machine.CreditTarget;
  }
}

}  // namespace

// Turns the space bar or a click on a fitting button into a stop request and holds it back for a
// random reaction time. True is returned in the frame in which the stop takes effect, so callers
// must ask again frame by frame for the countdown to run.
bool TMainGame::StopRequested() {
  TMachineState& m = Machine;
  const uint8_t* h = m.HoverFlags;
  const uint8_t state = m.GameState;
  bool request = KeyHeld(KeySpace);
  if (Clicked()) {
    // In state 102 the sensitive button depends on the machine: button 2 with StopHotspotAlt,
    // otherwise button 7.
    if (state == 102 && ((h[7] && !m.StopHotspotAlt) || (h[2] && m.StopHotspotAlt))) request = true;
    if (state == 105) {
      if (h[5] || h[6]) request = true;
    } else if (state == 150) {
      if (h[1]) request = true;
    }
    // Elsewhere a click counts only on a button that is lit as well as hovered, so a dark button
    // does not stop anything.
    if (state != 105 && state != 150)
      for (int i = 0; i < 3; ++i)
        if (m.ButtonLit[i] && h[i]) request = true;
  }
  bool result = request;
  // States 105 and 50 react at once; the delay below is for the others.
  if (state != 105 && state != 50) {
    if (m.StopDelay > 0) {
      // A request waits out the delay; presses during the countdown are not counted.
      m.StopDelay -= FrameSeconds();
      // The stop comes when the delay runs out, whether or not the key is still held.
      result = !(m.StopDelay > 0);
    } else if (request) {
      // If the upper bound is not above the lower one, the range becomes 0 and not negative.
      const int32_t range = m.StopDelayMax > m.StopDelayMin ? m.StopDelayMax - m.StopDelayMin : 0;
      // The bounds are milliseconds and StopDelay is seconds: with bounds of 100 and 300, a drawn
      // 150 gives (150 + 100) / 1000 = 0.25. A result of 0 lets the request through in this same
      // frame.
      m.StopDelay = static_cast<float>(plat::Random(range) + m.StopDelayMin) / 1000.0f;
      result = !(m.StopDelay > 0);
    }
  }
  // Sounds when the stop takes effect, not when the button is pressed.
  if (result && state != 105) PlaySlot(SoundButton);
  return result;
}

void TMainGame::ToggleAutoStop() {
  TMachineState& m = Machine;
  if (m.OffersAutoStop && m.HoverFlags[0] && Clicked()) {
    m.AutoStopOn = m.AutoStopOn ? 0 : 1;
    PlaySlot(SoundButton);
  }
}

void TMainGame::ToggleAutoRisk() {
  TMachineState& m = Machine;
  if (m.OffersAutoRisk && (m.HoverFlags[5] || m.HoverFlags[6]) && Clicked()) {
    m.AutoRiskOn = m.AutoRiskOn ? 0 : 1;
    PlaySlot(SoundButton);
  }
}

void TMainGame::InsertCoinByBet() {
  if (!CoinAccepted()) return;
  TMachineState& m = Machine;
  int k = HighestFKey();
  if (CoinSlotClicked()) k = 4;
  if (k == 0) return;
  const int32_t value = static_cast<uint16_t>(k * m.BetPerGame);
  PlaySlot(SoundCoin);
  const bool wasShort = m.BetPerGame > m.Credit;
  BookCredit(TBooking::Coin, value);
  m.PlayCoinFrame = 1;
  if (wasShort && m.BetPerGame <= m.CreditTarget) UpdateStatusPanel();
}

void TMainGame::InsertCoinFixed() {
  if (!CoinAccepted()) return;
  static constexpr int kUnits[6] = {0, 1, 5, 10, 20, 50};
  int units = kUnits[HighestFKey()];
  if (CoinSlotClicked()) units = 20;
  if (units == 0) return;
  PlaySlot(SoundCoin);
  BookCredit(TBooking::Coin, 10 * units);
}

// Moves to the next offered bet level on a new press of Enter, or on a new click on the play coin
// or the bet line. Force skips these checks. The right button steps down, everything else steps
// up.
void TMainGame::SelectBet(bool Force) {
  TMachineState& m = Machine;
  const float x = static_cast<float>(Mouse.X), y = static_cast<float>(Mouse.Y);
  m.BetLineHovered = x >= 0 && x < 131 * ScaleX && y > 479 * ScaleX && y < 506 * ScaleX ? 1 : 0;
  TLine& line1 = Lines[1];
  // Swaps only between the two hover colours, so a line coloured for another purpose keeps its
  // colour.
  if (line1.FixedColour == 0xBBBBFF || line1.FixedColour == 0xAAAAFF)
    line1.FixedColour = m.BetLineHovered ? 0xBBBBFF : 0xAAAAFF;

  const bool enter = KeyHeld(KeyEnter);
  const bool left = ButtonHeld(0), right = ButtonHeld(1);
  const bool press = !MouseWasDown && (left || right) && (m.PlayCoinHovered || m.BetLineHovered);
  if (!((enter && !EnterWasDown) || press || Force)) return;

  const int current = m.BetLevel;
  int level = current;
  if (right) {
    int found = 0;
    // Searches below the current level first, then wraps to the highest offered one. With levels
    // 2, 4 and 5 offered, right leads from 4 to 2 and from 2 to 5. If none is offered, the level
    // stays as it is.
    for (int l = current - 1; l >= 1 && !found; --l)
      if (l <= 8 && m.BetLevels[l]) found = l;
    for (int l = 8; l >= 1 && !found; --l)
      if (m.BetLevels[l]) found = l;
    if (found) level = found;
  } else {
    int found = 0;
    for (int l = current + 1; l <= 8 && !found; ++l)
      if (l >= 1 && m.BetLevels[l]) found = l;
    for (int l = 1; l <= 8 && !found; ++l)
      if (m.BetLevels[l]) found = l;
    if (found) level = found;
  }
  m.BetLevel = static_cast<uint8_t>(level);
  if (m.HasDigitDisplay && (left || right)) PlaySlot(SoundButton);
  // The range check protects the table; a level outside 1 to 8 leaves the bet as it was.
  if (level >= 1 && level <= 8) m.BetPerGame = m.HasDigitDisplay ? kBetWithDigits[level] : kBetWithoutDigits[level];
  UpdateStatusPanel();
  // Marks the press as used, so another call in the same frame does not step a second time.
  if (enter) EnterWasDown = 1;
  if (left || right) MouseWasDown = 1;
}

void TMainGame::CheckPayoutKey() {
  if (KeyHeld(KeyF12) || (Machine.CashOutHovered && Clicked())) Machine.GameOver = 1;
}

void TMainGame::RequestPayout(bool Pay) {
  TMachineState& m = Machine;
  bool pay = false;
  if (KeyHeld(KeyF12) || m.GameOver) {
    m.GameOver = 1;
    EndCompetition();
    pay = Pay;
  } else if (Clicked() && m.CashOutHovered) {
    m.GameOver = 1;
    if (Pay) EndCompetition();
    pay = Pay;
  }
  // While the discs start the game's cost is still to be taken (state 30), so it is not
  // paid out; the set GameOver pays the credit at the next call after that.
  const bool costDue = !m.IsReelMachine && (m.GameState == 20 || m.GameState == 21 || m.GameState == 30);
  if (pay && !costDue) PayOutTo(0);
}
