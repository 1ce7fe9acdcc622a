// The return-to-player table's player: plays the machine that is read into the shared
// machine record by the game's own rule code (TMainGame.UpdateReelMachine and
// UpdateSpecialGameMachine), headless, one game step per frame on a fixed clock, and keeps
// the books of every game.
//
// The player inserts coins when the credit does not cover a game, starts games, and takes
// every win as it comes: no risk press, no hold, no auto toggle, no extra button, no early
// stop. A nudge phase is ended by its END control; where the machine gives it none (the
// nudging ends by itself on a win) the nudges are spent on the first reel, upward. The
// money machines play their special games, chase lights and ladders by their own rules.
// No forced-result list is used. The shown credit and special games are settled at their
// targets after every step (the displays would count them there), so no booking depends on
// how far a display had counted.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "game/u_MainGame.h"

namespace rtp {

// One game: the stake the machine took and what it gave back (into the credit, or as
// coins into the tray and the counted rest), in cents.
struct GameBooks {
  int32_t staked = 0;
  int32_t won = 0;
};

// What the player met and the money that passed the machine's front.
struct Counts {
  int64_t games = 0;
  int64_t hits = 0;             // games with any win
  int64_t ladders = 0;          // games that reached the risk ladder
  int64_t chaseLights = 0;      // games that ran the chase light
  int64_t specialSeries = 0;    // special-game series begun (the count left 0)
  int64_t specialPlayed = 0;    // games played as special games
  int64_t nudgePhases = 0;      // games with nudges granted
  int64_t jackpots = 0;         // jackpot hits
  int64_t coins = 0;            // money inserted, cents
  int64_t paidOut = 0;          // money paid out to the player (cash-out at a limit or cap)
  int64_t staked = 0, won = 0;  // sums of the game books
};

class Player {
 public:
  // Starts a session on the machine read into Machine; the two flags are those the asset
  // loader sets from the machine's meshes. Seeds the game's generator with Seed.
  Player(bool DigitDisplay, bool JackpotMesh, uint32_t Seed, uint32_t StepMs = 20);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays one game, from the stake to the machine standing idle again; false when it does
  // not end within a generous frame budget (a machine that waits for something the player
  // does not do).
  bool PlayGame(GameBooks& Books);

  const Counts& counts() const { return counts_; }
  uint64_t frames() const { return frames_; }

 private:
  void Hands();
  void InsertCoins();
  // One frame: the step and the displays settled; returns the stake taken and the money
  // given in this frame.
  GameBooks Step();

  TKXEngine engine_;
  TKXInputEngine input_{nullptr};
  TMainGame game_;
  TKXEngine* savedEngine_ = nullptr;
  TMainGame* savedGame_ = nullptr;
  uint32_t stepMs_;
  bool reel_;
  bool pressed_ = false;  // the mouse button was down at the previous poll
  uint64_t frames_ = 0;
  Counts counts_;
};

// The return of stakes (total won / total staked, per cent) of a run of games with its 95 %
// interval by batch means: the games, in order, are cut into kBatches batches of equal size
// (the last few games that do not fill a batch are left out); the batch returns are
// averaged, and the interval is their mean +- t(0.975, kBatches - 1) x standard deviation /
// sqrt(kBatches). Batch means stay honest when a game carries state into the next
// (special games, ladder lamps).
constexpr int kBatches = 20;
constexpr double kStudent975 = 2.093;  // t(0.975) with 19 degrees of freedom

struct Interval {
  int64_t games = 0;  // games in the batches
  double percent = 0, low = 0, high = 0;
};
Interval BatchMeans(const std::vector<GameBooks>& Games);

}  // namespace rtp
