// The credit's books under an impatient player on every demo machine: coins, starts, stops,
// risk presses, clicks and payouts at random moments while the displays count as they do
// in play, then settled. The ledger counts the coins and payouts where the input books
// them and the stakes and wins where the rules book them; the credit must come out at the
// ledger's figure to the cent, and the stakes and wins must agree with what the machine
// counts by itself (the bet and win totals, the games played).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datagen/model/cabinet_layout.h"
#include "datagen/machines/machine_source.h"
#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace m = dg::machine;
using play::TBooking;

#include "support/machine_globals.h"

namespace {

constexpr int kSpace = 57, kEnter = 28, kF1 = 59, kF12 = 88;

// What the rules booked, as the observer saw it.
struct Ledger {
  int64_t coins = 0, stakes = 0, wins = 0, paid = 0, capped = 0;
  int64_t shownPaid = 0;  // paid from a shown credit that was not the real one
  int64_t Expected(int64_t start) const { return start + coins - stakes + wins - paid - capped; }
};
Ledger* ledger = nullptr;

void Observe(TBooking kind, int32_t cents) {
  Ledger& l = *ledger;
  switch (kind) {
    case TBooking::Coin: l.coins += cents; break;
    case TBooking::Stake: l.stakes -= cents; break;
    case TBooking::Win: l.wins += cents; break;
    case TBooking::Capped: l.capped -= cents; break;
    case TBooking::Payout:
      // The display pays from what it shows down to the new target.
      l.paid -= cents;
      l.shownPaid += Machine.Credit - Machine.CreditTarget;
      break;
  }
}

std::vector<std::string> DemoMachines() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(KK_SOURCE_DIR) + "/data/machines"))
    if (e.path().extension() == ".machine") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Books : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    input.Ready = 1;
    engine.InputEngine = &input;
    Engine = &engine;
    MainGame = &game;
    ProgramPhase = PhasePlay;
    ledger = &books;
    play::BookingObserver = Observe;
  }
  void TearDown() override {
    play::BookingObserver = nullptr;
    ledger = nullptr;
    engine.InputEngine = nullptr;
    Engine = nullptr;
    MainGame = nullptr;
    Machine.ForcedResults = nullptr;
    Reset();
    ProgramPhase = 0;
  }
  static void Reset() {
    kktest::ClearPlayState();
  }

  // A demo machine as a session start leaves it: the digit display as the generator ships
  // it, the lowest offered bet, state 0 with its second to wait.
  void Load(const std::string& name) {
    Reset();
    const m::Source src = m::Load(std::string(KK_SOURCE_DIR) + "/data/machines/" + name + ".machine");
    plat::StringList lines;
    for (const auto& s : m::Emit(src).lines) lines.Add(s);
    std::string title;
    ASSERT_TRUE(TMenuText().ReadMachineLines(lines, "Machines\\" + name + ".txt", title)) << MachineFileError;
    Machine.HasDigitDisplay = dg::cab::MakeLayout(src, 0).digitDisplay ? 1 : 0;
    Machine.ForcedResults = &forced;
    Machine.ForcedLine = 4;
    Machine.ChasePos = 255;
    Machine.ExtraButtonArmed = 1;
    if (Machine.IsReelMachine) {
      int level = 1;
      while (level < 8 && !Machine.BetLevels[level]) ++level;
      static const int digit[9] = {0, 10, 25, 50, 100, 200, 300, 400, 500};
      static const int coin[9] = {0, 5, 10, 25, 50, 100, 500, 1000, 2000};
      Machine.BetLevel = Machine.PrevBetLevel = static_cast<uint8_t>(level);
      Machine.BetPerGame = Machine.HasDigitDisplay ? digit[level] : coin[level];
    }
    FrameTick = 100000;
    Machine.GameState = 0;
    Machine.StateTimer = FrameTick + 1000;
  }

  // One frame of play as the play frame runs it: the previous poll's flags, the game step,
  // the bounces and the displays counting toward their targets with the coin-slot lamp,
  // then the click latches cleared.
  void Frame(uint32_t ms = 20) {
    MouseWasDown = held[0] || held[1];
    EnterWasDown = held[2];
    FKeyWasDown = held[3];
    const auto down = [this](int key) { return input.KeyState[key] != 0; };
    held[0] = input.MouseState.rgbButtons[0] != 0;
    held[1] = input.MouseState.rgbButtons[1] != 0;
    held[2] = down(kEnter);
    held[3] = false;
    for (int k = 0; k < 5; ++k) held[3] = held[3] || down(kF1 + k);
    FrameTick += ms;
    engine.FrameDelta = static_cast<float>(ms) / 1000.0f;
    TMachineState& M = Machine;
    if (M.IsReelMachine) game.UpdateReelMachine();
    else game.UpdateSpecialGameMachine();
    for (uint8_t r = 0; r < 5; ++r)
      if (ReelBounce[r].SwingsLeft > 0) game.ReelBounceOffset(r);
    if (M.IsReelMachine) {
      if (M.HasDigitDisplay) {
        game.DrawCreditDisplay();
        game.DrawCoinSlotLamp();
      }
    } else if (M.CounterDisplay) {
      game.DrawCoinSlotLamp();
      game.DrawCreditCounters();
    } else {
      game.DrawCreditRollers();
      if (M.HasSpecialGames) {
        if (M.SpecialCounterIsDrum) game.DrawSpecialGameDrum();
        else game.DrawSpecialGameRollers();
      }
      game.DrawCoinSlotLamp();
    }
    Mouse.LeftClicked = Mouse.RightClicked = 0;
  }

  void Key(int code, bool isDown) { input.KeyState[code] = isDown ? 0x80 : 0; }
  void ReleaseAll() {
    for (uint8_t& k : input.KeyState) k = 0;
    for (uint8_t& b : input.MouseState.rgbButtons) b = 0;
    ClearHovers();
  }
  static void ClearHovers() {
    TMachineState& M = Machine;
    for (int i = 0; i <= 18; ++i) M.HoverFlags[i] = 0;
    M.CoinSlotHovered = M.CashOutHovered = M.LeverHovered = M.PlayCoinHovered = 0;
  }

  // The player's hands for this frame: keys held for short spells, and now and then a
  // click on a part of the machine.
  void Hands(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    auto spell = [&](int& left, double p, int longest) {
      if (left > 0) --left;
      else if (u(rng) < p) left = 1 + static_cast<int>(rng() % longest);
      return left > 0;
    };
    Key(kSpace, spell(space, 0.08, 12));
    // Coins now and then, and soon when the credit does not cover the next game.
    const TMachineState& M = Machine;
    const bool broke = M.Credit < (M.IsReelMachine ? M.BetPerGame : M.CostPerGame);
    const bool fkey = spell(coin, broke ? 0.05 : 0.004, 3);
    if (fkey && coin > 0 && coinKey < 0) coinKey = static_cast<int>(rng() % 5);
    if (!fkey) coinKey = -1;
    for (int k = 0; k < 5; ++k) Key(kF1 + k, k == coinKey);
    // F12: the reel machines see it only while ready for a game, the money machines always.
    Key(kF12, spell(payout, M.IsReelMachine ? 0.003 : 0.0002, 3));
    Key(kEnter, Machine.IsReelMachine && spell(bet, 0.002, 1));
    ClearHovers();
    // The cash-out tray is clicked rarely, any other part of the machine often.
    const bool cashOut = u(rng) < 0.0002;
    const bool click = cashOut || u(rng) < 0.03;
    input.MouseState.rgbButtons[0] = input.MouseState.rgbButtons[1] = 0;
    if (!click) return;
    const int button = static_cast<int>(rng() % 2);
    input.MouseState.rgbButtons[button] = 0x80;
    (button == 0 ? Mouse.LeftClicked : Mouse.RightClicked) = 1;
    const int part = static_cast<int>(rng() % 22);
    TMachineState& H = Machine;
    if (cashOut) H.CashOutHovered = 1;
    else if (part <= 18) H.HoverFlags[part] = 1;
    else if (part == 19) H.CoinSlotHovered = 1;
    else if (part == 20) H.LeverHovered = 1;
    else H.PlayCoinHovered = 1;
  }

  // The machine waits for a start and shows its real credit.
  static bool Idle() {
    const TMachineState& M = Machine;
    const bool ready = M.IsReelMachine ? M.GameState == 5 : M.GameState == 10;
    return ready && M.Credit == M.CreditTarget && M.SpecialGames == M.SpecialGamesTarget;
  }

  // Frames until the state is Until (false when it does not come within MaxFrames).
  bool RunTo(uint8_t Until, int MaxFrames = 20000) {
    for (int n = 0; n < MaxFrames && Machine.GameState != Until; ++n) Frame();
    return Machine.GameState == Until;
  }
  // Frames until the machine is idle; the highest credit shown meanwhile.
  int32_t SettleShowingMost(int MaxFrames = 20000) {
    int32_t most = Machine.Credit;
    for (int n = 0; n < MaxFrames && !Idle(); ++n) {
      Frame();
      most = std::max(most, Machine.Credit);
    }
    return most;
  }

  TKXEngine engine;
  TKXInputEngine input{nullptr};
  TMainGame game;
  plat::StringList forced;
  Ledger books;
  bool held[4] = {};
  int space = 0, coin = 0, coinKey = -1, payout = 0, bet = 0;
};

// A coin still counting up on the reel machine's digit display is kept by the stake of a
// game started in the next frame, and paid in full by a cash-out asked for in the next frame.
TEST_F(Books, ACoinStillCountingUpIsKeptByTheNextStartAndPaidByTheCashOut) {
  for (const int next : {kSpace, kF12}) {
    SCOPED_TRACE(next);
    Load("M1REEL3");
    ASSERT_EQ(Machine.BetPerGame, 10);
    Machine.Credit = Machine.CreditTarget = 1000;
    ASSERT_TRUE(RunTo(5));
    Key(kF1 + 4, true);  // F5: five bets, 0.50
    Frame();
    Key(kF1 + 4, false);
    ASSERT_EQ(Machine.CreditTarget, 1050);
    ASSERT_LT(Machine.Credit, 1050);  // the display is still counting
    Key(next, true);
    Frame();
    Key(next, false);
    const int32_t most = SettleShowingMost();
    ASSERT_TRUE(Idle()) << "state " << int(Machine.GameState);
    if (next == kSpace) {
      EXPECT_EQ(Machine.TotalBet, 10);
      EXPECT_EQ(Machine.Credit, 1040 + Machine.TotalWon);
    } else {
      EXPECT_EQ(most, 1050) << "the cash-out pays the whole credit";
      EXPECT_EQ(Machine.Credit, 0);
    }
  }
}

// A coin inserted late in a money game (disc 1 offered for its stop) is still counting up
// when the round is booked: it is kept, and the game's cost is taken once.
TEST_F(Books, ACoinInsertedLateInAMoneyGameIsKept) {
  Load("M5CYL3");
  for (const char* l : {"0", "0", "", "", "000000"}) forced.Add(l);
  Machine.ForcedActive = 1;
  Machine.Credit = Machine.CreditTarget = 1000;
  ASSERT_TRUE(RunTo(80));
  Key(kF1 + 4, true);  // F5: 5.00
  Frame();
  Key(kF1 + 4, false);
  ASSERT_EQ(Machine.CreditTarget, 1000 - Machine.CostPerGame + 500);
  Key(kSpace, true);  // disc 1 stopped at once
  SettleShowingMost();
  ASSERT_TRUE(Idle()) << "state " << int(Machine.GameState);
  EXPECT_EQ(Machine.LastWin, 0);
  EXPECT_EQ(Machine.Credit, 1000 - Machine.CostPerGame + 500);
}

// F12 while the discs start, before the game's cost is taken: the cost is taken, the
// rest is paid out, nothing is refunded (the classic counter and the credit rollers).
TEST_F(Books, APayoutBeforeTheCostIsTakenPaysTheCreditLessTheCost) {
  for (const char* name : {"M4DISC3", "M5CYL3"}) {
    SCOPED_TRACE(name);
    Load(name);
    books = Ledger{};
    Machine.Credit = Machine.CreditTarget = 1000;
    ASSERT_TRUE(RunTo(20));
    Key(kF12, true);
    Frame();
    Key(kF12, false);
    SettleShowingMost();
    ASSERT_TRUE(Idle()) << "state " << int(Machine.GameState);
    EXPECT_EQ(books.stakes, Machine.CostPerGame);
    EXPECT_EQ(books.paid, 1000 - Machine.CostPerGame + books.wins);
    EXPECT_EQ(books.shownPaid, books.paid);
    EXPECT_EQ(Machine.Credit, 0);
  }
}

// Thousands of games per machine. The differences the rules allow are counted apart: the
// credit is capped at 999.99 (the rest is lost), and without the digit display a win
// above 50 coins is counted as won but not paid into the tray.
TEST_F(Books, AnImpatientPlayerOnEveryDemoMachineLosesAndMakesNothing) {
  const std::vector<std::string> names = DemoMachines();
  ASSERT_EQ(names.size(), 7u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Load(name);
    books = Ledger{};
    space = coin = payout = bet = 0;
    coinKey = -1;
    std::mt19937 rng(20270103);
    plat::RandSeed = 4711;
    const TMachineState& M = Machine;
    const bool credit = !M.IsReelMachine || M.HasDigitDisplay;
    const int32_t start = credit ? 1000 : 0;
    if (credit) Machine.Credit = Machine.CreditTarget = start;
    const int32_t bet0 = M.TotalBet, won0 = M.TotalWon;
    int64_t trayPaid = 0, countedOnly = 0, coinsPerGame = 0;
    int games = 0, payouts = 0;
    // Thousands of games, then hands off until the machine is idle: nudges on offer are
    // ended or taken, so the last game can finish.
    int frames = 0;
    for (; frames < 4000000; ++frames) {
      const bool playing = games < 2000;
      if (!playing && Idle()) break;
      if (playing) {
        Hands(rng);
      } else {
        ReleaseAll();
        if (M.GameState == 45 && frames % 2 == 0) {
          input.MouseState.rgbButtons[0] = 0x80;
          Machine.HoverFlags[8] = Machine.HoverFlags[9] = 1;
        }
      }
      const uint8_t state = M.GameState;
      const int32_t won = M.TotalWon;
      const uint16_t tray = M.TrayCount;
      const int64_t paid = books.paid;
      Frame();
      if (M.IsReelMachine ? state == 6 && M.GameState == 10 : state == 30 && M.GameState != 30) {
        ++games;
        if (!credit) coinsPerGame += M.BetPerGame;  // a coin per game in the slot
      }
      if (!credit && state == 48) countedOnly += M.TotalWon - won;
      if (!credit && M.TrayCount > tray) trayPaid += M.BetPerGame;
      if (books.paid > paid) ++payouts;
      ASSERT_EQ(M.CreditTarget, books.Expected(start))
          << "frame " << frames << ", state " << int(state) << " -> " << int(M.GameState);
      ASSERT_GE(M.CreditTarget, 0);
      ASSERT_LE(M.Credit, 99999);
    }
    ASSERT_GE(games, 2000);
    ASSERT_TRUE(Idle()) << "state " << int(M.GameState);

    if (credit) {
      EXPECT_EQ(M.Credit, books.Expected(start));
      EXPECT_EQ(books.shownPaid, books.paid) << "the payouts paid the shown credit, not the real one";
      EXPECT_GT(payouts, 10);
      EXPECT_GT(books.coins, 0);
    } else {
      EXPECT_EQ(M.Credit, 0);
      EXPECT_EQ(books.coins + books.wins + books.paid, 0);
      EXPECT_EQ(trayPaid + countedOnly, M.TotalWon - won0);
    }
    // What the machine counts by itself agrees with the ledger.
    if (M.IsReelMachine) {
      EXPECT_EQ(M.Balance, M.TotalWon - M.TotalBet);
      if (credit) {
        EXPECT_EQ(books.stakes, M.TotalBet - bet0);
        EXPECT_EQ(books.wins, M.TotalWon - won0);
      } else {
        EXPECT_EQ(coinsPerGame, M.TotalBet - bet0);
      }
    } else {
      EXPECT_EQ(books.stakes, int64_t{games} * M.CostPerGame);
    }
    RecordProperty(name + "_wins", std::to_string(books.wins));
    RecordProperty(name + "_payouts", payouts);
  }
}

}  // namespace
