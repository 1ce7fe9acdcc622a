// Help and status lines of the play screen, the bet-coin atlas cell and the coins in the
// payout tray.
#include <cstdlib>

#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"

using namespace play;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int SoundHiscore = 1;
constexpr int32_t BetLineColour = 0xAAAAFF;

// One text in both languages. The German strings hold umlauts as single bytes, so they are not
// UTF-8.
struct HelpText {
  const char* english;
  const char* german;
};

// Lines 1..7 of the help panel; lines 1 and 7 by the digit display (with, without).
constexpr HelpText kHelpWithDigits1 = {"F1 - F5: INSERT MONEY", "F1 - F5: GELD EINWERFEN"};
constexpr HelpText kHelpWithoutDigits1 = {"RETURN OR CLICK ONTO COIN: CHANGE BET",
                                          "RETURN ODER AUF M\xDCNZE KLICKEN: EINSATZ \xC4NDERN"};
// Some literals are split after \xDC because a hex escape takes in every hex digit that follows:
// the C of CKSETZEN would otherwise become part of the escape. Before a letter such as N no split
// is needed.
constexpr HelpText kHelp2to6[5] = {
    {"SPACE OR CLICK ONTO ARM: SPIN REELS", "SPACE ODER HEBEL ANKLICKEN: SPIEL STARTEN"},
    {"CURSORKEYS: ROTATE CAMERA", "CURSORTASTEN: KAMERA ROTIEREN"},
    {"PAGE UP / DOWN: ZOOM CAMERA", "BILD HOCH / RUNTER: KAMERA ZOOMEN"},
    {"F9: RESET CAMERA", "F9: KAMERA ZUR\xDC" "CKSETZEN"},
    {"ESC: RETURN TO MAIN MENU", "ESC: ZUR\xDC" "CK ZUM MEN\xDC"},
};
constexpr HelpText kHelpWithDigits7 = {"THROW MONEY IN TO CONTINUE...", "GELD EINWERFEN, UM WEITERZUSPIELEN..."};

// Labels of status lines 1..5: English, German.
constexpr HelpText kStatusLabels[5] = {
    {"BET: ", "EINSATZ: "},     {"LOST: ", "VERSPIELT: "}, {"WON: ", "GEWONNEN: "},
    {"BALANCE: ", "INSGESAMT: "}, {"HISCORE: ", "HISCORE: "},
};

// Without a menu nothing is laid out, yet the callers have already set their line texts.
void LayOut(const char* x, const char* y, const char* behaviour) {
  if (!Menu) return;
  Menu->LayoutLinesX(x);
  Menu->LayoutLinesY(y);
  Menu->SetLineBehaviour(behaviour);
}

}  // namespace

// A negative amount is formatted as its positive value behind a minus sign, so -5 gives "-$0.05".
// The cents are padded in front and cut to the last two digits: 1205 leaves 5, "005" is cut to
// "05", and the result is "$12.05".
std::string play::MoneyText(int64_t Cents) {
  if (Cents < 0) return "-" + MoneyText(-Cents);
  const std::string cents = "00" + plat::IntToStr(Cents % 100);
  return "$" + plat::IntToStr(Cents / 100) + "." + cents.substr(cents.size() - 2);
}

void TMainGame::ShowHelpPanel() {
  const bool digits = Machine.HasDigitDisplay != 0;
  for (int l = 1; l <= 7; ++l) Lines[l].XOffset = 0;
  if (Language == 0 || Language == 1) {
    const bool en = Language == 0;
    auto pick = [en](const HelpText& t) { return std::string(en ? t.english : t.german); };
    Lines[1].Text = pick(digits ? kHelpWithDigits1 : kHelpWithoutDigits1);
    for (int l = 2; l <= 6; ++l) Lines[l].Text = pick(kHelp2to6[l - 2]);
    Lines[7].Text = digits ? pick(kHelpWithDigits7) : std::string();
  }
  LayOut("1-10,2-10,3-10,4-10,5-10,6-10,7-10,",
         digits ? "1135,2170,3205,4240,5275,6310,7550," : "1335,2370,3405,4440,5475,6510,",
         "013-A0000,023-A0000,033-A0000,043-A0000,053-A0000,063-A0000,073-K0000,");
}

// Rebuilds the lines from their labels on each call, so the amounts appended with += never pile
// up. Unlike the help panel, any language other than 0 gets the German labels here.
void TMainGame::UpdateStatusPanel() {
  TMachineState& m = Machine;
  const bool digits = m.HasDigitDisplay != 0;
  const bool en = Language == 0;
  if (Lines[7].TextLength > 0) {
    Lines[7].Text.clear();
    LayOut("7-30,", "7007,", "073-A0000,");
  }
  for (int l = 1; l <= 5; ++l) Lines[l].Text = en ? kStatusLabels[l - 1].english : kStatusLabels[l - 1].german;
  if (digits) {
    for (int l = 1; l <= 3; ++l) Lines[l].Text.clear();
  } else {
    Lines[1].Text += MoneyText(m.BetPerGame);
    Lines[2].Text += MoneyText(m.TotalBet);
    Lines[3].Text += MoneyText(m.TotalWon);
  }
  Lines[4].Text += MoneyText(m.Balance);
  if (MoneyHiscore == 0) Lines[5].Text.clear();
  else Lines[5].Text += MoneyText(MoneyHiscore);

  if (digits) {
    for (int l = 4; l <= 6; ++l) Lines[l].LetterStep = -1;
    Lines[4].XOffset = 24;
    Lines[5].XOffset = -20;
    Lines[6].XOffset = 0;
    LayOut("1B30,2B30,3B30,4b30,", "1480,2510,3540,4005,", "013-A0000,023-A0000,033-A0000,043-A0000,");
  } else {
    for (int l = 1; l <= 6; ++l) {
      Lines[l].LetterStep = -1;
      Lines[l].XOffset = -20;
    }
    LayOut("1B30,2B30,3B30,4B30,", "1480,2510,3540,4570,", "013-A0000,023-A0000,033-A0000,043-A0000,");
  }

  if (m.Balance > MoneyHiscore) {
    MoneyHiscore = m.Balance;
    PlaySlot(SoundHiscore);
    Lines[5].Text = "HISCORE: " + MoneyText(MoneyHiscore);
    Lines[6].Text = en ? "NEW HISCORE!" : "NEUE HISCORE!";
    if (digits) LayOut("5B30,6-30,", "5005,6005,", "053-A0000,63-A0000,");
    else LayOut("5B30,6B30,", "5005,6035,", "053-A0000,63-A0000,");
    NewMoneyHiscore = 1;
  } else {
    Lines[6].Text.clear();
    LayOut("5B30,6B30,", "5005,6035,", "053-A0000,63-A0000,");
  }
  for (int l = 1; l <= 6; ++l) Lines[l].FixedColour = BetLineColour;
}

// The coins lie four to a row: level 6 gives column 1, row 1. A level outside 1..8 uses the cell
// of level 1, and machines with a digit display use a fixed cell, the same as that of level 3.
void TMainGame::SetBetCoinTexture() {
  int column = 2, row = 0;
  if (!Machine.HasDigitDisplay) {
    const int level = Machine.BetLevel >= 1 && Machine.BetLevel <= 8 ? Machine.BetLevel : 1;
    column = (level - 1) % 4;
    row = (level - 1) / 4;
  }
  SetAtlasCell(0.21765625f, 0.21765625f, static_cast<float>(column) * 0.22265625f + 0.0025f,
               static_cast<float>(row) * 0.22265625f + 0.0025f);
}

// TrayArea holds start and span for x, then for z, in tenths of a unit: start 100 and a draw of 25
// give 12.5. The turn is drawn in degrees and stored in radians. Entries start at 1, and a tray
// that is not full leaves those above 50 unchanged.
void TMainGame::ScatterTrayCoins(bool Full) {
  TMachineState& m = Machine;
  const int n = Full ? 255 : 50;
  for (int i = 1; i <= n; ++i) {
    m.TrayCoinX[i] = static_cast<float>(plat::Random(m.TrayArea[1]) + m.TrayArea[0]) / 10;
    m.TrayCoinZ[i] = static_cast<float>(plat::Random(m.TrayArea[3]) + m.TrayArea[2]) / 10;
    m.TrayCoinTurn[i] = static_cast<float>(plat::Random(360)) * kPi / 180;
  }
}
