#include "rtp/return_player.h"

#include <cmath>

#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Variables.h"

namespace rtp {

namespace {

// Frames one game may take before the player gives up on it: over half an hour of play.
constexpr int kFrameBudget = 100000;
// The coin the player inserts: F4, which is 2.00 on the money machines and four bets on the
// reel machines with the digit display.
constexpr int kCoinKey = play::KeyF1 + 3;

// The frame tick is 32-bit milliseconds and wraps after 49.7 days, which a long run reaches:
// between games the clock and every deadline are moved back together.
void RebaseClock() {
  constexpr uint32_t kStart = 100000;
  if (FrameTick < 0x40000000u) return;
  const uint32_t shift = FrameTick - kStart;
  TMachineState& m = Machine;
  for (uint32_t* due : {&m.CreditRollEnd, &m.CreditStepDue, &m.SpecialRollEnd, &m.SpecialStepDue, &m.StateTimer,
                        &m.ChaseStepDue})
    *due = *due > shift ? *due - shift : 0;
  FrameTick = kStart;
}

bool Idle(bool Reel) {
  const uint8_t s = Machine.GameState;
  return Reel ? (s == 0 || s == 5) : s == 10;
}

}  // namespace

Player::Player(bool DigitDisplay, bool JackpotMesh, uint32_t Seed, uint32_t StepMs)
    : stepMs_(StepMs), reel_(Machine.IsReelMachine != 0) {
  savedEngine_ = Engine;
  savedGame_ = MainGame;
  input_.Ready = 1;
  engine_.InputEngine = &input_;
  Engine = &engine_;
  MainGame = &game_;
  ProgramPhase = PhasePlay;
  CompetitionMode = CompetitionRunning = StartTextShown = 0;
  SoundsOn = 0;
  MouseWasDown = EnterWasDown = FKeyWasDown = 0;
  Mouse = TMouseState{};

  TMachineState& m = Machine;
  m.HasDigitDisplay = DigitDisplay ? 1 : 0;
  m.HasJackpotMesh = JackpotMesh ? 1 : 0;
  m.ForcedActive = 0;
  FrameTick = 100000;
  game_.StartSession();
  plat::RandSeed = Seed;
  if (reel_) {
    // The bet button pressed once at the top level wraps to the lowest offered level and
    // sets its bet, the level a new player starts at.
    m.BetLevel = 8;
    game_.SelectBet(true);
    m.PrevBetLevel = m.BetLevel;
  }
}

Player::~Player() {
  engine_.InputEngine = nullptr;
  Engine = savedEngine_;
  MainGame = savedGame_;
  MouseWasDown = 0;
}

void Player::Hands() {
  TMachineState& m = Machine;
  const uint8_t s = m.GameState;
  for (uint8_t& key : input_.KeyState) key = 0;
  // SPACE only to start a reel machine game: held later it would stop reels or take a risk.
  if (reel_ && s == 5 && (!m.HasDigitDisplay || m.Credit >= m.BetPerGame)) input_.KeyState[play::KeySpace] = 0x80;
  for (int e = 8; e <= 18; ++e) m.HoverFlags[e] = 0;
  bool press = false;
  if (reel_ && s == 45 && Nudge.NudgesLeft > 0 && !pressed_) {
    if (!Nudge.AutoEndOnWin) {
      m.HoverFlags[8] = 1;  // END
      press = true;
    } else if (Nudge.Direction[0] == 0) {
      m.HoverFlags[9] = 1;  // reel 0 up: the machine has no END to end the phase with
      press = true;
    }
  }
  MouseWasDown = pressed_ ? 1 : 0;
  input_.MouseState.rgbButtons[0] = press ? 0x80 : 0;
  pressed_ = press;
  EnterWasDown = FKeyWasDown = 0;
}

void Player::InsertCoins() {
  TMachineState& m = Machine;
  const uint8_t s = m.GameState;
  const int32_t before = m.CreditTarget;
  input_.KeyState[kCoinKey] = 0x80;
  if (!reel_ && s == 10 && m.Credit < m.CostPerGame && m.CoinsAccepted && !m.GameOver) {
    game_.InsertCoinFixed();
  } else if (reel_ && m.HasDigitDisplay && s == 5 && m.Credit < m.BetPerGame) {
    game_.InsertCoinByBet();
  }
  input_.KeyState[kCoinKey] = 0;
  counts_.coins += m.CreditTarget - before;
  m.Credit = m.CreditTarget;
}

GameBooks Player::Step() {
  TMachineState& m = Machine;
  const uint8_t state = m.GameState;
  const int32_t credit = m.CreditTarget, bet = m.TotalBet, won = m.TotalWon;
  const uint16_t specialGames = m.SpecialGames;
  FrameTick += stepMs_;
  engine_.FrameDelta = static_cast<float>(stepMs_) / 1000.0f;
  if (reel_) {
    game_.UpdateReelMachine();
    // The drawing plays the bounces out; the nudge grant waits for them.
    for (uint8_t r = 0; r < 5; ++r)
      if (ReelBounce[r].SwingsLeft > 0) game_.ReelBounceOffset(r);
  } else {
    game_.UpdateSpecialGameMachine();
  }
  Mouse.LeftClicked = Mouse.RightClicked = 0;
  m.Credit = m.CreditTarget;
  m.SpecialGames = m.SpecialGamesTarget;
  ++frames_;
  if (specialGames == 0 && m.SpecialGames > 0) ++counts_.specialSeries;

  GameBooks f;
  int32_t other = m.CreditTarget - credit;
  if (reel_) {
    f.staked = m.TotalBet - bet;
    if (m.HasDigitDisplay) {
      other += f.staked;  // the bet came off the credit
    } else {
      other = 0;  // no credit: the win is the coins into the tray and the counted rest
      f.won = m.TotalWon - won;
    }
  } else if (state == 30 && m.GameState != 30) {
    f.staked = m.CostPerGame;
    other += f.staked;
  }
  if (other > 0) f.won += other;
  if (other < 0) counts_.paidOut -= other;
  return f;
}

bool Player::PlayGame(GameBooks& Books) {
  TMachineState& m = Machine;
  Books = GameBooks{};
  bool started = false, ladder = false, chase = false, nudges = false, jackpot = false;
  RebaseClock();
  for (int n = 0; n < kFrameBudget; ++n) {
    Hands();
    InsertCoins();
    const GameBooks f = Step();
    if (f.staked > 0) {
      started = true;
      if (!reel_ && m.PlayedAsSpecialGame) ++counts_.specialPlayed;
    }
    Books.staked += f.staked;
    Books.won += f.won;
    const uint8_t s = m.GameState;
    ladder |= s == 105;
    chase |= s == 101 || s == 102;
    nudges |= reel_ && s == 45;
    jackpot |= reel_ && m.JackpotHit != 0;
    if (started && Idle(reel_)) {
      Counts& c = counts_;
      ++c.games;
      c.hits += Books.won > 0;
      c.ladders += ladder;
      c.chaseLights += chase;
      c.nudgePhases += nudges;
      c.jackpots += jackpot;
      c.staked += Books.staked;
      c.won += Books.won;
      return true;
    }
  }
  return false;
}

Interval BatchMeans(const std::vector<GameBooks>& Games) {
  Interval r;
  const size_t n = Games.size() / kBatches;
  if (n == 0) return r;
  double returns[kBatches];
  int64_t staked = 0, won = 0;
  for (int b = 0; b < kBatches; ++b) {
    int64_t s = 0, w = 0;
    for (size_t i = b * n; i < (b + 1) * n; ++i) {
      s += Games[i].staked;
      w += Games[i].won;
    }
    returns[b] = s > 0 ? 100.0 * static_cast<double>(w) / static_cast<double>(s) : 0;
    staked += s;
    won += w;
  }
  double mean = 0;
  for (double x : returns) mean += x;
  mean /= kBatches;
  double var = 0;
  for (double x : returns) var += (x - mean) * (x - mean);
  var /= kBatches - 1;
  const double half = kStudent975 * std::sqrt(var / kBatches);
  r.games = static_cast<int64_t>(n) * kBatches;
  r.percent = staked > 0 ? 100.0 * static_cast<double>(won) / static_cast<double>(staked) : 0;
  r.low = r.percent - half;
  r.high = r.percent + half;
  return r;
}

}  // namespace rtp
