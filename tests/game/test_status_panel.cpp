// Help and status lines: the money text, the labels of both languages, the digit-display
// layout, the money hiscore and its sound, the help texts, the bet-coin atlas cell and the
// scattered tray coins.
#include <gtest/gtest.h>

#include <climits>

#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "shell/u_Variables.h"
#include "support/play_rig.h"

using kktest::PlayRig;

namespace {

// Each test gets its own rig, writes the globals Machine, Lines, Language and MoneyHiscore, calls
// one method of rig.game and reads the result from those globals or from the rig. Values a test
// does not set, such as Language 0 or an empty hiscore, are expected to be in place once the rig
// is built.
class StatusPanel : public ::testing::Test {
 protected:
  PlayRig rig;
};

// The sign has to be split off before dividing: -5 / 100 is 0 and would lose the minus, and -1205
// % 100 is -5, not 05. INT_MIN needs a 64-bit amount, as its positive value does not fit an int.
TEST(MoneyText, DollarsDotTwoCentDigits) {
  const struct {
    int64_t cents;
    const char* text;
  } cases[] = {{0, "$0.00"},          {5, "$0.05"},     {7, "$0.07"},       {100, "$1.00"},
               {1205, "$12.05"},      {-1205, "-$12.05"}, {-5, "-$0.05"},
               {INT_MIN, "-$21474836.48"}};
  for (const auto& c : cases) EXPECT_EQ(play::MoneyText(c.cents), c.text) << c.cents;
}

TEST_F(StatusPanel, LabelsAndValuesWithoutTheDigitDisplay) {
  Machine.BetPerGame = 50;
  Machine.TotalBet = 1500;
  Machine.TotalWon = 295;
  Machine.Balance = -1205;
  rig.game.UpdateStatusPanel();
  EXPECT_EQ(Lines[1].Text, "BET: $0.50");
  EXPECT_EQ(Lines[2].Text, "LOST: $15.00");
  EXPECT_EQ(Lines[3].Text, "WON: $2.95");
  EXPECT_EQ(Lines[4].Text, "BALANCE: -$12.05");
  EXPECT_EQ(Lines[5].Text, "");  // no stored hiscore yet
  EXPECT_EQ(Lines[6].Text, "");
  // A balance of -1205 is not above the hiscore of 0, so nothing is stored.
  EXPECT_EQ(NewMoneyHiscore, 0);
  for (int l = 1; l <= 6; ++l) {
    EXPECT_EQ(Lines[l].FixedColour, 0xAAAAFF) << l;
    EXPECT_EQ(Lines[l].XOffset, -20) << l;
    EXPECT_EQ(Lines[l].LetterStep, -1) << l;
  }

  Language = 1;
  MoneyHiscore = 1000;
  rig.game.UpdateStatusPanel();
  EXPECT_EQ(Lines[1].Text, "EINSATZ: $0.50");
  EXPECT_EQ(Lines[4].Text, "INSGESAMT: -$12.05");
  EXPECT_EQ(Lines[5].Text, "HISCORE: $10.00");
}

TEST_F(StatusPanel, DigitDisplayShowsOnlyBalanceAndHiscore) {
  Machine.HasDigitDisplay = 1;
  Machine.BetPerGame = 50;
  Machine.Balance = 0;
  MoneyHiscore = 80;
  // Filled beforehand so that the clearing shows; the text has 29 characters, matching TextLength.
  Lines[7].Text = "THROW MONEY IN TO CONTINUE...";
  Lines[7].TextLength = 29;
  rig.game.UpdateStatusPanel();
  for (int l = 1; l <= 3; ++l) EXPECT_EQ(Lines[l].Text, "") << l;
  EXPECT_EQ(Lines[4].Text, "BALANCE: $0.00");
  EXPECT_EQ(Lines[5].Text, "HISCORE: $0.80");
  EXPECT_EQ(Lines[7].Text, "");  // the help panel's last line is hidden
  EXPECT_EQ(Lines[4].XOffset, 24);
  EXPECT_EQ(Lines[5].XOffset, -20);
  EXPECT_EQ(Lines[6].XOffset, 0);
  EXPECT_EQ(Lines[1].LetterStep, 0);
  EXPECT_EQ(Lines[4].LetterStep, -1);
}

TEST_F(StatusPanel, EveryRiseAboveTheHiscoreIsANewHiscoreWithItsSound) {
  const bool sounds = rig.WithSounds();
  Machine.Balance = 150;
  rig.game.UpdateStatusPanel();
  EXPECT_EQ(MoneyHiscore, 150);
  EXPECT_EQ(NewMoneyHiscore, 1);
  EXPECT_EQ(Lines[5].Text, "HISCORE: $1.50");
  EXPECT_EQ(Lines[6].Text, "NEW HISCORE!");
  if (sounds) {
    EXPECT_TRUE(rig.Played(1));
  }

  // Forget the first sound, or it would still count as played after the second update.
  rig.Silence();
  rig.game.UpdateStatusPanel();  // the same balance: no new hiscore
  EXPECT_EQ(Lines[6].Text, "");
  if (sounds) {
    EXPECT_FALSE(rig.Played(1));
  }

  // One cent more is enough.
  Machine.Balance = 151;
  Language = 1;
  rig.game.UpdateStatusPanel();
  EXPECT_EQ(MoneyHiscore, 151);
  EXPECT_EQ(Lines[6].Text, "NEUE HISCORE!");
  if (sounds) {
    EXPECT_TRUE(rig.Played(1));
  }
}

TEST_F(StatusPanel, HelpPanelTextsByLanguageAndDisplay) {
  // Start from an offset the digit layout uses, so that the reset to 0 can be seen.
  for (int l = 1; l <= 7; ++l) Lines[l].XOffset = 24;
  rig.game.ShowHelpPanel();
  EXPECT_EQ(Lines[1].Text, "RETURN OR CLICK ONTO COIN: CHANGE BET");
  EXPECT_EQ(Lines[2].Text, "SPACE OR CLICK ONTO ARM: SPIN REELS");
  EXPECT_EQ(Lines[6].Text, "ESC: RETURN TO MAIN MENU");
  EXPECT_EQ(Lines[7].Text, "");
  for (int l = 1; l <= 7; ++l) EXPECT_EQ(Lines[l].XOffset, 0);

  Machine.HasDigitDisplay = 1;
  Language = 1;
  rig.game.ShowHelpPanel();
  EXPECT_EQ(Lines[1].Text, "F1 - F5: GELD EINWERFEN");
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the C
  // of CK would join \xDC.
  EXPECT_EQ(Lines[5].Text, "F9: KAMERA ZUR\xDC" "CKSETZEN");
  EXPECT_EQ(Lines[7].Text, "GELD EINWERFEN, UM WEITERZUSPIELEN...");
  Machine.HasDigitDisplay = 0;
  rig.game.ShowHelpPanel();
  EXPECT_EQ(Lines[1].Text, "RETURN ODER AUF M\xDCNZE KLICKEN: EINSATZ \xC4NDERN");
}

// Cells lie four to a row, 0.22265625 apart from 0.0025: level 6 is column (6 - 1) % 4 = 1, row (6
// - 1) / 4 = 1, so u and v are both 0.22515625. With the digit display the level is ignored and
// column 2 of row 0 is used.
TEST_F(StatusPanel, BetCoinCellByLevelOrDigitDisplay) {
  const struct {
    uint8_t digits, level;
    float ou, ov;
  } cases[] = {{0, 1, 0.0025f, 0.0025f},      {0, 4, 0.67046875f, 0.0025f}, {0, 5, 0.0025f, 0.22515625f},
               {0, 6, 0.22515625f, 0.22515625f}, {0, 8, 0.67046875f, 0.22515625f}, {1, 6, 0.4478125f, 0.0025f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.digits) << "/" << int(c.level));
    Machine.HasDigitDisplay = c.digits;
    Machine.BetLevel = c.level;
    // The whole event list is compared, so events of the previous case must go.
    rig.scene.Clear();
    rig.game.SetBetCoinTexture();
    char want[96];
    std::snprintf(want, sizeof want, "C:%.4f,%.4f,%.4f,%.4f", 0.21765625f, 0.21765625f, c.ou, c.ov);
    EXPECT_EQ(rig.scene.Events(), std::vector<std::string>{want});
  }
}

// TrayArea holds x start, width, z start and depth in tenths: -300 and 600 give x from -30 to
// below 30, 100 and 50 give z from 10 to below 15.
TEST_F(StatusPanel, TrayCoinsScatterInTheTrayAreaAllOrTheFirstFifty) {
  Machine.TrayArea[0] = -300;
  Machine.TrayArea[1] = 600;
  Machine.TrayArea[2] = 100;
  Machine.TrayArea[3] = 50;
  // A fixed seed repeats the same positions each run, so the final inequality cannot fail by
  // chance.
  plat::RandSeed = 42;
  rig.game.ScatterTrayCoins(true);
  for (int i = 1; i <= 255; ++i) {
    EXPECT_GE(Machine.TrayCoinX[i], -30);
    EXPECT_LT(Machine.TrayCoinX[i], 30);
    EXPECT_GE(Machine.TrayCoinZ[i], 10);
    EXPECT_LT(Machine.TrayCoinZ[i], 15);
    EXPECT_GE(Machine.TrayCoinTurn[i], 0);
    EXPECT_LT(Machine.TrayCoinTurn[i], 2 * 3.1416f);
  }
  // Coin 51 is the first that a partial scatter must leave alone and 255 the last; coin 1 must
  // move.
  const float coin51 = Machine.TrayCoinX[51], coin255 = Machine.TrayCoinTurn[255], coin1 = Machine.TrayCoinX[1];
  rig.game.ScatterTrayCoins(false);
  EXPECT_EQ(Machine.TrayCoinX[51], coin51);
  EXPECT_EQ(Machine.TrayCoinTurn[255], coin255);
  EXPECT_NE(Machine.TrayCoinX[1], coin1);
}

}  // namespace
